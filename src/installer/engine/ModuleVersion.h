#pragma once
// A module's file version, read from the version resource in its file's bytes (the resource walk
// of ModuleResources): the numbers of its fixed file information, which Explorer shows as the
// file's version. The file is never loaded or run, and nothing outside its version resource is
// read, whatever the resource's own lengths claim.
//
// Errors: nothing throws. A module without a version resource, or one whose resource does not
// hold together, has no version.

#include "ModuleImage.h"

#include <optional>
#include <string>

// The version a version resource's data gives (VS_VERSIONINFO: its key "VS_VERSION_INFO", then
// VS_FIXEDFILEINFO with its signature), as "a.b.c.d" from dwFileVersionMS and dwFileVersionLS;
// nothing when the data does not hold that.
std::optional<std::wstring> FileVersionFromResource(TModuleBytes resource);
// The version of the module whose file content is `module`: its RT_VERSION resource 1.
std::optional<std::wstring> FileVersionOfModule(TModuleBytes module);
// The same read from the module's file; nothing too when the file cannot be read.
std::optional<std::wstring> ReadModuleFileVersion(const std::wstring& path);
