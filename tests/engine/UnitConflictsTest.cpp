// Units that two packages hold: the library's packages against the others the IDE loads, on small
// packages of the simulated IDE's kind; the packages the IDE loads at start read from its settings;
// the lines a user reads; and the install and verify on a simulated machine, where another
// library's package is registered beside ours.

#include "InstallRecorder.h"
#include "PackageInstaller.h"
#include "PackageModule.h"
#include "TestSupport.h"
#include "Unattended.h"
#include "UnitConflicts.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

using TUnits = std::vector<sim::TPackageInfoUnit>;

constexpr std::uint32_t kDelphiPackage = 0x4C000000;  // the producer's and the module kind's bits
// Cases add it to the usual bits, kDelphiPackage | kNoDuplicateCheck giving 0x4C000008, so a
// package marked this way differs from a plain one by one bit.
constexpr std::uint32_t kNoDuplicateCheck = 0x8;
// kWeak is 6 and so includes the bit of kContained. A check that looked at bit 2 alone would take
// a weak unit for an ordinary contained one, which the weak cases below would show as an
// unexpected finding.
constexpr unsigned char kMain = 1, kContained = 2, kWeak = 2 | 4;

// A package module in `folder` importing `imports`, with its PACKAGEINFO and its description.
std::wstring WritePackage(const std::wstring& folder, const std::wstring& name, const std::vector<std::string>& imports,
                          const TUnits& units, std::uint32_t flags = kDelphiPackage,
                          const std::wstring& description = L"") {
  // `folder` has to end with a backslash, since the file name is appended to it as it is.
  std::vector<sim::TModuleResource> resources = {{L"PACKAGEINFO", sim::PackageInfoData({flags, {}, units, ""})}};
  // With an empty description no DESCRIPTION resource is written at all, so a description found
  // for such a package must come from its registration.
  if (!description.empty()) resources.push_back({L"DESCRIPTION", sim::DescriptionData(description)});
  const std::optional<std::string> module = sim::ModuleWithResources(sim::PackageModuleImage(imports), resources);
  // EXPECT, not ASSERT: gtest's fatal assertions return without a value and cannot stand in a
  // function that returns a string. On failure an empty file is written and the test goes on,
  // already marked as failed.
  EXPECT_TRUE(module.has_value()) << test::Ansi(name);
  test::WriteBytes(folder + name, module.value_or(""));
  return folder + name;
}

// Drops the last character whatever it is, so pass only a folder that ends with a backslash, as
// those from scratch.Make are used here. The search takes its folders without it.
std::wstring Folder(const std::wstring& withBackslash) { return withBackslash.substr(0, withBackslash.size() - 1); }

// The library built for Delphi 7 (a design package, its runtime package, the core's), the IDE's
// own rtl70 and designide70, and a folder of another library's packages on the loader's path.
class UnitConflicts : public testing::Test {
public:
  // The folder members are initialised before this body runs, so the packages can be written here;
  // a case's Arrange then adds to them or overwrites them.
  UnitConflicts() {
    WriteOurs();
    WritePackage(system, L"rtl70.bpl", {"kernel32.dll"}, {{"rtl", kMain}, {"System", kContained}, {"SysUtils", kContained}},
                 kDelphiPackage, L"Borland Runtime Library");
    WritePackage(bin, L"designide70.bpl", {"rtl70.bpl"}, {{"designide", kMain}, {"DesignIntf", kContained}});
  }

