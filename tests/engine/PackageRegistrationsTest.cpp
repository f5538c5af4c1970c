// The library's values in the IDE's "Known Packages" and "Disabled Packages": which ones a
// registration removes, by file name, from any folder and in any form; the install removing them
// inside its undo, and the uninstall removing them after its own steps.

#include "InstallRecorder.h"
#include "InstallerUtils.h"
#include "PackageInstaller.h"
#include "PackageRegistrations.h"
#include "TestSupport.h"
#include "utilRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

constexpr wchar_t kD7Key[] = L"Software\\Borland\\Delphi\\7.0\\";
const std::wstring kKnown = std::wstring(kD7Key) + L"Known Packages";
const std::wstring kDisabled = std::wstring(kD7Key) + L"Disabled Packages";

std::vector<std::wstring> Sorted(std::vector<std::wstring> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

const char* KindName(TStaleKind kind) {
  switch (kind) {
    case TStaleKind::OtherCopy: return "another copy";
    case TStaleKind::OtherName: return "another name";
    case TStaleKind::Disabled: return "disabled";
  }
  return "?";
}

// An IDE in a scratch key, whose package folder lies under its root as Delphi 6 and 7 keep it.
class StaleRegistrations : public testing::Test {
protected:
  StaleRegistrations() {
    ide.Name = L"Delphi 7";
    ide.Version = 70;
    ide.RootDir = L"C:\\Program Files\\Borland\\Delphi7";
    ide.BplDir = L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\";
    ide.RegistryRoot = registry.Root();
    environment.MachineRoot = registry.Root();
  }

  // "KEY|VALUE" -> the kind found, for every value listed.
  std::map<std::wstring, std::string> Found(const std::vector<std::wstring>& packages, bool keepBuilt) const {
    std::map<std::wstring, std::string> found;
    for (const TStaleRegistration& stale :
         FindStaleRegistrations(ide, environment, LibraryPackageFiles(*IdeTagsForVersion(ide.Version), packages), keepBuilt))
      found[stale.Key + L"|" + stale.Value] = KindName(stale.Kind);
    return found;
  }

  test::TScratchRegistryKey registry;
  TDelphiCompiler ide;
  TLoadEnvironment environment;
};

TEST_F(StaleRegistrations, TheLibrarysFileNamesAreFoundInAnyFolderAndForm) {
  const test::TScopedEnvironment packages(L"KVCL_TEST_PACKAGES", L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl");
  struct TCase {
    const std::wstring& Key;
    const wchar_t* Value;
    const char* Install;    // what an install of KorCore and KorButtons finds; nullptr: left alone
    const char* Uninstall;  // what the uninstall finds (every package of the library)
  };
  const TCase cases[] = {
      // The value the install writes, and the built runtime package by the same path.
      {kKnown, L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\KorButtonsD7Dsgn.bpl", nullptr, "another name"},
      {kKnown, L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\KorCoreD7R.bpl", nullptr, "another name"},
      // The same files by the root macro (in either case), by an environment variable.
      {kKnown, L"$(DELPHI)\\Projects\\Bpl\\KorButtonsD7Dsgn.bpl", "another name", "another name"},
      {kKnown, L"$(delphi)\\Projects\\Bpl\\KorButtonsD7R.bpl", "another name", "another name"},
      {kKnown, L"$(KVCL_TEST_PACKAGES)\\KORBUTTONSD7DSGN.BPL", "another name", "another name"},
      // Other folders: any letter case, "/" for "\", no folder at all, a macro that is not Delphi 7's.
      {kKnown, L"C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl", "another copy", "another copy"},
      {kKnown, L"C:/Old/Bpl/KorCoreD7R.bpl", "another copy", "another copy"},
      {kKnown, L"C:\\Windows\\System32\\korcored7r.BPL", "another copy", "another copy"},
      {kKnown, L"KorButtonsD7R.bpl", "another copy", "another copy"},
      {kKnown, L"$(BDS)\\Bpl\\KorButtonsD7Dsgn.bpl", "another copy", "another copy"},
      // A package the install does not build this time, another library's, names that only look alike.
      {kKnown, L"C:\\Old\\Bpl\\KorLabelsD7Dsgn.bpl", nullptr, "another copy"},
      {kKnown, L"C:\\Autres\\AutreD7.bpl", nullptr, nullptr},
      {kKnown, L"C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl.old", nullptr, nullptr},
      {kKnown, L"C:\\Old\\Bpl\\XKorButtonsD7Dsgn.bpl", nullptr, nullptr},
      {kKnown, L"C:\\Old\\Bpl\\KorButtonsD6Dsgn.bpl", nullptr, nullptr},
      {kKnown, L"C:\\KorButtonsD7Dsgn.bpl\\Autre.bpl", nullptr, nullptr},
      // Switched off: from the package folder too, in any form.
      {kDisabled, L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\KorButtonsD7Dsgn.bpl", "disabled", "disabled"},
      {kDisabled, L"$(DELPHI)\\Projects\\Bpl\\KorButtonsD7R.bpl", "disabled", "disabled"},
      {kDisabled, L"D:\\Elsewhere\\KorCoreD7R.bpl", "disabled", "disabled"},
      {kDisabled, L"D:\\Elsewhere\\KorLabelsD7R.bpl", nullptr, "disabled"},
      {kDisabled, L"C:\\Autres\\AutreD7.bpl", nullptr, nullptr},
  };
  std::map<std::wstring, std::string> install, uninstall;
  for (const TCase& c : cases) {
    registry.SetString(c.Key, c.Value, L"a description");
    if (c.Install != nullptr) install[c.Key.substr(c.Key.rfind(L'\\') + 1) + L"|" + c.Value] = c.Install;
    if (c.Uninstall != nullptr) uninstall[c.Key.substr(c.Key.rfind(L'\\') + 1) + L"|" + c.Value] = c.Uninstall;
  }
  ASSERT_EQ(test::KeyValues(registry.Root(), kKnown).size() + test::KeyValues(registry.Root(), kDisabled).size(),
            std::size(cases));
  EXPECT_EQ(Found({L"KorCore", L"KorButtons"}, true), install);
  EXPECT_EQ(Found(LibraryPackageNames(), false), uninstall);
}

// Delphi 2006 names its root $(BDS); its package folder lies in the user's documents.
TEST_F(StaleRegistrations, ABdsIdeExpandsItsOwnRootMacro) {
  ide.Name = L"Delphi 2006";
  ide.Version = 100;
  ide.RootDir = L"C:\\Program Files\\Borland\\BDS\\4.0";
  ide.BplDir = L"C:\\Program Files\\Borland\\BDS\\4.0\\Bpl\\";
  const std::wstring known = L"Software\\Borland\\BDS\\4.0\\Known Packages";
  registry.SetString(known, L"$(BDS)\\Bpl\\KorButtonsD10Dsgn.bpl", L"KVCL Buttons Components");
  registry.SetString(known, L"$(DELPHI)\\Bpl\\KorButtonsD10R.bpl", L"KVCL Buttons Components");
  registry.SetString(known, L"$(BDS)\\Bpl\\KorButtonsD7Dsgn.bpl", L"Delphi 7's");
  EXPECT_EQ(Found({L"KorCore", L"KorButtons"}, true),
            (std::map<std::wstring, std::string>{{L"Known Packages|$(BDS)\\Bpl\\KorButtonsD10Dsgn.bpl", "another name"},
                                                 {L"Known Packages|$(DELPHI)\\Bpl\\KorButtonsD10R.bpl", "another copy"}}));
}

// The install on a simulated Delphi 7, KorButtons chosen.
class InstallOverStaleRegistrations : public testing::Test {
protected:
  InstallOverStaleRegistrations() {
    host.Compiler = machine.Ide(70);
    host.Library = machine.LibraryDir();
    host.Groups.assign(18, 1);
    host.Groups[3] = kCheckedGroupState;  // KorButtons
    bpl = host.Compiler->BplDir;
    const std::wstring root = host.Compiler->RootDir + L"\\";
    EXPECT_EQ(bpl.rfind(root, 0), 0u) << "the package folder lies under the root";
    macroBpl = L"$(DELPHI)\\" + bpl.substr(root.size());
  }
  void TearDown() override {
    if (!HasFailure()) return;
    for (const std::wstring& line : host.LogTexts()) std::printf("  %s\n", test::Ansi(line).c_str());
  }

  void Seed(const std::wstring& key, const std::wstring& value, const std::wstring& data) const {
    TRegistryKey(machine.RegistryRoot(), key).WriteString(value, data);
  }
  std::map<std::wstring, std::wstring> Known() const { return test::KeyValues(machine.RegistryRoot(), kKnown); }
  std::map<std::wstring, std::wstring> Disabled() const { return test::KeyValues(machine.RegistryRoot(), kDisabled); }
  std::vector<std::wstring> LinesStartingWith(const std::wstring& start) const {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : host.LogTexts())
      if (line.starts_with(start)) lines.push_back(line);
    return Sorted(lines);
  }

  test::TSimulatedMachine machine;
  test::TInstallRecorder host;
  TPackageInstaller installer{host, LibraryPackageNames(), machine.Machine()};
  std::wstring bpl;       // the package folder, with a trailing backslash
  std::wstring macroBpl;  // the same, by the root macro
};

// Another release's copy and the package folder's by the macro would be loaded beside the new
// package, and what the IDE switched off would stay off: they go, one line each. Another
// library's values, and those of a package not built this time, stay. The end is plain success.
TEST_F(InstallOverStaleRegistrations, TheLibrarysStaleAndDisabledValuesGoAndNothingElse) {
  Seed(kKnown, L"C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components 1.0");
  Seed(kKnown, macroBpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components");
  Seed(kKnown, L"C:\\Old\\Bpl\\KorButtonsD7R.bpl", L"KVCL Buttons Runtime 1.0");
  Seed(kKnown, L"C:\\Old\\Bpl\\KorLabelsD7Dsgn.bpl", L"KVCL Labels Components 1.0");
  Seed(kKnown, L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie");
  // The value the install writes, in other letter case: the registry's same value.
  std::wstring lowerCase = bpl + L"KorButtonsD7Dsgn.bpl";
  std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(), ::towlower);
  Seed(kKnown, lowerCase, L"an older description");
  Seed(kDisabled, bpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components");
  Seed(kDisabled, macroBpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components");
  Seed(kDisabled, L"D:\\Ailleurs\\KorCoreD7R.bpl", L"KVCL Core");
  Seed(kDisabled, L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie");

  installer.InstallPackages();

  EXPECT_EQ(host.EndText, L"(success text)");
  EXPECT_EQ(LinesStartingWith(L"Removing "),
            Sorted({
                L"Removing 'Disabled Packages' Value Entry (" + bpl +
                    L"KorButtonsD7Dsgn.bpl): it keeps KorButtonsD7Dsgn.bpl switched off",
                L"Removing 'Disabled Packages' Value Entry (" + macroBpl +
                    L"KorButtonsD7Dsgn.bpl): it keeps KorButtonsD7Dsgn.bpl switched off",
                L"Removing 'Disabled Packages' Value Entry (D:\\Ailleurs\\KorCoreD7R.bpl): it keeps KorCoreD7R.bpl switched off",
                L"Removing 'Known Packages' Value Entry (" + macroBpl + L"KorButtonsD7Dsgn.bpl): another name for " + bpl +
                    L"KorButtonsD7Dsgn.bpl",
                L"Removing 'Known Packages' Value Entry (C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl): another copy of KorButtonsD7Dsgn.bpl",
                L"Removing 'Known Packages' Value Entry (C:\\Old\\Bpl\\KorButtonsD7R.bpl): another copy of KorButtonsD7R.bpl",
            }));
  EXPECT_TRUE(LinesStartingWith(L"Warning: ").empty()) << "a mend is no warning";
  // One value for the package, whatever letter case its name was stored in.
  const std::map<std::wstring, std::wstring> known = Known();
  EXPECT_EQ(known.size(), 3u);
  EXPECT_EQ(known.count(L"C:\\Autres\\AutreD7.bpl"), 1u);
  EXPECT_EQ(known.count(L"C:\\Old\\Bpl\\KorLabelsD7Dsgn.bpl"), 1u);
  std::wstring description;
  EXPECT_TRUE(ReadRegistryString(machine.RegistryRoot(), kKnown, bpl + L"KorButtonsD7Dsgn.bpl", description));
  EXPECT_EQ(description, L"KVCL Buttons Components");
  EXPECT_EQ(Disabled(), (std::map<std::wstring, std::wstring>{{L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie"}}));
}

// A registration that fails after its removals, or at one of them, puts every value back as it
// was, and logs no removal that did not stand.
TEST_F(InstallOverStaleRegistrations, AFailedRegistrationPutsTheRemovedValuesBack) {
  Seed(kKnown, L"C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components 1.0");
  Seed(kKnown, macroBpl + L"KorButtonsD7R.bpl", L"KVCL Buttons Runtime");
  Seed(kDisabled, bpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components");
  const std::map<std::wstring, std::wstring> knownBefore = Known(), disabledBefore = Disabled();
  ASSERT_EQ(knownBefore.size(), 2u);

  // The design package spoiled once the registration has begun: it cannot be read.
  bool spoiled = false;
  host.OnPump = [&] {
    if (spoiled || host.Status != kUpdateRegistryText) return;
    spoiled = true;
    test::WriteBytes(bpl + L"KorButtonsD7Dsgn.bpl", "not a package");
  };
  EXPECT_THROW(installer.InstallPackages(), EPackageError);
  EXPECT_TRUE(spoiled);
  EXPECT_EQ(Known(), knownBefore);
  EXPECT_EQ(Disabled(), disabledBefore);
  EXPECT_TRUE(LinesStartingWith(L"Removing ").empty());

  // "Disabled Packages" the user may read but not change: the removal there fails.
  host.OnPump = nullptr;
  host.Log.clear();
  {
    const test::TDeniedRegistryKey locked(machine.RegistryRoot(), kDisabled, KEY_READ);
    try {
      installer.InstallPackages();
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
      EXPECT_EQ(error.Message(), L"Echec \u00e0 la d\u00e9finition des donn\u00e9es pour '" + bpl + L"KorButtonsD7Dsgn.bpl'");
    }
  }
  EXPECT_EQ(Known(), knownBefore);
  EXPECT_EQ(Disabled(), disabledBefore);
  EXPECT_TRUE(LinesStartingWith(L"Removing ").empty());
}

// After its own steps the uninstall removes every other value of the library's packages, from
// any folder and in any form, and every one the IDE switched off; another library's stay.
TEST_F(InstallOverStaleRegistrations, TheUninstallRemovesEveryValueOfTheLibrary) {
  Seed(kKnown, bpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components");
  Seed(kKnown, macroBpl + L"KorLabelsD7Dsgn.bpl", L"KVCL Labels Components");
  Seed(kKnown, L"C:\\Old\\Bpl\\KorButtonsD7R.bpl", L"KVCL Buttons Runtime 1.0");
  Seed(kKnown, L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie");
  Seed(kDisabled, bpl + L"KorVISTAD7Dsgn.bpl", L"KVCL Vista Components");
  Seed(kDisabled, L"D:\\Ailleurs\\KorCoreD7R.bpl", L"KVCL Core");
  Seed(kDisabled, L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie");
  installer.Uninstall();

  std::vector<std::wstring> lines = host.LogTexts();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), L"Deleting 'Known Packages' Value Entry (KorButtonsD7Dsgn.bpl)...");
  lines.erase(lines.begin());
  EXPECT_EQ(Sorted(lines), Sorted({
                       L"Deleting 'Disabled Packages' Value Entry (" + bpl + L"KorVISTAD7Dsgn.bpl)...",
                       L"Deleting 'Disabled Packages' Value Entry (D:\\Ailleurs\\KorCoreD7R.bpl)...",
                       L"Deleting 'Known Packages' Value Entry (" + macroBpl + L"KorLabelsD7Dsgn.bpl)...",
                       L"Deleting 'Known Packages' Value Entry (C:\\Old\\Bpl\\KorButtonsD7R.bpl)...",
                   }));
  const std::map<std::wstring, std::wstring> other{{L"C:\\Autres\\AutreD7.bpl", L"Une autre librairie"}};
  EXPECT_EQ(Known(), other);
  EXPECT_EQ(Disabled(), other);

  // What cannot be removed is reported as still there.
  Seed(kDisabled, L"D:\\Ailleurs\\KorCoreD7R.bpl", L"KVCL Core");
  host.Log.clear();
  {
    const test::TDeniedRegistryKey locked(machine.RegistryRoot(), kDisabled, KEY_READ);
    installer.Uninstall();
  }
  ASSERT_EQ(host.LogTexts().size(), 1u);
  EXPECT_TRUE(host.LogTexts()[0].starts_with(L"Could not delete 'Disabled Packages' Value Entry (D:\\Ailleurs\\KorCoreD7R.bpl) ("))
      << test::Ansi(host.LogTexts()[0]);
  EXPECT_EQ(Disabled().count(L"D:\\Ailleurs\\KorCoreD7R.bpl"), 1u);
}

}  // namespace
