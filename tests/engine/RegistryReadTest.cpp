// Registry string reads: which values count as read, and that a failed read changes nothing.

#include "TestSupport.h"
#include "utilRegistry.h"

#include <gtest/gtest.h>

namespace {

// Each test works under its own scratch registry root and calls ReadRegistryString with a key
// path, a value name and a string to fill. Where the result matters, that string starts with a
// marker text, so a string left alone can be told from one set to empty. The table cases store
// their values through the raw registry call, which lets a case pair any type with exact bytes.
struct TRawValue {
  const char* Case;
  DWORD Type;
  std::string Bytes;
  bool Read;
  std::wstring Expected;
};

// The length comes from size(), so inner zeros survive: L"abc" gives 6 bytes, or 8 when
// terminated.
std::string Utf16Bytes(const std::wstring& text, bool terminated) {
  std::string bytes(reinterpret_cast<const char*>(text.c_str()), text.size() * sizeof(wchar_t));
  if (terminated) bytes.append(sizeof(wchar_t), '\0');
  return bytes;
}

TEST(ReadRegistryString, TakesStringValuesOnly) {
  const TRawValue cases[] = {
      {"plain string", REG_SZ, Utf16Bytes(L"C:\\Delphi7\\", true), true, L"C:\\Delphi7\\"},
      {"empty string", REG_SZ, Utf16Bytes(L"", true), true, L""},
      {"string stored without its zero", REG_SZ, Utf16Bytes(L"abc", false), true, L"abc"},
      {"expandable string, taken as it is", REG_EXPAND_SZ, Utf16Bytes(L"%ProgramFiles%\\X", true), true,
       L"%ProgramFiles%\\X"},
      {"accented text", REG_SZ, Utf16Bytes(L"C:\\Biblioth\u00e8que", true), true, L"C:\\Biblioth\u00e8que"},
      {"number", REG_DWORD, std::string("\x07\0\0\0", 4), false, L"untouched"},
      {"binary", REG_BINARY, std::string("\x41\0\x42\0", 4), false, L"untouched"},
      {"string list", REG_MULTI_SZ, Utf16Bytes(std::wstring(L"a\0b\0", 4), true), false, L"untouched"},
  };
  const test::TScratchRegistryKey scratch;
  for (const TRawValue& value : cases) {
    SCOPED_TRACE(value.Case);
    HKEY key = nullptr;
    // Opens the key again after the first case, so each case overwrites V with its own type and
    // bytes.
    ASSERT_EQ(::RegCreateKeyExW(scratch.Root(), L"Values", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"V", 0, value.Type, reinterpret_cast<const BYTE*>(value.Bytes.data()),
                     static_cast<DWORD>(value.Bytes.size()));
    ::RegCloseKey(key);

    // Set afresh for each case, so a refused read cannot show the previous case's text.
    std::wstring read = L"untouched";
    EXPECT_EQ(ReadRegistryString(scratch.Root(), L"Values", L"V", read), value.Read);
    EXPECT_EQ(read, value.Expected);
  }
}

TEST(ReadRegistryString, MissingKeyOrValueLeavesTheTextAsItWas) {
  const test::TScratchRegistryKey scratch;
  scratch.SetString(L"Present", L"Other", L"x");
  std::wstring read = L"before";
  EXPECT_FALSE(ReadRegistryString(scratch.Root(), L"Absent\\Key", L"V", read));
  // Here the key exists but holds only Other, so the value lookup is what fails.
  EXPECT_FALSE(ReadRegistryString(scratch.Root(), L"Present", L"V", read));
  EXPECT_EQ(read, L"before");
}

TEST(ReadRegistryString, NeverCreatesTheKeyItLooksIn) {
  const test::TScratchRegistryKey scratch;
  std::wstring read;
  ReadRegistryString(scratch.Root(), L"SOFTWARE\\Borland\\Delphi\\7.0", L"RootDir", read);
  HKEY key = nullptr;
  // Creating the deep key would also create its parents, so checking this one is enough.
  EXPECT_EQ(::RegOpenKeyExW(scratch.Root(), L"SOFTWARE\\Borland", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