  // KorButtonsD7R holding `buttonsUnits` with `buttonsFlags`.
  void WriteOurs(const TUnits& buttonsUnits = {{"KorButtonsD7R", kMain}, {"KorButtons", kContained}},
                 std::uint32_t buttonsFlags = kDelphiPackage) {
    // The imports form the chain KorButtonsD7Dsgn, KorButtonsD7R, KorCoreD7R. The order of the
    // expected findings follows it, so changing these lists can reorder them.
    WritePackage(bpl, L"KorButtonsD7Dsgn.bpl", {"KorButtonsD7R.bpl", "designide70.bpl", "rtl70.bpl", "kernel32.dll"},
                 {{"KorButtonsD7Dsgn", kMain}, {"KorButtonsReg", kContained}});
    // Only this package varies with the arguments. A second call writes the same three file names,
    // which is how a case replaces what the constructor wrote.
    WritePackage(bpl, L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl", "rtl70.bpl"}, buttonsUnits, buttonsFlags);
    WritePackage(bpl, L"KorCoreD7R.bpl", {"rtl70.bpl"}, {{"KorCoreD7R", kMain}, {"KorCore", kContained}});
  }

  // The findings as "UNIT in OURS: OTHER (DESCRIPTION) HOW", HOW "registered", "for NEEDER" or
  // "for the library".
  std::vector<std::string> Findings(const std::vector<TStartupPackage>& startup) const {
    // The folder `other` is searched too, so that another library's design package can find its
    // runtime package by its bare import name.
    const TModuleSearch search({Folder(bin), Folder(system), Folder(bpl), Folder(other)}, {});
    std::vector<std::string> findings;
    // Only the design package is given as a starting point. Findings about KorButtonsD7R or
    // KorCoreD7R therefore show that the imports were followed from it.
    for (const TUnitConflict& c : FindUnitConflicts({bpl + L"KorButtonsD7Dsgn.bpl"}, startup, libraryFiles, search)) {
      // OtherRegistered is asked first and NeededBy is read only when it holds a value. A package
      // that is neither registered nor needed by a registered one is left as needed by the library
      // itself.
      const std::wstring how = c.OtherRegistered ? L"registered"
                               : c.NeededBy      ? L"for " + vcl::ExtractFileName(c.NeededBy->Path)
                                                 : L"for the library";
      // Paths are cut to file names because the scratch folders must not show up in the expected
      // strings. The unit and the description stay as the finding gives them.
      findings.push_back(test::Ansi(c.Unit + L" in " + vcl::ExtractFileName(c.LibraryPackage) + L": " +
                                    vcl::ExtractFileName(c.OtherPackage) + L" (" + c.OtherDescription + L") " + how));
    }
    return findings;
  }

  // Must stay declared before the folders: members are initialised in the order of declaration,
  // and each folder below is made by a call on this one.
  test::TTempFolder scratch;
  const std::wstring bin = scratch.Make(L"Delphi7\\Bin");
  const std::wstring system = scratch.Make(L"SysWOW64");
  const std::wstring bpl = scratch.Make(L"Projects\\Bpl");
  const std::wstring other = scratch.Make(L"Other Library");
  const std::vector<std::wstring> libraryFiles = {L"KorCoreD7R.bpl", L"KorButtonsD7R.bpl", L"KorButtonsD7Dsgn.bpl"};
};

// One row of the table: its Arrange sets up the files on a fresh fixture, and the findings are
// compared with Expected.
struct TConflictCase {
  // Printed when the case fails and also turned into the test's name, so two rows must differ in
  // their letters and digits and not just in punctuation or letter case.
  const char* What;
  // Writes the other packages (and may rewrite ours); the registered ones the IDE loads at start.
  std::function<std::vector<TStartupPackage>(UnitConflicts&)> Arrange;
  // Compared as a whole vector, so order and repeats count; an empty list means that no conflict
  // may be reported.
  std::vector<std::string> Expected;
};

// Of these units only KorButtons is also in one of our packages, so a case that uses this list
// unchanged can give at most one finding per package that holds it.
const TUnits kOldButtons = {{"OldButtons70", kMain}, {"OldButtonsExtra", kContained}, {"KorButtons", kContained}};

// The fixture is built anew for each row, so a package that one row rewrites is back in its first
// state for the next.
const TConflictCase kConflictCases[] = {
    {"another library's known package holds one of our units",
     [](UnitConflicts& t) {
       // The file gets no DESCRIPTION here, so the "Old Buttons" in the expected finding can only
       // come from the startup entry.
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"OldButtons70.bpl", {"rtl70.bpl"}, kOldButtons), L"Old Buttons"}};
     },
     {"KorButtons in KorButtonsD7R.bpl: OldButtons70.bpl (Old Buttons) registered"}},
    {"unit names are compared without regard to case",
     [](UnitConflicts& t) {
       // The finding is expected to spell the unit as our package does, KorButtons, and not as
       // KORBUTTONS.
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"Old.bpl", {}, {{"Old", kMain}, {"KORBUTTONS", kContained}}), L"Old"}};
     },
     {"KorButtons in KorButtonsD7R.bpl: Old.bpl (Old) registered"}},
    {"the other package holds it as a weak package unit",
     [](UnitConflicts& t) {
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"Old.bpl", {}, {{"Old", kMain}, {"KorButtons", kWeak}}), L"Old"}};
     },
     {}},
    {"our package holds it as a weak package unit",
     [](UnitConflicts& t) {
       // The other package holds the unit in the ordinary way here; with the case above this shows
       // that a weak unit on either side is enough to rule a conflict out.
       t.WriteOurs({{"KorButtonsD7R", kMain}, {"KorButtons", kWeak}});
       return std::vector<TStartupPackage>{{WritePackage(t.other, L"OldButtons70.bpl", {}, kOldButtons), L"Old"}};
     },
     {}},
    {"the other package is not checked for units it shares",
     [](UnitConflicts& t) {
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"OldButtons70.bpl", {}, kOldButtons, kDelphiPackage | kNoDuplicateCheck), L"Old"}};
     },
     {}},
    {"our package is not checked for units it shares",
     [](UnitConflicts& t) {
       // The units are the default ones and only the flag changes, so the empty result must come
       // from the flag on our side.
       t.WriteOurs({{"KorButtonsD7R", kMain}, {"KorButtons", kContained}}, kDelphiPackage | kNoDuplicateCheck);
       return std::vector<TStartupPackage>{{WritePackage(t.other, L"OldButtons70.bpl", {}, kOldButtons), L"Old"}};
     },
     {}},
    // Not the installer's to judge; and they stop nothing: the package after them is still read.
    {"other packages that cannot be read or loaded, or have no PACKAGEINFO to read",
     [](UnitConflicts& t) {
       test::WriteBytes(t.other + L"Text.bpl", "This is no module at all, only text that someone named .bpl");
       test::WriteBytes(t.other + L"Plain.bpl", sim::PackageModuleImage({"rtl70.bpl"}));
       // The length 8 is given because the literal holds zero bytes, at the first of which a plain
       // conversion to a string would stop. The zero that ends the name is likewise appended
       // separately below.
       const std::string countPastTheEnd = std::string("\0\0\0\0\0\0\0\x80", 8) + "\x02\x01KorButtons";
       const std::optional<std::string> damaged = sim::ModuleWithResources(
           sim::PackageModuleImage({}), {{L"PACKAGEINFO", countPastTheEnd + std::string(1, '\0')}});
       test::WriteBytes(t.other + L"Damaged.bpl", damaged.value_or(""));
       // The loader refuses a 64-bit module, whatever units it says it holds.
       const std::optional<std::string> wide = sim::ModuleWithResources(
           sim::PackageModuleImage({"rtl70.bpl"}, sim::TModuleBitness::Bits64), {{L"PACKAGEINFO", sim::PackageInfoData({0, {}, kOldButtons, ""})}});
       // Without this check a failed build would leave an empty file, which is passed over for
       // another reason, and the case would no longer test the module's bitness.
       EXPECT_TRUE(wide.has_value());
       test::WriteBytes(t.other + L"Wide.bpl", wide.value_or(""));
       // The test holds this one open without sharing, as another program may: it cannot be opened.
       WritePackage(t.other, L"Held.bpl", {}, kOldButtons);
       // OldButtons70 comes last on purpose: it is found only if none of the six entries before it
       // ends the scan. Held.bpl and Wide.bpl carry the same units, so reading either would add a
       // second finding; Gone.bpl is not written at all.
       return std::vector<TStartupPackage>{{t.other + L"Held.bpl", L"Held"},
                                           {t.other + L"Text.bpl", L"Text"},
                                           {t.other + L"Plain.bpl", L"Plain"},
                                           {t.other + L"Damaged.bpl", L"Damaged"},
                                           {t.other + L"Wide.bpl", L"Wide"},
                                           {t.other + L"Gone.bpl", L"Gone"},
                                           {WritePackage(t.other, L"OldButtons70.bpl", {}, kOldButtons), L"Old"}};
     },
     {"KorButtons in KorButtonsD7R.bpl: OldButtons70.bpl (Old) registered"}},
    {"a runtime package that another library's known package needs",
     [](UnitConflicts& t) {
       // This package is not in the startup list, so its description has to be read from the file:
       // "Old runtime" in the expected finding, not the text registered for the design package.
       WritePackage(t.other, L"OldButtonsR70.bpl", {"rtl70.bpl"}, kOldButtons, kDelphiPackage, L"Old runtime");
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"OldButtonsDsgn70.bpl", {"OldButtonsR70.bpl", "designide70.bpl"},
                         {{"OldButtonsDsgn70", kMain}}),
            L"Old Buttons Components"}};
     },
     {"KorButtons in KorButtonsD7R.bpl: OldButtonsR70.bpl (Old runtime) for OldButtonsDsgn70.bpl"}},
    // Each package is looked at once, for the first that needs it.
    {"two known packages need that runtime package",
     [](UnitConflicts& t) {
       // The expected list has one finding, not two, and names FirstDsgn because it stands first
       // in the startup list.
       WritePackage(t.other, L"OldButtonsR70.bpl", {}, kOldButtons, kDelphiPackage, L"Old runtime");
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"FirstDsgn.bpl", {"OldButtonsR70.bpl"}, {{"FirstDsgn", kMain}}), L"First"},
           {WritePackage(t.other, L"SecondDsgn.bpl", {"OldButtonsR70.bpl"}, {{"SecondDsgn", kMain}}), L"Second"}};
     },
     {"KorButtons in KorButtonsD7R.bpl: OldButtonsR70.bpl (Old runtime) for FirstDsgn.bpl"}},
    {"a runtime package our own packages need",
     [](UnitConflicts& t) {
       // Replaces the rtl70.bpl that the constructor wrote, adding KorCore to it. The startup list
       // is empty, so the package can be met only through the imports of our own packages.
       WritePackage(t.system, L"rtl70.bpl", {}, {{"rtl", kMain}, {"System", kContained}, {"KorCore", kContained}},
                    kDelphiPackage, L"Not Borland's");
       return std::vector<TStartupPackage>{};
     },
     {"KorCore in KorCoreD7R.bpl: rtl70.bpl (Not Borland's) for the library"}},
    // Another library built on ours needs our packages: they are not someone else's.
    {"another library's known package needs ours",
     [](UnitConflicts& t) {
       // The imports lead to KorButtonsD7R and KorCoreD7R themselves. If those counted as other
       // packages, each would be reported for holding its own units.
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"AddOnDsgn.bpl", {"KorButtonsD7R.bpl", "KorCoreD7R.bpl"}, {{"AddOnReg", kContained}}),
            L"Add-on"}};
     },
     {}},
    {"several units, several packages, in the order our chains meet them",
     [](UnitConflicts& t) {
       // Our packages set the outer order and the startup list the inner one. KorButtonsD7Dsgn
       // comes first and meets B alone, by KorButtonsReg; KorButtonsD7R meets A, then B, by
       // KorButtons; KorCoreD7R meets A by KorCore. That makes four findings.
       return std::vector<TStartupPackage>{
           {WritePackage(t.other, L"A.bpl", {}, {{"KorCore", kContained}, {"KorButtons", kContained}}), L"A"},
           {WritePackage(t.other, L"B.bpl", {}, {{"KorButtons", kContained}, {"KorButtonsReg", kContained}}), L"B"}};
     },
     {"KorButtonsReg in KorButtonsD7Dsgn.bpl: B.bpl (B) registered", "KorButtons in KorButtonsD7R.bpl: A.bpl (A) registered",
      "KorButtons in KorButtonsD7R.bpl: B.bpl (B) registered", "KorCore in KorCoreD7R.bpl: A.bpl (A) registered"}},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// TConflictCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const TConflictCase& c, std::ostream* out) { *out << c.What; }

