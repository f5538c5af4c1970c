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

// The directives that apply to a run on `target` (a project's or script's base name): those without
// a target, and those written "@NAME directive" whose NAME is `target` (ignoring letter case), with
// the "@NAME " taken off. One directive list can then script one project of a whole install.
std::vector<std::string> DirectivesFor(const std::vector<std::string>& directives, std::string_view target);

// When the environment variable KVCL_SIM_CALL_LOG names a file, appends to it the working folder,
// a tab and this run's whole command line, then CR LF, as 8-bit text: tests see every call made.
void AppendToCallLog();

// Appends `bytes` to a file, creating it; false when it cannot be written.
bool AppendFileBytes(const std::wstring& path, std::string_view bytes);

std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);

std::optional<std::string> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);
std::vector<std::string> SplitLines(std::string_view text);

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Creates the folder and any folder above it that is missing.
void CreateFolders(const std::wstring& path);

// The folder of the running program, with a trailing backslash.
std::wstring OwnFolder();

// The command line's arguments after the program's name, as the real tools, ANSI programs, get them:
// from the command line in the system's code page, where a character it cannot hold has become its
// best fit or "?".
std::vector<std::wstring> AnsiArguments();

}  // namespace sim
