// The uninstall: the built packages deleted from the IDE's package folder and the library's
// registry entries removed, one log line per thing removed, in scratch folders and keys.

#include "InstallRecorder.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kLibraryKey[] = L"Software\\Borland\\Delphi\\7.0\\Library";
constexpr wchar_t kKnownKey[] = L"Software\\Borland\\Delphi\\7.0\\Known Packages";

TEST(SearchPathEntry, OnlyWholeOccurrencesGoWhateverTheirCase) {
  const std::wstring entry = L";C:\\Lib\\Kit\\Source";
  struct TCase {
    const wchar_t* Before;
    const wchar_t* After;
  };
  const TCase cases[] = {
      {L"X;C:\\Lib\\Kit\\Source;Y", L"X;Y"},
      {L"X;c:\\LIB\\kit\\source;Y", L"X;Y"},
      {L"X;C:\\Lib\\Kit\\Source;Y;C:\\Lib\\Kit\\Source", L"X;Y"},
      {L"X;C:\\Lib\\Kit\\Source;C:\\Lib\\Kit\\Source", L"X"},
      {L"X;C:\\Lib\\Kit\\Source2;Y", nullptr},             // a neighbour that only begins like it
      {L"X;C:\\Lib\\Kit\\Source2;C:\\Lib\\Kit\\Source", L"X;C:\\Lib\\Kit\\Source2"},
      {L"C:\\Lib\\Kit\\Source;Y", nullptr},                // first, without its ";": not the install's
      {L"X;C:\\Lib\\Kit\\Sourc", nullptr},
      {L"", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Before));
    bool removed = true;
    EXPECT_EQ(RemoveSearchPathEntry(c.Before, entry, removed), c.After != nullptr ? c.After : c.Before);
    EXPECT_EQ(removed, c.After != nullptr);
  }
  // Accented letters compare ignoring case too, as the file system compares them.
  bool removed = false;
  EXPECT_EQ(RemoveSearchPathEntry(L"X;C:\\BIBLIOTH\u00c8QUE\\Source", L";c:\\Biblioth\u00e8que\\source", removed), L"X");
  EXPECT_TRUE(removed);
}

class Uninstall : public testing::Test {
protected:
  Uninstall() {
    bplDir = scratch.Make(L"Bpl");
    TDelphiCompiler ide;
    ide.Name = L"Delphi 7";
    ide.Version = 70;
    ide.BplDir = bplDir;
    ide.RegistryRoot = registry.Root();
    host.Compiler = ide;
    host.Library = L"C:\\Lib\\Kit\\";
  }

  void Touch(const std::wstring& name) const { test::WriteBytes(bplDir + name, "package"); }
  std::wstring Read(const std::wstring& key, const std::wstring& name) const {
    std::wstring value = L"(absent)";
    ReadRegistryString(registry.Root(), key, name, value);
    return value;
  }

  test::TScratchRegistryKey registry;
  test::TTempFolder scratch;
  std::wstring bplDir;
  test::TInstallRecorder host;
  TPackageInstaller installer{host};
};

