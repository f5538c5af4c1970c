// A resource found in a module's bytes: a package of the simulated compiler given a description
// by the system's resource writer, read back, then damaged in each entry the walk follows.

#include "BytesAtEndOfMemory.h"
#include "InstallerUtils.h"
#include "ModuleResources.h"
#include "PackageModule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kDescription[] = L"KVCL PDF Report Components - g\u00e9n\u00e9rateur d'\u00e9tats";

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A package as the simulated compiler writes it, with its "DESCRIPTION" resource added as the
// resource compiler's output would carry it.
std::vector<unsigned char> PackageWithDescription(const test::TTempFolder& folder) {
  const std::wstring path = folder.Path() + L"Described.bpl";
  test::WriteBytes(path, sim::PackageModuleImage({"rtl70.bpl", "kernel32.dll"}));
  const HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
  EXPECT_NE(update, nullptr);
  EXPECT_TRUE(::UpdateResourceW(update, MAKEINTRESOURCEW(10), L"DESCRIPTION", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                const_cast<wchar_t*>(kDescription), sizeof kDescription));
  EXPECT_TRUE(::EndUpdateResourceW(update, FALSE));
  return Bytes(test::ReadBytes(path));
}

// Where the walk goes in the file: the offsets of the entries it reads.
struct TResourcePlaces {
  std::size_t Section = 0;       // the resource section's first byte
  std::size_t TypeEntry = 0;     // the RT_RCDATA entry of the root
  std::size_t NameEntry = 0;     // the "DESCRIPTION" entry
  std::size_t LanguageEntry = 0; // its first language's entry
  std::size_t DataEntry = 0;     // the language's data entry
};

template <class T>
T Get(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
template <class T>
void Put(std::vector<unsigned char>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Finds the places by hand in a whole package (one resource of each level).
TResourcePlaces PlacesIn(const std::vector<unsigned char>& bytes) {
  TResourcePlaces places;
  const TModuleImage image = TModuleImage::Read(bytes);
  const auto directory = image.Directory(IMAGE_DIRECTORY_ENTRY_RESOURCE);
  const auto section = image.From(directory->VirtualAddress);
  places.Section = static_cast<std::size_t>(section->data() - bytes.data());
  const auto firstEntryOf = [&](std::size_t directoryOffset) { return places.Section + directoryOffset + 16; };
  const auto subdirectoryOf = [&](std::size_t entry) { return Get<DWORD>(bytes, entry + 4) & 0x7FFFFFFF; };
  // The root's id entries follow its named ones; RT_RCDATA is found among them.
  const auto root = Get<IMAGE_RESOURCE_DIRECTORY>(bytes, places.Section);
  for (int i = 0; i < root.NumberOfNamedEntries + root.NumberOfIdEntries; ++i) {
    const std::size_t entry = firstEntryOf(0) + 8 * static_cast<std::size_t>(i);
    if (Get<DWORD>(bytes, entry) == 10) places.TypeEntry = entry;
  }
  places.NameEntry = firstEntryOf(subdirectoryOf(places.TypeEntry));
  places.LanguageEntry = firstEntryOf(subdirectoryOf(places.NameEntry));
  places.DataEntry = places.Section + Get<DWORD>(bytes, places.LanguageEntry + 4);
  return places;
}

std::optional<std::wstring> DescriptionIn(TModuleBytes bytes) {
  const auto data = FindModuleResource(TModuleImage::Read(bytes), 10, L"DESCRIPTION");
  if (!data) return std::nullopt;
  std::wstring text(data->size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
  return text.substr(0, text.find(L'\0'));
}

TEST(ModuleResources, TheDescriptionAsTheSystemWroteIt) {
  const test::TTempFolder folder;
  const std::vector<unsigned char> package = PackageWithDescription(folder);
  EXPECT_EQ(DescriptionIn(package), kDescription);
  // Names are compared as the system's lookup compares them: without regard to case.
  EXPECT_TRUE(FindModuleResource(TModuleImage::Read(package), 10, L"description").has_value());
  EXPECT_FALSE(FindModuleResource(TModuleImage::Read(package), 16, L"DESCRIPTION").has_value());
  EXPECT_FALSE(FindModuleResource(TModuleImage::Read(package), 10, L"DESCRIPTIONS").has_value());
  // The installer's reader gives the same, and a package without the resource has none.
  test::WriteBytes(folder.Path() + L"Plain.bpl", sim::PackageModuleImage({"rtl70.bpl"}));
  EXPECT_EQ(GetPackageDescription(folder.Path() + L"Described.bpl"), kDescription);
  EXPECT_EQ(GetPackageDescription(folder.Path() + L"Plain.bpl"), L"");
}

// Each entry of the walk damaged: the reader finds nothing (or as much as the file holds), never
// reads outside the bytes and never goes round.
TEST(ModuleResources, DamagedEntriesGiveNothingAndNeverLeadOutside) {
  const test::TTempFolder folder;
  const std::vector<unsigned char> whole = PackageWithDescription(folder);
  const TResourcePlaces places = PlacesIn(whole);
  ASSERT_NE(places.TypeEntry, 0u);
  struct TCase {
    const char* Name;
    std::function<void(std::vector<unsigned char>&)> Damage;
    std::optional<std::wstring> Expected;
  };
  const TCase cases[] = {
      {"name far outside the file", [&](auto& b) { Put<DWORD>(b, places.NameEntry, 0x80000000u | 0x36B5F00Au); },
       std::nullopt},
      {"name's length beyond the file", [&](auto& b) {
         Put<WORD>(b, places.Section + (Get<DWORD>(b, places.NameEntry) & 0x7FFFFFFF), 0xFFFF); }, std::nullopt},
      {"type's subdirectory is the root", [&](auto& b) { Put<DWORD>(b, places.TypeEntry + 4, 0x80000000u); },
       std::nullopt},
      {"name's subdirectory outside the section", [&](auto& b) { Put<DWORD>(b, places.NameEntry + 4, 0xFFFFFFF0u); },
       std::nullopt},
      {"language is a directory", [&](auto& b) {
         const std::size_t language = places.Section + (Get<DWORD>(b, places.NameEntry + 4) & 0x7FFFFFFF) + 16;
         Put<DWORD>(b, language + 4, 0x80000000u); }, std::nullopt},
      {"data's address outside the image", [&](auto& b) { Put<DWORD>(b, places.DataEntry, 0x7FFFFFF0u); },
       std::nullopt},
      // The resource section is the file's last: the data entry would start where the file ends.
      {"language's data entry at the end of the file", [&](auto& b) {
         Put<DWORD>(b, places.LanguageEntry + 4, static_cast<DWORD>(b.size() - places.Section)); }, std::nullopt},
      {"data larger than the file", [&](auto& b) { Put<DWORD>(b, places.DataEntry + 4, 0xFFFFFFF0u); },
       std::wstring(kDescription)},
      {"directory claims more entries than the file holds", [&](auto& b) {
         Put<WORD>(b, places.Section + 14, 0xFFFF); }, std::nullopt},
  };
  for (const TCase& c : cases) {
    std::vector<unsigned char> damaged = whole;
    c.Damage(damaged);
    // A read past the bytes faults.
    const test::TBytesAtEndOfMemory bytes(damaged);
    EXPECT_EQ(DescriptionIn(bytes.Bytes()), c.Expected) << c.Name;
  }
}

}  // namespace