// The Arrange lambdas are not members of the fixture, which is why its folders and WriteOurs are
// public.
class UnitConflictCases : public UnitConflicts, public testing::WithParamInterface<TConflictCase> {};

TEST_P(UnitConflictCases, TheLibrarysUnitsAgainstThoseOfThePackagesTheIdeLoads) {
  // Has to run before the open below, since Held.bpl is among the files it may write.
  const std::vector<TStartupPackage> startup = GetParam().Arrange(*this);
  // Share mode 0 makes any other attempt to open the file fail while this handle lives. Most cases
  // write no Held.bpl; for them OPEN_EXISTING fails, and the invalid handle is simply not closed.
  const HANDLE held = ::CreateFileW((other + L"Held.bpl").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A non-fatal check, so that the handle is closed on failure too. While it stayed open the
  // scratch file could not be deleted.
  EXPECT_EQ(Findings(startup), GetParam().Expected);
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitConflictCases, testing::ValuesIn(kConflictCases),
                         [](const testing::TestParamInfo<TConflictCase>& param) {
                           // gtest allows no spaces or punctuation in a test name, so each run of
                           // other characters is dropped and the next letter raised: "the other
                           // package holds it" becomes "TheOtherPackageHoldsIt". An apostrophe
                           // splits a word too, so "library's" gives "LibraryS".
                           std::string name;
                           bool upper = true;
                           for (const char* c = param.param.What; *c != '\0'; ++c) {
                             // The cast to unsigned char is required: the character functions are
                             // undefined for a negative char.
                             if (!std::isalnum(static_cast<unsigned char>(*c))) {
                               upper = true;
                               continue;
                             }
                             name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
                             upper = false;
                           }
                           return name;
                         });

// The IDE's own design packages, then the enabled known packages that are not the library's (its
// file names, from any folder, in any letter case), the root macro expanded.
TEST(StartupPackages, TheIdesOwnThenTheEnabledKnownPackagesThatAreNotTheLibrarys) {
  const test::TScratchRegistryKey registry;
  TDelphiCompiler ide;
  ide.RegistryRoot = registry.Root();
  ide.Version = kDelphi7;
  ide.RootDir = L"C:\\Program Files\\Borland\\Delphi7";
  // Ends with a backslash because the key names are appended directly; StartupPackages is given it
  // in the same form.
  const std::wstring base = L"Software\\Borland\\Delphi\\7.0\\";
  // The value's name is the package's path and its data is the description.
  registry.SetString(base + L"Known IDE Packages", L"$(DELPHI)\\Bin\\dclstd70.bpl", L"Borland Standard Components");
  registry.SetString(base + L"Known Packages", L"$(DELPHI)\\Bin\\dclnet70.bpl", L"Borland Internet Components");
  registry.SetString(base + L"Known Packages", L"C:\\Other\\OldButtons70.bpl", L"Old Buttons");
  registry.SetString(base + L"Known Packages", L"C:\\Other\\Off.bpl", L"Switched off");
  // Written in another letter case than the known entry, so the two match only if case is ignored.
  registry.SetString(base + L"Disabled Packages", L"c:\\other\\OFF.bpl", L"Switched off");
  // This entry and the next have the file name of a library package, one in another folder and in
  // lower case, one under the root macro. Both must be left out of the list.
  registry.SetString(base + L"Known Packages", L"C:\\Old\\Bpl\\korbuttonsd7dsgn.bpl", L"KVCL Buttons Components");
  registry.SetString(base + L"Known Packages", L"$(DELPHI)\\Projects\\Bpl\\KorButtonsD7Dsgn.bpl", L"KVCL Buttons");
  const auto listed = [&] {
    std::vector<std::wstring> packages;
    for (const TStartupPackage& package : StartupPackages(ide, base, {L"KorButtonsD7R.bpl", L"KorButtonsD7Dsgn.bpl"}))
      packages.push_back(package.Path + L"=" + package.Description);
    return packages;
  };
  std::vector<std::wstring> packages = listed();
  // Fatal, because front() and begin() + 1 below are undefined on an empty vector.
  ASSERT_FALSE(packages.empty());
  EXPECT_EQ(packages.front(), L"C:\\Program Files\\Borland\\Delphi7\\Bin\\dclstd70.bpl=Borland Standard Components");
  // The first entry stays in place, as the IDE's own package must lead. The rest are sorted
  // because the registry promises no order for a key's values; "C:\\Other" then comes before
  // "C:\\Program Files".
  std::sort(packages.begin() + 1, packages.end());
  EXPECT_EQ(packages, (std::vector<std::wstring>{
                          L"C:\\Program Files\\Borland\\Delphi7\\Bin\\dclstd70.bpl=Borland Standard Components",
                          L"C:\\Other\\OldButtons70.bpl=Old Buttons",
                          L"C:\\Program Files\\Borland\\Delphi7\\Bin\\dclnet70.bpl=Borland Internet Components"}));

  // Delphi 2005 and 2006 name their root $(BDS).
  ide.Version = kDelphi2006;
  ide.RootDir = L"C:\\Program Files\\Borland\\BDS\\4.0";
  registry.SetString(L"Software\\Borland\\BDS\\4.0\\Known IDE Packages", L"$(BDS)\\Bin\\dclstd100.bpl", L"Standard");
  // at(0) throws on an empty list, which gtest reports as a failure, where an index would be
  // undefined.
  EXPECT_EQ(StartupPackages(ide, L"Software\\Borland\\BDS\\4.0\\", {}).at(0).Path,
            L"C:\\Program Files\\Borland\\BDS\\4.0\\Bin\\dclstd100.bpl");
}

TEST(UnitConflictText, SaysWhatHoldsTheUnitTwiceAndWhatToRemove) {
  const TStartupPackage registered{L"C:\\Other\\OldButtonsDsgn70.bpl", L"Old Buttons Components"};
  // The other package is registered itself, so it is also the one the text tells the user to
  // remove.
  EXPECT_EQ(UnitConflictText({L"KorButtons", L"C:\\Bpl\\KorButtonsD7R.bpl", L"C:\\Other\\OldButtons70.bpl", L"Old Buttons",
                              true, std::nullopt}),
            L"KorButtonsD7R.bpl contains the unit KorButtons, which C:\\Other\\OldButtons70.bpl (Old Buttons) contains "
            L"too: Delphi will refuse to load KorButtonsD7R.bpl until C:\\Other\\OldButtons70.bpl is removed from its "
            L"package list");
  // The package that holds the unit is not in the IDE's list, so the advice names the registered
  // one that needs it. The empty description is shown as "(no description)".
  EXPECT_EQ(UnitConflictText({L"KorButtons", L"C:\\Bpl\\KorButtonsD7R.bpl", L"C:\\Windows\\SysWOW64\\OldR70.bpl", L"",
                              false, registered}),
            L"KorButtonsD7R.bpl contains the unit KorButtons, which C:\\Windows\\SysWOW64\\OldR70.bpl (no description) "
            L"contains too, a package that C:\\Other\\OldButtonsDsgn70.bpl (Old Buttons Components) needs: Delphi will "
            L"refuse to load KorButtonsD7R.bpl until C:\\Other\\OldButtonsDsgn70.bpl is removed from its package list");
  // With no registered package to blame there is nothing to take off a list, so the text points at
  // the file itself.
  EXPECT_EQ(UnitConflictText({L"KorCore", L"C:\\Bpl\\KorCoreD7R.bpl", L"C:\\Windows\\SysWOW64\\rtl70.bpl", L"Runtime",
                              false, std::nullopt}),
            L"KorCoreD7R.bpl contains the unit KorCore, which C:\\Windows\\SysWOW64\\rtl70.bpl (Runtime) contains too, "
            L"a package the library's packages need: Delphi will refuse to load KorCoreD7R.bpl while both contain it; "
            L"that copy is not the one the library was built with, remove or rename it");
}

// Another library's package registered beside ours, on the simulated machine: the install and
// verify as the user meets them.
class UnitConflictsOnAMachine : public testing::Test {
protected:
  // Prints the lines of the last Run, as each Run clears those before it, so a failed test shows
  // what the user would have read.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const std::wstring& line : lines) std::printf("  %s\n", test::Ansi(line).c_str());
  }

  int Run(const std::vector<std::wstring>& arguments) {
    // Said and Count therefore speak of the latest run alone; check one run's lines before
    // starting the next.
    lines.clear();
    return RunUnattended(arguments, machine.Unattended([this](const std::wstring& line) { lines.push_back(line); }));
  }
  bool Said(const std::wstring& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
  }
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  size_t Count(const std::wstring& text) const {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
      return line.find(text) != std::wstring::npos;
    }));
  }
  // Registers another library's package, `units` in it, as the IDE lists it.
  std::wstring RegisterOther(const TUnits& units, std::uint32_t flags = kDelphiPackage) {
    // The path is the same on each call, so a later call replaces both the file and its
    // registration instead of adding a second package.
    const std::wstring file = WritePackage(otherFolder, L"OldButtons70.bpl", {"rtl70.bpl", "kernel32.dll"}, units, flags);
    TRegistryKey(machine.RegistryRoot(), kKnownPackages).WriteString(file, L"Old Buttons");
    return file;
  }

  static constexpr wchar_t kKnownPackages[] = L"Software\\Borland\\Delphi\\7.0\\Known Packages";
  // Must stay declared before otherFolder, whose initialiser makes its folder on this machine.
  test::TSimulatedMachine machine;
  const std::wstring otherFolder = machine.Folder().Make(L"Old Buttons\\Bpl");
  std::vector<std::wstring> lines;
};

