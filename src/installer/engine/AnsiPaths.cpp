// Paths as ANSI programs read them: each character tried in the code page and back, and the short
// names of the folders it cannot hold.

#include "AnsiPaths.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TShortPathFunction shortPathFunction = nullptr;

bool IsSurrogatePair(std::wstring_view text, size_t at) {
  return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
         text[at + 1] <= 0xDFFF;
}

// Whether one character goes into the code page and comes back unchanged. Some code pages take
// neither the no-best-fit flag nor the default-character report: for them the way back decides.
bool Held(std::wstring_view character, UINT codePage) {
  char bytes[16];
  BOOL usedDefault = FALSE;
  const int length = static_cast<int>(character.size());
  int size = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, character.data(), length, bytes, sizeof bytes,
                                   nullptr, &usedDefault);
  if (size == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    usedDefault = FALSE;
    size = ::WideCharToMultiByte(codePage, 0, character.data(), length, bytes, sizeof bytes, nullptr, nullptr);
  }
  if (size <= 0 || usedDefault) return false;
  wchar_t back[16];
  const int backLength = ::MultiByteToWideChar(codePage, 0, bytes, size, back, 16);
  return std::wstring_view(back, static_cast<size_t>(backLength > 0 ? backLength : 0)) == character;
}

// The length of a path's root, kept as it is: "C:\", "\\server\share\", "\"; 0 for a relative path.
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.size() > 2 && path[2] == L'\\' ? 3 : 2;
  if (path.rfind(L"\\\\", 0) == 0) {
    const size_t share = path.find(L'\\', 2);
    if (share == std::wstring::npos) return path.size();
    const size_t end = path.find(L'\\', share + 1);
    return end == std::wstring::npos ? path.size() : end + 1;
  }
  return !path.empty() && path[0] == L'\\' ? 1 : 0;
}

// The short name of the last folder (or file) of an existing path; none when the path does not
// exist (`missing` then set) or the system cannot say. Where the volume keeps no short names, the
// system gives the long name.
std::optional<std::wstring> ShortNameOf(const std::wstring& path, bool& missing) {
  // The system's function has the system's calling convention, which a 32-bit build tells apart.
  const auto lookUp = [](const wchar_t* longPath, wchar_t* shortPath, DWORD size) {
    return shortPathFunction != nullptr ? shortPathFunction(longPath, shortPath, size)
                                        : ::GetShortPathNameW(longPath, shortPath, size);
  };
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD length = lookUp(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = lookUp(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) {
    const DWORD error = ::GetLastError();
    missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const std::wstring shortPath(buffer.data(), length);
  const size_t slash = shortPath.find_last_of(L'\\');
  return slash == std::wstring::npos ? shortPath : shortPath.substr(slash + 1);
}

}  // namespace

std::optional<size_t> FirstCharacterNotHeld(std::wstring_view text, UINT codePage) {
  const UINT page = codePage == CP_ACP ? ::GetACP() : codePage;
  if (page == CP_UTF8) return std::nullopt;
  for (size_t at = 0; at < text.size();) {
    const size_t length = IsSurrogatePair(text, at) ? 2 : 1;
    // Every ANSI code page holds ASCII as it is.
    if (text[at] >= 0x80 && !Held(text.substr(at, length), page)) return at;
    at += length;
  }
  return std::nullopt;
}

std::wstring NamedCharacter(std::wstring_view text, size_t at) {
  if (at >= text.size()) return {};
  const bool pair = IsSurrogatePair(text, at);
  const unsigned long code =
      pair ? 0x10000ul + ((static_cast<unsigned long>(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00) : text[at];
  wchar_t number[16] = {};
  std::swprintf(number, 16, L"U+%04lX", code);
  return L"\"" + std::wstring(text.substr(at, pair ? 2 : 1)) + L"\" (" + number + L")";
}

std::wstring AnsiCodePageText() { return std::to_wstring(::GetACP()); }

TAnsiPath AnsiPathOf(const std::wstring& path) {
  TAnsiPath result;
  result.Form = path;
  result.Unheld = FirstCharacterNotHeld(path);
  if (!result.Unheld) return result;
  const size_t rootLength = RootLength(path);
  if (*result.Unheld < rootLength) {
    result.Readable = false;  // a drive or a share has no short name
    return result;
  }
  std::wstring form = path.substr(0, rootLength);
  std::wstring longPrefix = form;
  for (size_t start = rootLength; start < path.size();) {
    const size_t end = std::min(path.find(L'\\', start), path.size());
    const std::wstring name = path.substr(start, end - start);
    longPrefix += name;
    if (const std::optional<size_t> unheld = FirstCharacterNotHeld(name)) {
      bool missing = false;
      const std::optional<std::wstring> shortName = ShortNameOf(longPrefix, missing);
      if (!shortName || shortName->empty() || FirstCharacterNotHeld(*shortName)) {
        result.Readable = false;
        result.Unheld = start + *unheld;
        result.Missing = missing;
        return result;
      }
      form += *shortName;
    } else {
      form += name;
    }
    if (end < path.size()) {
      form += L'\\';
      longPrefix += L'\\';
    }
    start = end + 1;
  }
  result.Form = form;
  return result;
}

void SetShortPathFunction(TShortPathFunction function) { shortPathFunction = function; }
