// Version blocks laid out as the format has them: each a length, a value length, a type, a
// zero-terminated UTF-16 key, its value and its children, each part on a 32-bit boundary.

#include "VersionFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace test {

namespace {

// Up to the next 32-bit boundary, where the format puts the next part.
void Pad(std::string& bytes) {
  while (bytes.size() % 4 != 0) bytes += '\0';
}

// A key or a text value: UTF-16 with its terminating zero.
void AppendText(std::string& bytes, const std::wstring& text) {
  bytes.append(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// One block; `valueLength` counts bytes for a binary value (type 0), characters for a text (type 1).
std::string Block(const std::wstring& key, const std::string& value, WORD valueLength, WORD type,
                  const std::vector<std::string>& children = {}) {
  std::string bytes(6, '\0');
  AppendText(bytes, key);
  Pad(bytes);
  bytes += value;
  for (const std::string& child : children) {
    Pad(bytes);
    bytes += child;
  }
  const WORD header[3] = {static_cast<WORD>(bytes.size()), valueLength, type};
  std::memcpy(bytes.data(), header, sizeof header);
  return bytes;
}

// The bytes of a string table's value.
std::string TextValue(const std::wstring& text) {
  std::string bytes;
  AppendText(bytes, text);
  return bytes;
}

}  // namespace

std::string VersionInfoBlock(DWORD ms, DWORD ls, const std::wstring& fileVersionText) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = fixed.dwProductVersionMS = ms;
  fixed.dwFileVersionLS = fixed.dwProductVersionLS = ls;
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  fixed.dwFileOS = VOS__WINDOWS32;
  fixed.dwFileType = VFT_DLL;
  const std::string fileVersion =
      Block(L"FileVersion", TextValue(fileVersionText), static_cast<WORD>(fileVersionText.size() + 1), 1);
  const std::string table = Block(L"040904E4", "", 0, 1, {fileVersion});
  const std::string strings = Block(L"StringFileInfo", "", 0, 1, {table});
  const std::string translation("\x09\x04\xE4\x04", 4);
  const std::string variables = Block(L"VarFileInfo", "", 0, 1, {Block(L"Translation", translation, 4, 0)});
  return Block(L"VS_VERSION_INFO", std::string(reinterpret_cast<const char*>(&fixed), sizeof fixed), sizeof fixed, 0,
               {strings, variables});
}

void AddVersionResource(const std::wstring& modulePath, const std::string& block, WORD id) {
  const HANDLE update = ::BeginUpdateResourceW(modulePath.c_str(), FALSE);
  ASSERT_NE(update, nullptr) << ::GetLastError();
  std::string data = block;
  EXPECT_TRUE(::UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                data.data(), static_cast<DWORD>(data.size())));
  ASSERT_TRUE(::EndUpdateResourceW(update, FALSE)) << ::GetLastError();
}

void SetLastWrite(const std::wstring& path, WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  SYSTEMTIME utc{};
  FILETIME time{};
  ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  ASSERT_TRUE(::SystemTimeToFileTime(&utc, &time));
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
  ::CloseHandle(file);
}

}  // namespace test
