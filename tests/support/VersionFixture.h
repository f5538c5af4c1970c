#pragma once
// Version resources as a resource compiler writes them, for the tests of the version reader and of
// what is said of a module's version: the VS_VERSIONINFO block, and a module given one by the
// system's resource writer.

#include <windows.h>

#include <string>

namespace test {

// A VS_VERSIONINFO block: the fixed file information with file version `ms`.`ls` (and the same
// product version), then a StringFileInfo table (US English, Windows Latin 1) whose "FileVersion"
// string is `fileVersionText`.
std::string VersionInfoBlock(DWORD ms, DWORD ls, const std::wstring& fileVersionText);

// Gives the module file its version resource (RT_VERSION `id`, US English); fails the test when the
// system's resource writer cannot.
void AddVersionResource(const std::wstring& modulePath, const std::string& block, WORD id = 1);

// Sets the file's last write to a local time; fails the test when it cannot.
void SetLastWrite(const std::wstring& path, WORD year, WORD month, WORD day, WORD hour, WORD minute);

}  // namespace test
