// The simulated tools' shared helpers: output written straight to the handles, directive escapes
// and targets, the call log, 8-bit file helpers and the command line as an ANSI program gets it.

#include "SimCommon.h"

#include <shellapi.h>

namespace sim {

namespace {
// WriteFile on a pipe may take part of the bytes, so the rest is offered again until none is left.
// A failure ends the output silently: callers get no result.
void WriteAll(DWORD which, std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(which);
  // A process started without standard handles gets null here, and its output is dropped.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    // A write that succeeds but takes nothing also ends the loop, which would otherwise never
    // finish.
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return;
    bytes.remove_prefix(written);
  }
}

// Gives -1 for a character that is not a hex digit, which Unescape tests before it uses the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void Out(std::string_view bytes) { WriteAll(STD_OUTPUT_HANDLE, bytes); }
void Err(std::string_view bytes) { WriteAll(STD_ERROR_HANDLE, bytes); }
void OutLine(std::string_view text) { Out(std::string(text) + "\r\n"); }

// A backslash at the very end is kept as it is. Before a character without a case of its own the
// backslash is dropped, which is also how a doubled one becomes single.
std::string Unescape(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case '0': result += '\0'; break;
      case 'r': result += '\r'; break;
      case 'n': result += '\n'; break;
      case 't': result += '\t'; break;
      case 'x':
        // Both digits must be there: "\x41" gives 4 * 16 + 1 = 65, "A". Otherwise "\x" is put out
        // literally and what follows is read as ordinary text.
        if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
          result += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
          i += 2;
        } else {
          result += "\\x";
        }
        break;
      default: result += next; break;
    }
  }
  return result;
}

std::vector<std::string> DirectivesFromEnvironment(const wchar_t* variable) {
  wchar_t buffer[32768];
  const DWORD length = ::GetEnvironmentVariableW(variable, buffer, 32768);
  // The length is 0 for an unset or empty variable, and the size needed when the buffer is too
  // small. Either way there are no directives.
  if (length == 0 || length >= 32768) return {};
  std::vector<std::string> directives;
  for (const std::string& line : SplitLines(WideToAnsi(std::wstring_view(buffer, length))))
    if (line.find_first_not_of(" \t") != std::string::npos) directives.push_back(line);
  return directives;
}

std::pair<std::string, std::string> SplitDirective(const std::string& directive) {
  const size_t start = directive.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  // Just one space is taken off, so an argument keeps further leading blanks: "line  x" gives
  // "line" and " x". A tab does not end the first word.
  const size_t blank = directive.find(' ', start);
  if (blank == std::string::npos) return {directive.substr(start), {}};
  return {directive.substr(start, blank - start), directive.substr(blank + 1)};
}

std::vector<std::string> DirectivesFor(const std::vector<std::string>& directives, std::string_view target) {
  std::vector<std::string> chosen;
  for (const std::string& directive : directives) {
    const size_t start = directive.find_first_not_of(" \t");
    if (start == std::string::npos || directive[start] != '@') {
      chosen.push_back(directive);
      continue;
    }
    const size_t blank = directive.find_first_of(" \t", start);
    const size_t end = blank == std::string::npos ? directive.size() : blank;
    // For "@Foo sleep 5", start is 0 and end is 4, so the name is the 3 characters from position
    // 1.
    const std::string name = directive.substr(start + 1, end - start - 1);
    if (name.size() != target.size() || ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(),
                                                         static_cast<int>(name.size()), target.data(),
                                                         static_cast<int>(target.size())) != CSTR_EQUAL)
      continue;
    // A target with nothing after it adds no directive.
    if (blank != std::string::npos) chosen.push_back(directive.substr(blank + 1));
  }
  return chosen;
}

bool AppendFileBytes(const std::wstring& path, std::string_view bytes) {
  // With append access alone, the system puts each write at the file's current end, wherever other
  // processes have moved it. The sharing flags let those processes hold the log open at the same
  // time.
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // One write per line, so that lines of tools running at the same time do not interleave.
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

void AppendToCallLog() {
  wchar_t log[MAX_PATH * 4];
  const DWORD length = ::GetEnvironmentVariableW(L"KVCL_SIM_CALL_LOG", log, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return;
  wchar_t folder[MAX_PATH * 4] = {};
  const DWORD folderLength = ::GetCurrentDirectoryW(MAX_PATH * 4, folder);
  // If the folder cannot be had or does not fit, its field stays empty, but the tab is still
  // written, so the command line remains the second field.
  const std::wstring workingFolder(folder, folderLength < MAX_PATH * 4 ? folderLength : 0);
  AppendFileBytes(log, WideToAnsi(workingFolder + L"\t" + ::GetCommandLineW()) + "\r\n");
}

// The first call measures and the second converts. Lengths are passed explicitly, so the text
// needs no terminating zero and none is counted in the result.
std::string WideToAnsi(std::wstring_view text) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int needed =
      ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), needed, nullptr,
                        nullptr);
  return result;
}

std::wstring AnsiToWide(std::string_view text) {
  if (text.empty()) return {};
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), needed);
  return result;
}

// Nothing is returned when the file cannot be opened; an empty file gives an empty string. Callers
// rely on this difference to tell a missing project or .cfg.
std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  char chunk[8192];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  ::CloseHandle(file);
  return content;
}

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  // Replaces any existing content and shares the file with nobody while it is open. The folder
  // must already exist.
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

// Empty lines are kept, so index + 1 is the line number that messages print. A break at the end
// adds no extra line: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one break; a lone CR or LF is a break too.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // The failure value has every bit set, the directory bit included, so without the first test a
  // missing path would pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreateFolders(const std::wstring& path) {
  std::wstring partial;
  // Runs one step past the end so that the last part is created too. "C:\a\b" skips "C:", then
  // creates "C:\a" and "C:\a\b".
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\') {
      // Failure is ignored, as it is the normal outcome for a folder that already exists. A caller
      // that must know can ask FolderExists.
      if (!partial.empty() && partial.back() != L':') ::CreateDirectoryW(partial.c_str(), nullptr);
    }
    if (i < path.size()) partial += path[i];
  }
}

std::vector<std::wstring> AnsiArguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  // The ANSI command line has already lost what the code page cannot hold. Widening it again lets
  // the system's own quoting rules split it without bringing those characters back.
  wchar_t** split = ::CommandLineToArgvW(AnsiToWide(::GetCommandLineA()).c_str(), &count);
  if (split == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(split[i]);
  ::LocalFree(split);
  return arguments;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring folder(path);
  // Keeps the last separator: "C:\sim\dcc32.exe" gives "C:\sim\". With no separator, npos + 1
  // wraps to 0 and the result is empty.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace sim
