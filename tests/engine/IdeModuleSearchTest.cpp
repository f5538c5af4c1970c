// Where the IDE's loader looks for the modules a package needs: the IDE's PATH made from its own
// setting or the system's, the folders of a PATH, and a file's VirtualStore copy.

#include "IdeModuleSearch.h"
#include "TestSupport.h"
#include "VirtualStore.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>

namespace {

TEST(IdePath, TheIdesOwnSettingElseTheMachinesThenTheUsers) {
  ::SetEnvironmentVariableW(L"KVCL_TEST_TOOLS", L"C:\\Tools");
  struct TCase {
    const char* What;
    std::optional<std::wstring> IdeOverride;
    std::wstring Machine;
    bool MachineExpands;
    std::wstring User;
    bool UserExpands;
    std::vector<std::wstring> Folders;
  };
  const TCase cases[] = {
      {"the machine's, then the user's", std::nullopt, L"C:\\Windows;C:\\Bpl", false, L"D:\\Mine", false,
       {L"C:\\Windows", L"C:\\Bpl", L"D:\\Mine"}},
      {"%NAME% in expandable values only", std::nullopt, L"%KVCL_TEST_TOOLS%\\Bin", true, L"%KVCL_TEST_TOOLS%", false,
       {L"C:\\Tools\\Bin", L"%KVCL_TEST_TOOLS%"}},
      {"the IDE's setting replaces both", L"C:\\Only", L"C:\\Windows", false, L"D:\\Mine", false, {L"C:\\Only"}},
      {"an empty setting is a setting", L"", L"C:\\Windows", false, L"", false, {}},
      {"the root macro, $(PATH) and a variable", L"$(DELPHI)\\Projects\\Bpl;$(Path);$(KVCL_TEST_TOOLS)\\x;$(NONE)",
       L"C:\\Windows", false, L"D:\\Mine", false,
       {L"C:\\Delphi7\\Projects\\Bpl", L"C:\\Windows", L"D:\\Mine", L"C:\\Tools\\x", L"$(NONE)"}},
      {"empty entries, blanks, quotes and trailing backslashes", std::nullopt,
       L";;C:\\A\\; \"C:\\Program Files\\B\" ;C:\\;\"\";C:\\C\\\\", false, L"", false,
       {L"C:\\A", L"C:\\Program Files\\B", L"C:\\", L"C:\\C"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TIdePathSources sources;
    sources.IdeOverride = c.IdeOverride;
    sources.MachinePath = c.Machine;
    sources.MachinePathExpands = c.MachineExpands;
    sources.UserPath = c.User;
    sources.UserPathExpands = c.UserExpands;
    sources.RootDir = L"C:\\Delphi7";
    sources.RootMacro = L"$(DELPHI)";
    EXPECT_EQ(SplitFolderList(IdePath(sources)), c.Folders);
  }
  ::SetEnvironmentVariableW(L"KVCL_TEST_TOOLS", nullptr);
}

// A folder whose backslashes all go is no folder; only a drive's root keeps its backslash, which
// without it would name the drive's current folder.
TEST(SplitFolderList, TrailingBackslashesGoButFromADrivesRoot) {
  struct TCase {
    std::wstring List;
    std::vector<std::wstring> Folders;
  };
  const TCase cases[] = {
      {L"ab\\", {L"ab"}},
      {L"x\\\\;C:\\\\;d:\\", {L"x", L"C:\\", L"d:\\"}},
      {L"\\;\\\\;\\\\\\", {}},
      {L"\\\\server\\share\\", {L"\\\\server\\share"}},
      // What the fuzzer met: a line break and a backslash between two semicolons.
      {L";;C:\\A\\; \"C:\\Program Files\\B\" ;\r\n\\;\"\";C:\\C\\\\",
       {L"C:\\A", L"C:\\Program Files\\B", L"C:\\C"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.List));
    EXPECT_EQ(SplitFolderList(c.List), c.Folders);
  }
}

// The sources are read from the IDE's keys, the user's and the machine's; a folder that does not
// exist is searched like any other and holds nothing.
TEST(IdePath, ReadFromTheRegistryAndSearchedInTheLoadersOrder) {
  test::TScratchRegistryKey user;
  test::TScratchRegistryKey machine;
  test::TTempFolder folders;
  const std::wstring root = folders.Make(L"Delphi7");
  const std::wstring bin = folders.Make(L"Delphi7\\Bin");
  const std::wstring bpl = folders.Make(L"Bpl");
  const std::wstring system = folders.Make(L"SysWOW64");
  test::WriteBytes(bin + L"designide70.bpl", "x");
  test::WriteBytes(system + L"designide70.bpl", "x");
  test::WriteBytes(bpl + L"KorCoreD7R.bpl", "x");
  machine.SetString(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path", folders.Path() + L"Missing");
  user.SetString(L"Environment", L"Path", bpl);

  TDelphiCompiler ide;
  ide.Version = 70;
  ide.RootDir = root.substr(0, root.size() - 1);
  ide.RegistryRoot = user.Root();
  TLoadEnvironment environment;
  environment.System32 = system;
  environment.MachineRoot = machine.Root();

  const TModuleSearch search = IdeModuleSearch(ide, environment);
  EXPECT_EQ(search.Folders(), (std::vector<std::wstring>{bin.substr(0, bin.size() - 1), system.substr(0, system.size() - 1),
                                                         folders.Path() + L"Missing", bpl.substr(0, bpl.size() - 1)}));
  EXPECT_EQ(search.Find(L"DESIGNIDE70.BPL"), bin + L"DESIGNIDE70.BPL") << "the IDE's Bin folder comes first";
  EXPECT_EQ(search.Find(L"KorCoreD7R.bpl"), bpl + L"KorCoreD7R.bpl");
  EXPECT_EQ(search.Find(L"Other.bpl"), L"");
  EXPECT_EQ(search.Find(L"..\\Bpl\\KorCoreD7R.bpl"), L"") << "a name with a folder is searched nowhere";
  EXPECT_TRUE(search.Searches(bpl));

  // The IDE's own setting wins over both.
  user.SetString(L"Software\\Borland\\Delphi\\7.0\\Environment Variables", L"PATH", L"$(DELPHI)\\Lib");
  EXPECT_FALSE(IdeModuleSearch(ide, environment).Searches(bpl));
  EXPECT_TRUE(IdeModuleSearch(ide, environment).Searches(root + L"Lib\\"));
}

TEST(IsSystemModule, TheSystemsOwnModulesInAnyCase) {
  for (const wchar_t* name : {L"kernel32.dll", L"USER32.DLL", L"msvcrt.dll", L"Winspool.drv", L"api-ms-win-core-file-l1-1-0.dll"})
    EXPECT_TRUE(IsSystemModule(name)) << test::Ansi(name);
  for (const wchar_t* name : {L"rtl70.bpl", L"KorCoreD7R.bpl", L"kernel32.bpl", L""})
    EXPECT_FALSE(IsSystemModule(name)) << test::Ansi(name);
}

TEST(VirtualStore, RedirectsOnlyWhatLiesInAProtectedFolder) {
  const TVirtualStore store(L"C:\\Users\\Me\\AppData\\Local\\VirtualStore\\",
                            {L"C:\\Program Files (x86)\\", L"C:\\Program Files", L"C:\\Windows"});
  struct TCase {
    const wchar_t* Path;
    const wchar_t* Copy;  // empty: not redirected
  };
  const TCase cases[] = {
      {L"C:\\Program Files (x86)\\Borland\\Delphi7\\Projects\\Bpl\\X.bpl",
       L"C:\\Users\\Me\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Borland\\Delphi7\\Projects\\Bpl\\X.bpl"},
      {L"c:\\PROGRAM FILES\\Borland\\X.bpl", L"C:\\Users\\Me\\AppData\\Local\\VirtualStore\\PROGRAM FILES\\Borland\\X.bpl"},
      {L"C:\\Windows\\System32\\X.bpl", L"C:\\Users\\Me\\AppData\\Local\\VirtualStore\\Windows\\System32\\X.bpl"},
      {L"C:\\Program Files2\\X.bpl", L""},
      {L"C:\\Users\\Me\\Documents\\Bpl\\X.bpl", L""},
      {L"D:\\Program Files\\X.bpl", L""},
      {L"\\\\server\\Program Files\\X.bpl", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Path));
    EXPECT_EQ(store.CopyOf(c.Path), c.Copy);
    const std::vector<std::wstring> places = store.PlacesToLook(c.Path);
    // As a redirected program sees it: the copy first, the real place last.
    const std::vector<std::wstring> expected =
        std::wstring(c.Copy).empty() ? std::vector<std::wstring>{c.Path} : std::vector<std::wstring>{c.Copy, c.Path};
    EXPECT_EQ(places, expected);
  }
  EXPECT_EQ(TVirtualStore().CopyOf(L"C:\\Program Files\\X.bpl"), L"");
}

TEST(VirtualStore, TheCopyWhereverItExistsElseTheRealFile) {
  test::TTempFolder folder;
  const std::wstring programs = folder.Make(L"Program Files");
  const TVirtualStore store(folder.Path() + L"VirtualStore", {programs});
  const std::wstring real = programs + L"X.bpl";
  const std::wstring copy = store.CopyOf(real);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(store.Locate(real), L"");
  test::WriteBytes(real, "real");
  EXPECT_EQ(store.Locate(real), real);
  ASSERT_TRUE(::SHCreateDirectoryExW(nullptr, vcl::ExtractFilePath(copy).c_str(), nullptr) == ERROR_SUCCESS);
  test::WriteBytes(copy, "copy");
  EXPECT_EQ(store.Locate(real), copy);
  ::DeleteFileW(real.c_str());
  EXPECT_EQ(store.Locate(real), copy);
}

}  // namespace
