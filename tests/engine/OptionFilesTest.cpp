// The option files written next to the package projects, compared byte for byte with the files
// the IDE and its compiler expect.

#include "ProjectOptionFiles.h"
#include "TestSupport.h"
#include "TextFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// A library folder whose name has a blank and an accent, with the four IDE folders, and a
// package output folder outside it.
class OptionFiles : public testing::Test {
protected:
  OptionFiles() {
    library = scratch.Make(L"Biblioth\u00e8que KVCL");
    for (const wchar_t* tag : {L"D6", L"D7", L"D2005", L"D2006"}) scratch.Make(std::wstring(L"Biblioth\u00e8que KVCL\\Packages\\") + tag);
    bplDir = scratch.Make(L"Bpl");
  }

  TPackageBuild Build(int version, std::vector<std::wstring> packages) const {
    TPackageBuild build;
    build.LibraryDir = library;
    build.Compiler.Version = version;
    build.Compiler.RootDir = L"C:\\IDE";
    build.Compiler.BplDir = bplDir;
    build.Tags = *IdeTagsForVersion(version);
    build.Packages = std::move(packages);
    return build;
  }

  // The library folder as the ANSI bytes the files must hold; the accent is byte E8.
  std::string LibraryBytes() const { return test::Ansi(scratch.Path()) + "Biblioth\xE8que KVCL\\"; }
  std::string BplBytes() const { return test::Ansi(bplDir.substr(0, bplDir.size() - 1)); }

  test::TTempFolder scratch;
  std::wstring library;
  std::wstring bplDir;
};

TEST_F(OptionFiles, DofAndCfgForDelphi7InPackageOrder) {
  const TPackageBuild build = Build(70, {L"KorCore", L"KorButtons"});
  const std::wstring folder = library + L"Packages\\D7\\";
  EXPECT_EQ(WriteDofFiles(build), (std::vector<std::wstring>{folder + L"KorCoreD7R.dof", folder + L"KorButtonsD7R.dof",
                                                              folder + L"KorButtonsD7Dsgn.dof"}));
  EXPECT_EQ(WriteCfgFiles(build), (std::vector<std::wstring>{folder + L"KorCoreD7R.cfg", folder + L"KorButtonsD7R.cfg",
                                                              folder + L"KorButtonsD7Dsgn.cfg"}));
  EXPECT_FALSE(vcl::FileExists(folder + L"KorCoreD7Dsgn.dof"));
  EXPECT_FALSE(vcl::FileExists(folder + L"KorCoreD7Dsgn.cfg"));

  const std::string cfg = test::Golden("D7.cfg", {{"LIBRARY", LibraryBytes()}, {"BPL", BplBytes()}});
  for (const wchar_t* name : {L"KorCoreD7R", L"KorButtonsD7R", L"KorButtonsD7Dsgn"}) {
    EXPECT_EQ(test::ReadBytes(folder + name + L".dof"), test::Golden("D7.dof"));
    EXPECT_EQ(test::ReadBytes(folder + name + L".cfg"), cfg);
  }
}

TEST_F(OptionFiles, DofForDelphi6HasNoCompilerSection) {
  WriteDofFiles(Build(60, {L"KorCore"}));
  EXPECT_EQ(test::ReadBytes(library + L"Packages\\D6\\KorCoreD6R.dof"), test::Golden("D6.dof"));
}

TEST_F(OptionFiles, CfgForBdsEndsWithTheUnsafeWarningsOff) {
  const struct {
    int Version;
    const wchar_t* File;
    const char* Folder;
  } cases[] = {
      {90, L"Packages\\D2005\\KorCoreD9R.cfg", "D2005"},
      {100, L"Packages\\D2006\\KorCoreD10R.cfg", "D2006"},
  };
  for (const auto& c : cases) {
    WriteCfgFiles(Build(c.Version, {L"KorCore"}));
    EXPECT_EQ(test::ReadBytes(library + c.File),
              test::Golden("bds.cfg", {{"LIBRARY", LibraryBytes()}, {"BPL", BplBytes()}, {"FOLDER", c.Folder}}))
        << "version " << c.Version;
  }
}

