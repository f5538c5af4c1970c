// Detection of the installed IDEs from a scratch copy of the user's registry settings.

#include "DelphiCompilersUtils.h"
#include "TestSupport.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kD6[] = L"SOFTWARE\\Borland\\Delphi\\6.0";
constexpr wchar_t kD7[] = L"SOFTWARE\\Borland\\Delphi\\7.0";
constexpr wchar_t kD2005[] = L"SOFTWARE\\Borland\\BDS\\3.0";
constexpr wchar_t kD2006[] = L"SOFTWARE\\Borland\\BDS\\4.0";

class Detection : public testing::Test {
protected:
  // Detection over the scratch registry, with the documents folder of the test.
  TDelphiCompilers Detect() const {
    TDetectionSources sources;
    sources.Root = registry.Root();
    sources.DocumentsFolder = [this] { return documentsFolder; };
    return TDelphiCompilers(sources);
  }

  test::TScratchRegistryKey registry;
  test::TTempFolder documents{L"Documents"};
  std::wstring documentsFolder = documents.Path().substr(0, documents.Path().size() - 1);
};

TEST_F(Detection, NoBorlandKeyFindsNothing) {
  EXPECT_EQ(Detect().Count(), 0);
}

TEST_F(Detection, Delphi7WithTrailingBackslashInRootDir) {
  registry.SetString(kD7, L"RootDir", L"C:\\Program Files\\Borland\\Delphi7\\");
  const TDelphiCompilers compilers = Detect();
  ASSERT_EQ(compilers.Count(), 1);
  const TDelphiCompiler& ide = compilers.Items(0);
  EXPECT_EQ(ide.Name, L"Delphi 7");
  EXPECT_EQ(ide.Version, 70);
  EXPECT_EQ(ide.RootDir, L"C:\\Program Files\\Borland\\Delphi7");
  EXPECT_EQ(ide.CompilerPath, L"C:\\Program Files\\Borland\\Delphi7\\Bin\\DCC32.EXE");
  EXPECT_EQ(ide.BplDir, L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\");
  EXPECT_EQ(ide.LibraryKey, L"SOFTWARE\\Borland\\Delphi\\7.0\\Library");
  EXPECT_EQ(ide.SearchPathValueName, L"Search Path");
  EXPECT_EQ(ide.BrowsingPathValueName, L"Browsing Path");
  EXPECT_EQ(ide.SearchPath, L"");
  EXPECT_EQ(ide.BrowsingPath, L"");
}

TEST_F(Detection, AllFourInFixedOrderNewestFirst) {
  registry.SetString(kD6, L"RootDir", L"C:\\D6");
  registry.SetString(kD2005, L"RootDir", L"C:\\BDS3");
  registry.SetString(kD7, L"RootDir", L"C:\\D7");
  registry.SetString(kD2006, L"RootDir", L"C:\\BDS4");
  const TDelphiCompilers compilers = Detect();
  ASSERT_EQ(compilers.Count(), 4);
  const std::pair<std::wstring, int> expected[] = {
      {L"Delphi 2006", 100}, {L"Delphi 2005", 90}, {L"Delphi 7", 70}, {L"Delphi 6", 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(compilers.Items(i).Name, expected[i].first);
    EXPECT_EQ(compilers.Items(i).Version, expected[i].second);
  }
  EXPECT_THROW(compilers.Items(4), vcl::EListError);
  EXPECT_THROW(compilers.Items(-1), vcl::EListError);
}

TEST_F(Detection, RootDirThatIsNoStringMeansNotInstalled) {
  registry.SetDword(kD7, L"RootDir", 1);
  registry.SetString(kD6, L"Other", L"C:\\D6");
  EXPECT_EQ(Detect().Count(), 0);
}

TEST_F(Detection, BdsProjectsFolderIsTakenAsStored) {
  registry.SetString(kD2006, L"RootDir", L"C:\\BDS\\4.0\\");
  registry.SetString(std::wstring(kD2006) + L"\\Globals", L"DefaultProjectsDirectory", L"D:\\Work\\Projects\\");
  const TDelphiCompilers compilers = Detect();
  ASSERT_EQ(compilers.Count(), 1);
  EXPECT_EQ(compilers.Items(0).BplDir, L"D:\\Work\\Projects\\\\Bpl\\");
  EXPECT_EQ(compilers.Items(0).CompilerPath, L"C:\\BDS\\4.0\\Bin\\DCC32.EXE");
}

TEST_F(Detection, BdsProjectsFolderFallsBackToTheDocumentsFolder) {
  registry.SetString(kD2006, L"RootDir", L"C:\\BDS\\4.0");
  registry.SetString(kD2005, L"RootDir", L"C:\\BDS\\3.0");
  registry.SetDword(std::wstring(kD2005) + L"\\Globals", L"DefaultProjectsDirectory", 3);

  EXPECT_EQ(Detect().Items(0).BplDir, L"\\Bpl\\") << "no candidate folder exists";

  documents.Make(L"Projets Borland Studio");
  EXPECT_EQ(Detect().Items(0).BplDir, documents.Path() + L"Projets Borland Studio\\Bpl\\");

  documents.Make(L"Borland Studio-Projekte");
  EXPECT_EQ(Detect().Items(0).BplDir, documents.Path() + L"Borland Studio-Projekte\\Bpl\\");

  documents.Make(L"Borland Studio Projects");
  const TDelphiCompilers compilers = Detect();
  EXPECT_EQ(compilers.Items(0).BplDir, documents.Path() + L"Borland Studio Projects\\Bpl\\");
  EXPECT_EQ(compilers.Items(1).BplDir, documents.Path() + L"Borland Studio Projects\\Bpl\\")
      << "a value of another type counts as missing";
}

TEST_F(Detection, RootMacroIsExpandedInTheLibraryPaths) {
  struct TCase {
    const wchar_t* Key;
    const wchar_t* Stored;
    const wchar_t* Expected;
  };
  const TCase cases[] = {
      {kD6, L"$(Delphi)\\Lib;$(BDS)\\Lib", L"C:\\D6\\Lib;$(BDS)\\Lib"},
      {kD7, L"$(DELPHI)\\Lib;$(delphi)\\Bin", L"C:\\D7\\Lib;C:\\D7\\Bin"},
      {kD2005, L"$(BDS)\\lib;$(DELPHI)\\Lib;$(bds)\\Imports", L"C:\\BDS3\\lib;$(DELPHI)\\Lib;C:\\BDS3\\Imports"},
      {kD2006, L"$(BDSCOMMONDIR)\\Dcp;$(BDS)", L"$(BDSCOMMONDIR)\\Dcp;C:\\BDS4"},
  };
  registry.SetString(kD7, L"RootDir", L"C:\\D7\\");
  registry.SetString(kD6, L"RootDir", L"C:\\D6");
  registry.SetString(kD2005, L"RootDir", L"C:\\BDS3");
  registry.SetString(kD2006, L"RootDir", L"C:\\BDS4");
  for (const TCase& c : cases) {
    registry.SetString(std::wstring(c.Key) + L"\\Library", L"Search Path", c.Stored);
    registry.SetString(std::wstring(c.Key) + L"\\Library", L"Browsing Path", std::wstring(c.Stored) + L";X");
  }
  const TDelphiCompilers compilers = Detect();
  ASSERT_EQ(compilers.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TCase& c = cases[3 - i];  // the list runs newest first, the table oldest first
    EXPECT_EQ(compilers.Items(i).SearchPath, c.Expected) << vcl::WideToAnsi(compilers.Items(i).Name);
    EXPECT_EQ(compilers.Items(i).BrowsingPath, std::wstring(c.Expected) + L";X");
  }
}

TEST_F(Detection, UnreadableLibraryPathStaysEmpty) {
  registry.SetString(kD7, L"RootDir", L"C:\\D7");
  registry.SetDword(std::wstring(kD7) + L"\\Library", L"Search Path", 5);
  registry.SetString(std::wstring(kD7) + L"\\Library", L"Browsing Path", L"$(DELPHI)\\Source");
  const TDelphiCompilers compilers = Detect();
  EXPECT_EQ(compilers.Items(0).SearchPath, L"");
  EXPECT_EQ(compilers.Items(0).BrowsingPath, L"C:\\D7\\Source");
}

}  // namespace
