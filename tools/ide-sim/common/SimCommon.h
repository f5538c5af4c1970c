#pragma once
// What the simulated IDE tools share: unbuffered output, scripted behaviour, small file helpers.
//
// A tool's behaviour can be scripted with directives, one per line, taken from an environment
// variable (every run) and, for the compiler, from "//SIM: directive" lines of the project.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Writes straight to the standard handles, so that output and error text reach a shared pipe in
// the order written.
void Out(std::string_view bytes);
void Err(std::string_view bytes);
void OutLine(std::string_view text);

// C-like escapes in directive texts: \0 \r \n \t \\ and \xHH.
std::string Unescape(std::string_view text);

// The directives of an environment variable, split at line breaks, blank lines dropped.
std::vector<std::string> DirectivesFromEnvironment(const wchar_t* variable);

// The first word of a directive, and the rest after one blank.
std::pair<std::string, std::string> SplitDirective(const std::string& directive);

std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);

std::optional<std::string> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);
std::vector<std::string> SplitLines(std::string_view text);

// The folder of the running program, with a trailing backslash.
std::wstring OwnFolder();

}  // namespace sim
