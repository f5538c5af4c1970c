// The installer's small helpers: shell folders, a .dpk's {$DESCRIPTION} line, new GUIDs, the prefix
// test, and a built package's description read as data.

#include "InstallerUtils.h"

#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstdint>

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

// Whether the `size` bytes at `data` lie in readable memory of the mapping of `module`, a module
// loaded as data: a damaged package's resource entry may place its data anywhere, outside the
// mapping too, where reading it would crash.
bool LiesInMapping(const void* data, size_t size, HMODULE module) {
  // The handle of a module loaded as data is its mapping's address with flags in its low bits.
  const auto* mapping = reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
  MEMORY_BASIC_INFORMATION first{};
  if (::VirtualQuery(mapping, &first, sizeof first) == 0) return false;
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t end = at + size;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0) return false;
    if (region.State != MEM_COMMIT || region.AllocationBase != first.AllocationBase ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
      return false;
    at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  return true;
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

std::wstring GetPackageDescription(const std::wstring& packagePath) {
  const vcl::TDataModuleHandle package(::LoadLibraryExW(packagePath.c_str(), nullptr,
                                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!package) {
    const DWORD error = ::GetLastError();
    throw EPackageError(L"Impossible de charger le paquet " + packagePath + L".\r\n" + vcl::SysErrorMessage(error));
  }
  const HRSRC resource = ::FindResourceW(package.Get(), L"DESCRIPTION", RT_RCDATA);
  if (resource == nullptr) return {};
  const HGLOBAL loaded = ::LoadResource(package.Get(), resource);
  const auto* text = static_cast<const wchar_t*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  if (text == nullptr) return {};
  // Up to its zero, and never beyond the resource, whose last character may be missing.
  const size_t length = ::SizeofResource(package.Get(), resource) / sizeof(wchar_t);
  if (!LiesInMapping(text, length * sizeof(wchar_t), package.Get())) return {};
  return std::wstring(text, std::find(text, text + length, L'\0'));
}
