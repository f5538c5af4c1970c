// The installer's small helpers: shell folders, a .dpk's {$DESCRIPTION} line, new GUIDs, the prefix
// test, and a built package's description read as data.

#include "InstallerUtils.h"

#include "ModuleResources.h"
#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstring>

#include <objbase.h>
#include <shlobj.h>

std::wstring GetSpecialFolderPath(HWND owner, int folder) {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(owner, folder, &item)) || item == nullptr) return {};
  wchar_t path[MAX_PATH + 1] = {};
  const bool found = ::SHGetPathFromIDListW(item, path) != FALSE;
  ::CoTaskMemFree(item);
  return found ? std::wstring(path) : std::wstring();
}

namespace {

constexpr std::string_view kDescriptionDirective = "{$DESCRIPTION";

// The Pascal string literal that follows the directive: blanks, then '...' with '' for a quote.
// Empty when the line holds no complete literal there.
std::string QuotedDirectiveText(std::string_view line, size_t afterDirective) {
  size_t i = afterDirective;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '\'') return {};
  std::string text;
  for (++i; i < line.size(); ++i) {
    if (line[i] != '\'') {
      text += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '\'') {
      text += '\'';
      ++i;
    } else {
      return text;
    }
  }
  return {};  // no closing quote
}

}  // namespace

std::wstring ReadPackageDescription(const std::wstring& path, bool runtime) {
  std::wstring result;
  if (const auto bytes = ReadFileBytes(path)) {
    for (const std::string& line : SplitLines(*bytes)) {
      const size_t at = line.find(kDescriptionDirective);
      if (at == std::string::npos) continue;
      result = vcl::AnsiToWide(QuotedDirectiveText(line, at + kDescriptionDirective.size()));
      break;  // only the first description line counts
    }
  }
  if (result.empty())
    result = runtime ? L"KVCL xxxx Components Runtime Package" : L"KVCL xxxx Components";
  return result;
}

std::wstring NewGuidText() {
  GUID guid{};
  if (FAILED(::CoCreateGuid(&guid))) return {};
  wchar_t text[40] = {};
  if (::StringFromGUID2(guid, text, 40) == 0) return {};
  return text;
}

bool StartsWithText(std::wstring_view text, std::wstring_view prefix, bool ignoreCase) {
  if (text.size() < prefix.size()) return false;
  const auto upper = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; };
  for (size_t i = 0; i < prefix.size(); ++i) {
    const bool same = ignoreCase ? upper(text[i]) == upper(prefix[i]) : text[i] == prefix[i];
    if (!same) return false;
  }
  return true;
}

bool SamePathText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

std::wstring GetPackageDescription(const std::wstring& packagePath) {
  {
    // The loader says whether the file is a module it would load, and why not: the package the
    // IDE will load is judged as the IDE's loader judges it.
    const vcl::TDataModuleHandle package(::LoadLibraryExW(packagePath.c_str(), nullptr,
                                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!package) {
      const DWORD error = ::GetLastError();
      throw EPackageError(L"Impossible de charger le paquet " + packagePath + L".\r\n" + vcl::SysErrorMessage(error));
    }
  }
  // The resource itself is looked up in the file's bytes, every offset checked: the system's
  // lookup follows a damaged directory wherever it points, into other memory of the process.
  std::wstring error;
  const std::optional<std::vector<unsigned char>> bytes = ReadModuleFile(packagePath, error);
  if (!bytes) return {};
  return PackageDescriptionIn(*bytes);
}

std::wstring PackageDescriptionIn(TModuleBytes module) {
  const std::optional<TModuleBytes> data = FindModuleResource(TModuleImage::Read(module), LOWORD(RT_RCDATA), L"DESCRIPTION");
  if (!data) return {};
  // Up to its zero, and never beyond the resource, whose last character may be missing.
  std::wstring text(data->size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}
