// The registry helpers: string reads that ask again when the value grows meanwhile, and the
// writable key whose raw values can be put back as they were.

#include "utilRegistry.h"

#include "vcl/OwnedHandle.h"

#include <cstring>
#include <vector>

bool ReadRegistryString(HKEY rootKey, const std::wstring& key, const std::wstring& valueName,
                        std::wstring& value, DWORD* valueType, REGSAM view) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_READ | view, opened.Receive()) != ERROR_SUCCESS) return false;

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
    if (valueType != nullptr) *valueType = type;
    return true;
  }
  return false;
}

std::vector<std::wstring> ReadRegistryValueNames(HKEY rootKey, const std::wstring& key) {
  std::vector<std::wstring> names;
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) != ERROR_SUCCESS) return names;
  DWORD longest = 0;
  if (::RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  std::vector<wchar_t> name(longest + 1);
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = ::RegEnumValueW(opened.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    // A longer name written meanwhile: the same index again with room for the longest a name can be.
    if (status == ERROR_MORE_DATA && name.size() < 32768) {
      name.resize(32768);
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
    ++index;
  }
  return names;
}

namespace {

[[noreturn]] void ThrowWriteError(const std::wstring& name) {
  throw ERegistryException(L"Echec \u00e0 la d\u00e9finition des donn\u00e9es pour '" + name + L"'");
}

}  // namespace

TRegistryKey::TRegistryKey(HKEY rootKey, const std::wstring& key) : root_(rootKey), path_(key) {
  DWORD disposition = 0;
  const LONG status = ::RegCreateKeyExW(rootKey, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                        nullptr, key_.Receive(), &disposition);
  if (status == ERROR_SUCCESS) {
    created_ = disposition == REG_CREATED_NEW_KEY;
    return;
  }
  // What such a key holds is still there: it must be seen, so that a change that cannot be made
  // is reported instead of taken for nothing to do.
  if (status == ERROR_ACCESS_DENIED) ::RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_READ, key_.Receive());
}

bool TRegistryKey::ValueExists(const std::wstring& name) const {
  return key_ && ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

DWORD TRegistryKey::ValueType(const std::wstring& name) const {
  DWORD type = REG_NONE;
  if (!key_ || ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return REG_NONE;
  return type;
}

std::optional<TRegistryValue> TRegistryKey::ReadRaw(const std::wstring& name) const {
  if (!key_) return std::nullopt;
  for (int attempt = 0; attempt < 4; ++attempt) {
    TRegistryValue value;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &value.Type, nullptr, &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    value.Data.resize(bytes);
    const LONG status = ::RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &value.Type,
                                           value.Data.empty() ? nullptr : value.Data.data(), &bytes);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.Data.resize(bytes);
    return value;
  }
  return std::nullopt;
}

std::wstring TRegistryKey::ReadString(const std::wstring& name) const {
  const std::optional<TRegistryValue> value = ReadRaw(name);
  if (!value || (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)) return {};
  std::wstring text(value->Data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), value->Data.data(), text.size() * sizeof(wchar_t));
  // Up to the first zero character: stored strings usually end with one, not always.
  return text.substr(0, text.find(L'\0'));
}

void TRegistryKey::WriteString(const std::wstring& name, const std::wstring& value, DWORD type) {
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  if (!key_ || ::RegSetValueExW(key_.Get(), name.c_str(), 0, type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()), bytes) != ERROR_SUCCESS)
    ThrowWriteError(name);
}

LONG TRegistryKey::DeleteValue(const std::wstring& name) {
  if (!key_) return ERROR_INVALID_HANDLE;
  return ::RegDeleteValueW(key_.Get(), name.c_str());
}

void TRegistryKey::Restore(const std::wstring& name, const std::optional<TRegistryValue>& value) {
  if (!key_) ThrowWriteError(name);
  if (!value) {
    const LONG status = ::RegDeleteValueW(key_.Get(), name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) ThrowWriteError(name);
    return;
  }
  if (::RegSetValueExW(key_.Get(), name.c_str(), 0, value->Type, value->Data.empty() ? nullptr : value->Data.data(),
                       static_cast<DWORD>(value->Data.size())) != ERROR_SUCCESS)
    ThrowWriteError(name);
}

void TRegistryKey::RemoveIfCreatedAndEmpty() noexcept {
  if (!created_ || !key_) return;
  DWORD subkeys = 0;
  DWORD values = 0;
  if (::RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
      subkeys != 0 || values != 0)
    return;
  key_.Reset();
  ::RegDeleteKeyW(root_, path_.c_str());
  created_ = false;
}