TEST_F(Uninstall, RemovesTheBuiltPackagesAndTheLibrarysEntriesLineByLine) {
  for (const wchar_t* name : {L"KorCoreD7R.bpl", L"KorCoreD7R.dcp", L"KorButtonsD7R.bpl", L"KorButtonsD7Dsgn.dcp",
                              L"KorButtonsD7Dsgn.bpl", L"KorVISTAD7Dsgn.bpl", L"OtherD7R.bpl", L"KorButtonsD6R.bpl"})
    Touch(name);
  registry.SetString(kLibraryKey, L"Search Path", L"$(DELPHI)\\Lib;C:\\Lib\\Kit\\Source;C:\\Lib\\Kit\\Source2");
  for (const wchar_t* name : {L"KorButtonsD7Dsgn.bpl", L"KorVISTAD7Dsgn.bpl", L"OtherD7Dsgn.bpl"})
    registry.SetString(kKnownKey, bplDir + name, L"description");
  registry.SetString(kKnownKey, bplDir + L"KorCoreD7Dsgn.bpl", L"not the library's");

  installer.Uninstall();

  EXPECT_EQ(host.LogTexts(), (std::vector<std::wstring>{
                                 L"Deleting File: KorCoreD7R.bpl...",
                                 L"Deleting File: KorCoreD7R.dcp...",
                                 L"Deleting File: KorButtonsD7R.bpl...",
                                 L"Deleting File: KorButtonsD7Dsgn.bpl...",
                                 L"Deleting File: KorButtonsD7Dsgn.dcp...",
                                 L"Deleting File: KorVISTAD7Dsgn.bpl...",
                                 L"Deleting 'Search Path' Registry Entry...",
                                 L"Deleting 'Known Packages' Value Entry (KorButtonsD7Dsgn.bpl)...",
                                 L"Deleting 'Known Packages' Value Entry (KorVISTAD7Dsgn.bpl)...",
                             }));
  for (const wchar_t* gone : {L"KorCoreD7R.bpl", L"KorButtonsD7Dsgn.bpl", L"KorVISTAD7Dsgn.bpl"})
    EXPECT_FALSE(vcl::FileExists(bplDir + gone)) << test::Ansi(gone);
  EXPECT_TRUE(vcl::FileExists(bplDir + L"OtherD7R.bpl"));
  EXPECT_TRUE(vcl::FileExists(bplDir + L"KorButtonsD6R.bpl"));
  EXPECT_EQ(Read(kLibraryKey, L"Search Path"), L"$(DELPHI)\\Lib;C:\\Lib\\Kit\\Source2");
  EXPECT_EQ(Read(kKnownKey, bplDir + L"KorButtonsD7Dsgn.bpl"), L"(absent)");
  EXPECT_EQ(Read(kKnownKey, bplDir + L"OtherD7Dsgn.bpl"), L"description");
  EXPECT_EQ(Read(kKnownKey, bplDir + L"KorCoreD7Dsgn.bpl"), L"not the library's");
  EXPECT_EQ(installer.PackageList().size(), 20u);
  EXPECT_EQ(host.Position, 0);
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

TEST_F(Uninstall, NothingInstalledWritesNoLineAndChangesNothing) {
  registry.SetString(kLibraryKey, L"Search Path", L"C:\\Lib\\Kit\\Source;X");  // first: not the install's
  installer.Uninstall();
  EXPECT_TRUE(host.Log.empty());
  EXPECT_EQ(Read(kLibraryKey, L"Search Path"), L"C:\\Lib\\Kit\\Source;X");
  // The IDE had no list of known packages: it still has none.
  HKEY known = nullptr;
  EXPECT_EQ(::RegOpenKeyExW(registry.Root(), kKnownKey, 0, KEY_READ, &known), ERROR_FILE_NOT_FOUND);
  if (known != nullptr) ::RegCloseKey(known);
}

TEST_F(Uninstall, EntryInOtherLetterCaseIsRemovedAndReported) {
  registry.SetString(kLibraryKey, L"Search Path", L"X;c:\\lib\\KIT\\Source;Y;C:\\Lib\\Kit\\Source");
  installer.Uninstall();
  EXPECT_EQ(host.LogTexts(), std::vector<std::wstring>{L"Deleting 'Search Path' Registry Entry..."});
  EXPECT_EQ(Read(kLibraryKey, L"Search Path"), L"X;Y");
}

TEST_F(Uninstall, FileThatCannotBeDeletedIsReportedAsStillThere) {
  Touch(L"KorButtonsD7R.bpl");
  ::SetFileAttributesW((bplDir + L"KorButtonsD7R.bpl").c_str(), FILE_ATTRIBUTE_READONLY);
  installer.Uninstall();
  ASSERT_EQ(host.Log.size(), 2u);
  EXPECT_EQ(host.Log[0].Text, L"Deleting File: KorButtonsD7R.bpl...");
  EXPECT_EQ(host.Log[1].Text.rfind(L"Could not delete File: KorButtonsD7R.bpl (", 0), 0u) << test::Ansi(host.Log[1].Text);
  EXPECT_TRUE(vcl::FileExists(bplDir + L"KorButtonsD7R.bpl"));
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

TEST_F(Uninstall, WithoutATargetIdeNothingIsTouched) {
  Touch(L"KorCoreD7R.bpl");
  host.Compiler.reset();
  try {
    installer.Uninstall();
    FAIL() << "no error";
  } catch (const ENoTargetIde& error) {
    EXPECT_EQ(error.Message(), kNoIdeForUninstallText);
  }
  EXPECT_TRUE(vcl::FileExists(bplDir + L"KorCoreD7R.bpl"));
  EXPECT_TRUE(host.Log.empty());
}

// Keys the user may read but not change: what cannot be removed is reported as still there.
TEST_F(Uninstall, EntriesThatCannotBeRemovedAreReportedAsStillThere) {
  registry.SetString(kLibraryKey, L"Search Path", L"X;C:\\Lib\\Kit\\Source");
  registry.SetString(kKnownKey, bplDir + L"KorButtonsD7Dsgn.bpl", L"Korrin Buttons");
  const test::TDeniedRegistryKey lockedLibrary(registry.Root(), kLibraryKey, KEY_READ);
  const test::TDeniedRegistryKey lockedKnown(registry.Root(), kKnownKey, KEY_READ);
  installer.Uninstall();
  ASSERT_EQ(host.LogTexts().size(), 2u);
  EXPECT_EQ(host.LogTexts()[0], L"Could not delete 'Search Path' Registry Entry (Echec \u00e0 la d\u00e9finition des "
                                L"donn\u00e9es pour 'Search Path')");
  EXPECT_EQ(host.LogTexts()[1].rfind(L"Could not delete 'Known Packages' Value Entry (KorButtonsD7Dsgn.bpl) (", 0), 0u)
      << test::Ansi(host.LogTexts()[1]);
  EXPECT_EQ(Read(kLibraryKey, L"Search Path"), L"X;C:\\Lib\\Kit\\Source");
  EXPECT_EQ(Read(kKnownKey, bplDir + L"KorButtonsD7Dsgn.bpl"), L"Korrin Buttons");
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

// A key that cannot be opened reads as empty: nothing is removed from it or reported.
TEST_F(Uninstall, KeysThatCannotBeOpenedAreLeftAlone) {
  registry.SetString(kLibraryKey, L"Search Path", L"X;C:\\Lib\\Kit\\Source");
  const test::TDeniedRegistryKey denied(registry.Root(), kLibraryKey);
  installer.Uninstall();
  EXPECT_TRUE(host.Log.empty());
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

}  // namespace
