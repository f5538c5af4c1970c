#include "utilRegistry.h"

#include "vcl/OwnedHandle.h"

#include <vector>

bool ReadRegistryString(HKEY rootKey, const std::wstring& key, const std::wstring& valueName,
                        std::wstring& value) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return false;

  // The value may change between the size query and the read; ask again when it grew.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
      return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;

    // One spare character so that data stored without its terminating zero still ends in one.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
    DWORD capacity = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    const LONG status = ::RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), &capacity);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    value.assign(buffer.data());  // up to the first zero character
    return true;
  }
  return false;
}
