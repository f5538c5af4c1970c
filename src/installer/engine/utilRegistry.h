#pragma once
// The registry as the installer uses it: string reads where a missing key or value is a normal
// outcome, and a key opened for writing whose failed writes are the platform's registry error.

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Reads a string value (REG_SZ, or REG_EXPAND_SZ taken as it is) from `key` under `rootKey`, opened
// read-only. True when the value was read into `value` (and its type into `type` when given); on
// any failure (key or value missing, another value type, access denied) false, and `value` is
// left as it was. `view`: KEY_WOW64_32KEY or KEY_WOW64_64KEY for one view of the machine's keys,
// 0 for the program's own.
bool ReadRegistryString(HKEY rootKey, const std::wstring& key, const std::wstring& valueName,
                        std::wstring& value, DWORD* type = nullptr, REGSAM view = 0);

// The names of the values of `key` under `rootKey`, opened read-only, in the registry's order;
// none when the key cannot be opened.
std::vector<std::wstring> ReadRegistryValueNames(HKEY rootKey, const std::wstring& key);

// A value could not be written or deleted; the message names the value.
class ERegistryException : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

// A value as stored: its type and its bytes, to be put back unchanged.
struct TRegistryValue {
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};

// One key, opened (and created when missing) for reading and writing. A key the user may read but
// not write is opened for reading: its values read as they are and every write or deletion fails.
// A key that cannot be opened at all reads as empty; writing into it fails like any other failed
// write.
class TRegistryKey {
public:
  TRegistryKey(HKEY rootKey, const std::wstring& key);

  bool IsOpen() const { return static_cast<bool>(key_); }
  // Whether opening the key made it: it did not exist before.
  bool Created() const { return created_; }
  bool ValueExists(const std::wstring& name) const;
  // The value's type (REG_SZ, REG_EXPAND_SZ...), or REG_NONE when it does not exist.
  DWORD ValueType(const std::wstring& name) const;
  // The string value, or an empty text when it is absent, not a string or cannot be read.
  std::wstring ReadString(const std::wstring& name) const;
  // Writes a string value, REG_SZ unless `type` is REG_EXPAND_SZ; throws ERegistryException
  // ("Echec à la définition des données pour 'NAME'") when the key is not open or the write fails.
  void WriteString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
  // ERROR_SUCCESS when the value existed and is gone; otherwise the system's error code
  // (ERROR_FILE_NOT_FOUND for a value that was not there).
  LONG DeleteValue(const std::wstring& name);
  // The value as stored, or none when it does not exist.
  std::optional<TRegistryValue> ReadRaw(const std::wstring& name) const;
  // Stores a value read by ReadRaw back, or deletes the value for none; throws like WriteString.
  void Restore(const std::wstring& name, const std::optional<TRegistryValue>& value);
  // When opening the key made it and it holds no value and no key, closes and removes it: what a
  // run made and then undid leaves nothing behind. Never fails.
  void RemoveIfCreatedAndEmpty() noexcept;

private:
  HKEY root_;
  std::wstring path_;
  vcl::TRegKeyHandle key_;
  bool created_ = false;
};