// The install registers the library and warns, in the warning colour, of the unit Delphi will
// refuse our package for; the run does not end in plain success. verify says it too, until the
// other package is gone from the list.
TEST_F(UnitConflictsOnAMachine, AnotherLibrarysPackageHoldingOurUnitIsWarnedOfThenVerifyNamesIt) {
  // Registered before the install runs, so that the package is already in the IDE's list when the
  // conflicts are looked for.
  const std::wstring other = RegisterOther(kOldButtons);
  const std::wstring warning = L"Warning: KorButtonsD7R.bpl contains the unit KorButtons, which " + other +
                               L" (Old Buttons) contains too: Delphi will refuse to load KorButtonsD7R.bpl until " +
                               other + L" is removed from its package list.";
  test::TInstallRecorder host;
  host.Compiler = machine.Ide(70);
  host.Library = machine.LibraryDir();
  host.Groups.assign(18, 1);
  host.Groups[3] = kCheckedGroupState;  // Buttons
  TPackageInstaller installer(host, LibraryPackageNames(), machine.Machine());
  installer.InstallPackages();
  const auto logged = std::find_if(host.Log.begin(), host.Log.end(), [&](const test::TLoggedLine& line) { return line.Text == warning; });
  // Fatal, because the iterator is dereferenced next.
  ASSERT_NE(logged, host.Log.end()) << test::Ansi(warning);
  EXPECT_EQ(logged->Colour, vcl::clMaroon);
  // Only KorButtons is shared, so a second line of this kind would mean the same conflict was
  // reported twice.
  EXPECT_EQ(std::count_if(host.Log.begin(), host.Log.end(), [](const test::TLoggedLine& line) {
              return line.Text.find(L" contains the unit ") != std::wstring::npos;
            }),
            1);
  EXPECT_EQ(host.EndText, kNotLoadedText) << "the end page sends the user to the log";
  EXPECT_TRUE(host.EndPageShown);
  std::wstring registered;
  // A conflict warns but does not undo the install: our design package must still be listed under
  // Known Packages.
  EXPECT_TRUE(ReadRegistryString(machine.RegistryRoot(), kKnownPackages, machine.Ide(70).BplDir + L"KorButtonsD7Dsgn.bpl",
                                 registered)) << "the registration stays";

  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  // "Warning: " has 9 characters, so the text starts at index 9; a length of size - 10 also leaves
  // out the final full stop. What remains must follow "PROBLEM: " word for word.
  EXPECT_TRUE(Said(L"PROBLEM: " + warning.substr(9, warning.size() - 10)));
  EXPECT_EQ(Count(L"PROBLEM: "), 1u);
  // The unattended install returns the failure code although it warns and registers as above, so a
  // script can tell this from plain success.
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(warning));

  // Switched off in the IDE, or gone from its list, the other package is loaded no more.
  TRegistryKey(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Disabled Packages").WriteString(other, L"Old Buttons");
  // The package is still under Known Packages at this point, so the clean result comes from the
  // disabled entry alone.
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueDone);
  TRegistryKey(machine.RegistryRoot(), kKnownPackages).DeleteValue(other);
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueDone);
  EXPECT_FALSE(Said(L"contains the unit"));
}