TEST_F(OptionFiles, BdsprojCarriesProjectDescriptionAndFreshGuid) {
  const std::wstring folder = library + L"Packages\\D2005\\";
  test::WriteBytes(folder + L"KorButtonsD9Dsgn.dpk",
                   "package KorButtonsD9Dsgn;\r\n  {$DESCRIPTION 'KVCL R\xE9glages d''usine'}\r\nend.\r\n");
  const std::vector<std::wstring> written = WriteBdsprojFiles(Build(90, {L"KorCore", L"KorButtons"}));
  ASSERT_EQ(written, (std::vector<std::wstring>{folder + L"KorCoreD9R.bdsproj", folder + L"KorButtonsD9R.bdsproj",
                                                 folder + L"KorButtonsD9Dsgn.bdsproj"}));

  const std::regex guidLine(
      "      <Option Name=\"GUID\" Type=\"String\">(\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\})</Option>");
  std::set<std::string> guids;
  const std::pair<const char*, std::string> expected[] = {
      {"KorCoreD9R.dpk", "KVCL xxxx Components Runtime Package"},
      {"KorButtonsD9R.dpk", "KVCL xxxx Components Runtime Package"},
      {"KorButtonsD9Dsgn.dpk", "KVCL R\xE9glages d'usine"},
  };
  for (size_t i = 0; i < written.size(); ++i) {
    const std::string text = test::ReadBytes(written[i]);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, guidLine)) << "no GUID line in file " << i;
    guids.insert(match[1]);
    EXPECT_EQ(text, test::Golden("project.bdsproj", {{"GUID", match[1]},
                                                     {"MAINSOURCE", expected[i].first},
                                                     {"DESCRIPTION", expected[i].second}}));
  }
  EXPECT_EQ(guids.size(), 3u) << "every file gets a GUID of its own";
}

TEST_F(OptionFiles, ExistingFileIsReplacedWhole) {
  const std::wstring path = library + L"Packages\\D7\\KorCoreD7R.dof";
  test::WriteBytes(path, std::string(5000, 'x'));
  WriteDofFiles(Build(70, {L"KorCore"}));
  EXPECT_EQ(test::ReadBytes(path), test::Golden("D7.dof"));
}

TEST_F(OptionFiles, FileThatCannotBeCreatedNamesFileAndReasonAndKeepsEarlierFiles) {
  const std::wstring folder = library + L"Packages\\D7\\";
  // A folder where the design file should go makes its creation fail.
  scratch.Make(L"Biblioth\u00e8que KVCL\\Packages\\D7\\KorButtonsD7Dsgn.cfg");
  try {
    WriteCfgFiles(Build(70, {L"KorCore", L"KorButtons", L"KorForms"}));
    FAIL() << "no error for a file that cannot be created";
  } catch (const vcl::EFCreateError& error) {
    const std::wstring expectedStart = L"Impossible de cr\u00e9er le fichier \"" + folder + L"KorButtonsD7Dsgn.cfg\". ";
    EXPECT_EQ(error.Message().substr(0, expectedStart.size()), expectedStart) << test::Ansi(error.Message());
    EXPECT_GT(error.Message().size(), expectedStart.size()) << "the system's reason follows";
  }
  EXPECT_TRUE(vcl::FileExists(folder + L"KorCoreD7R.cfg"));
  EXPECT_TRUE(vcl::FileExists(folder + L"KorButtonsD7R.cfg"));
  EXPECT_FALSE(vcl::FileExists(folder + L"KorFormsD7R.cfg"));
}

// A full disk: the write fails half-way. The platform's write error names the file; an older file
// stays whole, a new one is not made, and nothing half-written is left beside them.
TEST_F(OptionFiles, AWriteThatFailsHalfWayLeavesNoHalfWrittenFile) {
  const std::wstring folder = library + L"Packages\\D7\\";
  const std::wstring older = folder + L"KorCoreD7R.cfg";
  for (const bool withOlderFile : {true, false}) {
    SCOPED_TRACE(withOlderFile ? "an older file" : "no file yet");
    ::DeleteFileW(older.c_str());
    if (withOlderFile) test::WriteBytes(older, "an older file\r\n");
    SetFileWriteFunction([](HANDLE file, const void* data, DWORD size, DWORD* written) -> BOOL {
      ::WriteFile(file, data, size / 2, written, nullptr);
      ::SetLastError(ERROR_DISK_FULL);
      return FALSE;
    });
    try {
      WriteCfgFiles(Build(70, {L"KorCore"}));
      ADD_FAILURE() << "no error for a write that failed";
    } catch (const vcl::EWriteError& error) {
      EXPECT_NE(error.Message().find(L"\"" + older + L"\""), std::wstring::npos) << test::Ansi(error.Message());
    }
    SetFileWriteFunction(nullptr);
    if (withOlderFile) EXPECT_EQ(test::ReadBytes(older), "an older file\r\n");
    else EXPECT_FALSE(vcl::FileExists(older));
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((folder + L"*.kvcl-new").c_str(), &entry);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a half-written file was left";
    if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
  }
  // On a disk with room again, the file is written whole.
  WriteCfgFiles(Build(70, {L"KorCore"}));
  EXPECT_EQ(test::ReadBytes(older).rfind("-$A8\r\n", 0), 0u);
}

TEST_F(OptionFiles, MissingPackagesFolderIsAFileCreationError) {
  TPackageBuild build = Build(70, {L"KorCore"});
  build.LibraryDir = scratch.Path() + L"Elsewhere\\";
  EXPECT_THROW(WriteDofFiles(build), vcl::EFCreateError);
}

}  // namespace
