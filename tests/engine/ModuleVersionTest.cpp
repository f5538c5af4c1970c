// A module's file version read from its bytes: a package of the simulated compiler given a version
// resource by the system's resource writer, held against the system's own version reading, then
// the resource damaged in each length the reader trusts.

#include "BytesAtEndOfMemory.h"
#include "ModuleVersion.h"
#include "PackageModule.h"
#include "TestSupport.h"
#include "VersionFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// 7.0.4.453, as Delphi 7's own packages carry it; the string table says it otherwise.
constexpr DWORD kMs = 0x00070000, kLs = 0x000401C5;
constexpr wchar_t kVersion[] = L"7.0.4.453";

std::optional<std::wstring> VersionOf(const std::string& resource) {
  const test::TBytesAtEndOfMemory bytes(resource);
  return FileVersionFromResource(bytes.Bytes());
}

// What the system's own reader gives as the fixed file version.
std::optional<std::wstring> SystemsVersionOf(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
    return std::nullopt;
  return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
         std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

TEST(ModuleVersion, TheFixedFileVersionAsTheSystemReadsIt) {
  const test::TTempFolder folder;
  const std::wstring versioned = folder.Path() + L"KorCoreD7R.bpl";
  test::WriteBytes(versioned, sim::PackageModuleImage({"rtl70.bpl", "kernel32.dll"}));
  test::AddVersionResource(versioned, test::VersionInfoBlock(kMs, kLs, L"7.0 (Build 4.453)"));
  EXPECT_EQ(SystemsVersionOf(versioned), kVersion);
  EXPECT_EQ(ReadModuleFileVersion(versioned), kVersion);
  const std::string bytes = test::ReadBytes(versioned);
  const test::TBytesAtEndOfMemory atEnd(bytes);
  EXPECT_EQ(FileVersionOfModule(atEnd.Bytes()), kVersion);

  // No version: none at all, one under another id than the system looks for, no module, no file.
  const std::wstring plain = folder.Path() + L"Plain.bpl";
  test::WriteBytes(plain, sim::PackageModuleImage({"rtl70.bpl"}));
  EXPECT_EQ(ReadModuleFileVersion(plain), std::nullopt);
  const std::wstring otherId = folder.Path() + L"OtherId.bpl";
  test::WriteBytes(otherId, sim::PackageModuleImage({"rtl70.bpl"}));
  test::AddVersionResource(otherId, test::VersionInfoBlock(kMs, kLs, L"7.0"), 2);
  EXPECT_EQ(SystemsVersionOf(otherId), std::nullopt);
  EXPECT_EQ(ReadModuleFileVersion(otherId), std::nullopt);
  test::WriteBytes(folder.Path() + L"Text.bpl", "VS_VERSION_INFO is no module");
  EXPECT_EQ(ReadModuleFileVersion(folder.Path() + L"Text.bpl"), std::nullopt);
  EXPECT_EQ(ReadModuleFileVersion(folder.Path() + L"Gone.bpl"), std::nullopt);
}

// The block's own lengths, its key and its fixed information damaged: a version only from a whole
// fixed information, and never a read outside the resource.
TEST(ModuleVersion, DamagedResourcesGiveNoVersionAndAreNeverReadBeyond) {
  const std::string whole = test::VersionInfoBlock(kMs, kLs, L"7.0 (Build 4.453)");
  constexpr std::size_t kFixedEnd = 40 + sizeof(VS_FIXEDFILEINFO);  // header and key, then the fixed information
  const auto withWord = [&](std::size_t offset, WORD value) {
    std::string bytes = whole;
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
  };
  struct TCase {
    const char* Name;
    std::string Resource;
    std::optional<std::wstring> Expected;
  };
  const TCase cases[] = {
      {"whole", whole, kVersion},
      {"the fixed information alone", withWord(0, kFixedEnd).substr(0, kFixedEnd), kVersion},
      {"cut after the fixed information, its length past the end", whole.substr(0, kFixedEnd), kVersion},
      {"cut inside the fixed information", whole.substr(0, kFixedEnd - 1), std::nullopt},
      {"cut after the key", whole.substr(0, 40), std::nullopt},
      {"cut inside the key", whole.substr(0, 20), std::nullopt},
      {"cut inside the header", whole.substr(0, 5), std::nullopt},
      {"empty", "", std::nullopt},
      {"its length ends inside the fixed information", withWord(0, kFixedEnd - 4), std::nullopt},
      {"its length zero", withWord(0, 0), std::nullopt},
      {"its length the largest", withWord(0, 0xFFFF), kVersion},
      {"no value", withWord(2, 0), std::nullopt},
      {"a value shorter than the fixed information", withWord(2, sizeof(VS_FIXEDFILEINFO) - 1), std::nullopt},
      {"the key without its zero", withWord(6 + 15 * 2, L'X'), std::nullopt},
      {"another key", withWord(6, L'v'), std::nullopt},
      {"the fixed information's signature wrong", withWord(40, 0x04BE), std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(VersionOf(c.Resource), c.Expected) << c.Name;
}

}  // namespace
