// A package's PACKAGEINFO resource read from its bytes: what the simulated IDE's writer puts is
// read back, in a module and alone; then counts, entries and names that run past the resource's
// end, each placed flush against memory that cannot be read.

#include "BytesAtEndOfMemory.h"
#include "PackageInfo.h"
#include "PackageModule.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Dword(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// The units as "NAME/FLAGS".
std::vector<std::string> UnitsOf(const TPackageInfo& info) {
  std::vector<std::string> units;
  for (const TPackageUnit& unit : info.Contains) units.push_back(unit.Name + "/" + std::to_string(unit.Flags));
  return units;
}

TPackageInfo ReadAtEndOfMemory(const std::string& data) {
  const test::TBytesAtEndOfMemory placed(data);
  return ReadPackageInfoData(placed.Bytes());
}

struct TWrittenCase {
  const char* What;
  sim::TPackageInfoContent Content;
  std::vector<std::string> Units;  // as UnitsOf gives them
};

TEST(PackageInfo, WhatTheWriterPutsIsReadBackAndWhatFollowsTheListsIsLeft) {
  const TWrittenCase cases[] = {
      {"a design package as the compiler writes it, its .dcp named after the lists",
       {0x4C000003, {"rtl", "vcl", "designide", "KorButtonsD7R"}, {{"KorButtonsD7Dsgn", 1}, {"KorButtonsReg", 2}},
        std::string("KorButtonsD7Dsgn.dcp\0", 21)},
       {"KorButtonsD7Dsgn/1", "KorButtonsReg/2"}},
      {"empty lists", {0, {}, {}, ""}, {}},
      // What follows may look like more entries: it is not read.
      {"8-bit names, a weak unit, every flag bit, a trailer shaped like entries",
       {0xFFFFFFFF, {"Biblioth\xE8que"}, {{"Unit\xE9", 6}, {"X", 0xFF}}, Dword(2) + std::string("\x02\x01Y\0", 4)},
       {"Unit\xE9/6", "X/255"}},
  };
  for (const TWrittenCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string data = sim::PackageInfoData(c.Content);
    const TPackageInfo info = ReadAtEndOfMemory(data);
    ASSERT_TRUE(info.Ok) << test::Ansi(info.Error);
    EXPECT_EQ(info.Error, L"");
    EXPECT_EQ(info.Flags, c.Content.Flags);
    EXPECT_EQ(info.Requires, c.Content.Requires);
    EXPECT_EQ(UnitsOf(info), c.Units);

    // In a module, as the system's resource writer leaves it.
    const std::optional<std::string> module =
        sim::ModuleWithResources(sim::PackageModuleImage({"rtl70.bpl"}), {{L"PACKAGEINFO", data}});
    ASSERT_TRUE(module.has_value());
    const TPackageInfo inModule = ReadPackageInfo(std::span(reinterpret_cast<const unsigned char*>(module->data()), module->size()));
    EXPECT_TRUE(inModule.Ok) << test::Ansi(inModule.Error);
    EXPECT_EQ(UnitsOf(inModule), c.Units);
  }
  EXPECT_TRUE(ReadAtEndOfMemory(sim::PackageInfoData({0x8, {}, {{"Weak", 4}}, ""})).Contains[0].Weak());
  EXPECT_FALSE(ReadAtEndOfMemory(sim::PackageInfoData({0x8, {}, {{"Weak", 4}}, ""})).ChecksDuplicateUnits());
  EXPECT_TRUE(ReadAtEndOfMemory(sim::PackageInfoData({0x4C000007, {}, {}, ""})).ChecksDuplicateUnits());
}

TEST(PackageInfo, AModuleWithoutTheResourceOrNoModuleAtAllSaysSo) {
  const std::string plain = sim::PackageModuleImage({"rtl70.bpl"});
  const auto bytes = [](const std::string& text) {
    return std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  };
  EXPECT_EQ(ReadPackageInfo(bytes(plain)).Error, L"no PACKAGEINFO resource");
  const std::optional<std::string> described =
      sim::ModuleWithResources(plain, {{L"DESCRIPTION", sim::DescriptionData(L"KVCL Buttons Components")}});
  ASSERT_TRUE(described.has_value());
  EXPECT_EQ(ReadPackageInfo(bytes(*described)).Error, L"no PACKAGEINFO resource");
  EXPECT_EQ(ReadPackageInfo(bytes("This is no module at all")).Error, L"not a module");
  EXPECT_FALSE(ReadPackageInfo(bytes("This is no module at all")).Ok);
}

struct TDamagedCase {
  const char* What;
  std::string Data;
  const wchar_t* Error;
};

// Nothing outside the resource is read, however large a count: a count of 2^31 is refused before
// a single entry is read or room is made for it.
TEST(PackageInfo, CountsAndNamesPastTheEndAreRefusedWithoutReadingOutside) {
  const std::string flags = Dword(0x4C000003);
  const std::string noRequires = flags + Dword(0);
  const TDamagedCase cases[] = {
      {"nothing", "", L"flags past the end"},
      {"flags cut", flags.substr(0, 3), L"flags past the end"},
      {"no requires count", flags, L"requires count past the end"},
      {"requires count cut", flags + Dword(1).substr(0, 2), L"requires count past the end"},
      {"one required package, none there", flags + Dword(1), L"requires count past the end"},
      {"2^31 required packages", flags + Dword(0x80000000u) + std::string("\x01rtl\0", 5), L"requires count past the end"},
      {"2^32 - 1 required packages", flags + Dword(0xFFFFFFFFu) + std::string(64, 'x'), L"requires count past the end"},
      {"the second required package past the end", flags + Dword(2) + std::string("\x01rtl\0", 5),
       L"requires entry past the end"},
      {"a package name without its zero", flags + Dword(1) + "\x01rtl", L"package name without its end"},
      {"an empty package name", flags + Dword(1) + std::string("\x01\0", 2) + Dword(0), L"empty package name"},
      {"no contains count", noRequires, L"contains count past the end"},
      {"2^31 units", noRequires + Dword(0x80000000u) + std::string("\x02\x01KorButtons\0", 13),
       L"contains count past the end"},
      {"the second unit past the end", noRequires + Dword(2) + std::string("\x02\x01KorButtons\0", 13),
       L"contains entry past the end"},
      {"a unit name without its zero", noRequires + Dword(1) + "\x02\x01KorButtons", L"unit name without its end"},
      {"an empty unit name", noRequires + Dword(1) + std::string("\x02\x01\0", 3), L"empty unit name"},
  };
  for (const TDamagedCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TPackageInfo info = ReadAtEndOfMemory(c.Data);
    EXPECT_FALSE(info.Ok);
    EXPECT_EQ(info.Error, c.Error);
    EXPECT_TRUE(info.Requires.empty());
    EXPECT_TRUE(info.Contains.empty());
  }

  // Cut anywhere before the end of its lists, a sound resource does not read; at the end it does.
  const std::string whole = sim::PackageInfoData(
      {0x4C000005, {"rtl", "vcl", "KorCoreD7R"}, {{"KorButtonsD7R", 1}, {"KorButtons", 2}, {"KorButtonsUtils", 2}}, ""});
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_FALSE(ReadAtEndOfMemory(whole.substr(0, length)).Ok) << "cut at " << length;
  EXPECT_TRUE(ReadAtEndOfMemory(whole).Ok);
}

}  // namespace
