#pragma once
// String reads from the registry. A missing key or value is a normal outcome here, never an error.

#include <windows.h>

#include <string>

// Reads a string value (REG_SZ, or REG_EXPAND_SZ taken as it is) from `key` under `rootKey`, opened
// read-only. True when the value was read into `value`; on any failure (key or value missing,
// another value type, access denied) false, and `value` is left as it was.
bool ReadRegistryString(HKEY rootKey, const std::wstring& key, const std::wstring& valueName,
                        std::wstring& value);
