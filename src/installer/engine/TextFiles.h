#pragma once
// Reading and writing the 8-bit text files the installer deals with: project sources, option files
// and resource scripts, all in the system ANSI code page.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// Splits at CR, LF or CR LF; a break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Writes `lines` as the whole new content of `path` (replacing any older file): ANSI code page,
// every line ended by CR LF, no byte-order mark. Throws vcl::EFCreateError naming the file and the
// system's reason when it cannot be created or replaced (a read-only older file included),
// vcl::EWriteError when its bytes cannot all be written (a full disk). The new content is written
// beside the file first (`path` + ".kvcl-new", removed first when an earlier run left one, named
// in the error when it cannot be), flushed to the disk, and takes the file's place only once
// whole, with the older file's hidden and system attributes: a write that fails leaves the older
// file as it was, and no part of a file.
void WriteAnsiTextFile(const std::wstring& path, const std::vector<std::wstring>& lines);

// The write of a file's bytes, replaceable so that tests can make it fail half-way as a full disk
// does, which the platform cannot be made to do here. None: WriteFile.
using TFileWriteFunction = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
void SetFileWriteFunction(TFileWriteFunction write);
