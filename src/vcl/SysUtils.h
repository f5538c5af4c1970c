#pragma once
// Run-time basics shared by every layer: the exception family the application's default error box
// shows, ANSI code page conversions and a few string helpers. No windows here.
//
// Error policy: platform failures the user must hear of (a file that cannot be created, a package
// that cannot be loaded, a registry value that cannot be written) are thrown as vcl::Exception
// carrying the finished message text. Nothing in this file swallows errors.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Base of every error that reaches the user; Message() is the text the error box shows.
class Exception {
public:
  explicit Exception(std::wstring message) : message_(std::move(message)) {}
  virtual ~Exception() = default;
  const std::wstring& Message() const noexcept { return message_; }

private:
  std::wstring message_;
};

// A file could not be created or replaced.
class EFCreateError : public Exception {
public:
  using Exception::Exception;
};

// A file was created but its contents could not be written completely.
class EWriteError : public Exception {
public:
  using Exception::Exception;
};

// An index outside a list's items.
class EListError : public Exception {
public:
  using Exception::Exception;
};

// The system's text for an error code, without the trailing line break.
std::wstring SysErrorMessage(DWORD code);

// Text of 8-bit files and tool output is in the system ANSI code page.
std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);
// Logs written for other programs are UTF-8.
std::string WideToUtf8(std::wstring_view text);

// Removes blanks and control characters (codes up to 32) from both ends.
std::wstring Trim(std::wstring_view text);

// ASCII-only case folding, for keys that are plain ASCII (macro names, switches).
bool SameTextAscii(std::wstring_view a, std::wstring_view b);

// Replaces every occurrence of `pattern`, compared with ASCII letters case-insensitive.
std::wstring ReplaceAllIgnoreAsciiCase(std::wstring_view text, std::wstring_view pattern,
                                       std::wstring_view replacement);

// The folder part of a path, with its trailing backslash ("C:\a\b.exe" gives "C:\a\").
std::wstring ExtractFilePath(std::wstring_view path);
// The name part of a path, after the last backslash, slash or drive colon.
std::wstring ExtractFileName(std::wstring_view path);

// The program's command-line arguments after its own name.
std::vector<std::wstring> CommandLineArguments();
// The folder of the running program's file, with its trailing backslash.
std::wstring ProgramFolder();

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);

}  // namespace vcl
