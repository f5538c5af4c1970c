#pragma once
// Reading and writing the 8-bit text files the installer deals with: project sources, option files
// and resource scripts, all in the system ANSI code page.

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
// system's reason when it cannot be created, vcl::EWriteError when it cannot be written.
void WriteAnsiTextFile(const std::wstring& path, const std::vector<std::wstring>& lines);