// What Delphi loads anyway gets no line: a unit held weakly, a package the IDE does not check,
// a package that cannot be read.
TEST_F(UnitConflictsOnAMachine, WhatDelphiLoadsAnywayGetsNoLineAndTheInstallEndsWell) {
  // The lambdas capture the test's `this` and run in the loop, not when the array is built, so
  // each arrangement takes effect just before its own install.
  struct TCase {
    const char* What;
    std::function<void()> Arrange;
  };
  const TCase cases[] = {
      {"a weak unit", [&] { RegisterOther({{"OldButtons70", kMain}, {"KorButtons", kWeak}}); }},
      {"no duplicate-unit check", [&] { RegisterOther(kOldButtons, kDelphiPackage | kNoDuplicateCheck); }},
      {"a package that cannot be read",
       [&] {
         // The arguments are evaluated first: a sound package is written and registered, then its
         // file is overwritten. The registration thus stays and points to something that cannot be
         // read.
         test::WriteBytes(RegisterOther(kOldButtons), "MZ, and nothing else of a module that holds KorButtons");
       }},
  };
  for (const TCase& c : cases) {
    // Adds the case's name to any failure in this pass, since the three share the same assertions.
    SCOPED_TRACE(c.What);
    c.Arrange();
    EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueDone);
    // Has to come before the verify, whose Run clears the install's lines.
    EXPECT_FALSE(Said(L"Warning:"));
    EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueDone);
    EXPECT_FALSE(Said(L"PROBLEM:"));
  }
}

}  // namespace
