// What the system shows of the installer program without running it: its version and its icon.

#include "TestSupport.h"
#include "vcl/CallbackError.h"
#include "vcl/OwnedHandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::wstring InstallerPath() { return test::BinFolder() + L"KVCLInstall.exe"; }

class VersionInfo {
public:
  explicit VersionInfo(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool Present() const { return !data_.empty(); }

  const void* Query(const std::wstring& path, UINT* length = nullptr) {
    void* value = nullptr;
    UINT size = 0;
    if (!::VerQueryValueW(data_.data(), path.c_str(), &value, &size)) return nullptr;
    if (length != nullptr) *length = size;
    return value;
  }
  // A text of the French string table, or "<none>".
  std::wstring Text(const std::wstring& name) {
    const auto* text = static_cast<const wchar_t*>(Query(L"\\StringFileInfo\\040C04E4\\" + name));
    return text != nullptr ? text : L"<none>";
  }

private:
  std::vector<std::uint8_t> data_;
};

TEST(ProgramResources, VersionNamesTheProductInFrench) {
  VersionInfo version(InstallerPath());
  ASSERT_TRUE(version.Present()) << "no version resource, error " << ::GetLastError();

  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(version.Query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x040C);  // French
  EXPECT_EQ(translation[1], 1252);

  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(version.Query(L"\\"));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 0));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 6));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 6));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {L"ProductName", L"Korrin Installer"},
      {L"CompanyName", L"Korrin Project"},
      {L"FileDescription", L"Korrin Installer"},
      {L"FileVersion", L"0.0.6.0"},
      {L"ProductVersion", L"0.0.6"},
      {L"InternalName", L"KVCLInstall"},
      {L"OriginalFilename", L"KVCLInstall.exe"},
      {L"LegalCopyright", L"Copyright (c) 2012 Korrin Project"},
  };
  for (const auto& [name, expected] : texts) EXPECT_EQ(version.Text(name), expected) << testing::PrintToString(name);
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

struct TFirstName {
  std::wstring Name;
  vcl::TCallbackError Error;
};

// A callback of the system's; no exception leaves it.
BOOL CALLBACK KeepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  auto& first = *reinterpret_cast<TFirstName*>(found);
  return first.Error.Guard(FALSE, [&] {
    first.Name = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    return FALSE;
  });
}

// Explorer and the taskbar show a program's first icon group.
TEST(ProgramResources, FirstIconGroupIsTheApplicationIconInThreeSizes) {
  const vcl::TModuleHandle program(
      ::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(program);
  TFirstName first;
  ::EnumResourceNamesW(program.Get(), RT_GROUP_ICON, KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
  first.Error.Rethrow();
  EXPECT_EQ(first.Name, L"MAINICON");

  const HRSRC resource = ::FindResourceW(program.Get(), L"MAINICON", RT_GROUP_ICON);
  ASSERT_NE(resource, nullptr) << "no icon group, error " << ::GetLastError();
  const auto* group = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(program.Get(), resource)));
  ASSERT_NE(group, nullptr);
  const auto* header = reinterpret_cast<const IconGroupHeader*>(group);
  ASSERT_EQ(header->type, 1);
  ASSERT_GE(::SizeofResource(program.Get(), resource),
            sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + sizeof(IconGroupHeader));
  for (int i = 0; i < header->count; ++i) {
    EXPECT_EQ(entries[i].width, entries[i].height);
    sizes.push_back(entries[i].width);
    // Each entry's image is there too.
    EXPECT_NE(::FindResourceW(program.Get(), MAKEINTRESOURCEW(entries[i].id), RT_ICON), nullptr) << entries[i].width;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
}

}  // namespace
