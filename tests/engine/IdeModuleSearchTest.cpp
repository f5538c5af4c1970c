// Where the IDE's loader looks for the modules a package needs: the IDE's PATH made from its own
// setting or the system's, the folders of a PATH as the 32-bit IDE sees them, the system's own
// modules, and a file's VirtualStore copy.

#include "IdeModuleSearch.h"
#include "InstallerUtils.h"
#include "PackageDependencies.h"
#include "PackageModule.h"
#include "TestSupport.h"
#include "VirtualStore.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

// A Delphi 7 in `root` whose settings are kept under `registryRoot`.
TDelphiCompiler Delphi7(const std::wstring& root, HKEY registryRoot) {
  TDelphiCompiler ide;
  ide.Version = 70;
  ide.RootDir = root;
  ide.RegistryRoot = registryRoot;
  return ide;
}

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

// The IDE, a 32-bit program started by the shell, a 64-bit one on 64-bit Windows, has its PATH
// from the shell, which expanded %ProgramFiles% and %CommonProgramFiles% to its own folders; but
// the IDE itself expands $(ProgramFiles) in its own setting to the 32-bit one. A 32-bit installer
// has the 32-bit values under those names and the shell's under the W6432 ones; a 64-bit installer
// has the shell's, and the 32-bit ones under the (x86) names. On 32-bit Windows only the plain
// names are set. Stand-in values here, so that which name was read shows.
TEST(IdePath, ProgramFilesAsTheShellAndTheIdeHaveThem) {
  struct TCase {
    const char* What;
    bool SixtyFourBitWindows;
    std::vector<std::wstring> Folders;
  };
  const TCase cases[] = {
      {"64-bit Windows", true, {L"C:\\Shell64\\A", L"C:\\ShellCommon64\\B", L"AMD64", L"C:\\Ide86\\C", L"C:\\IdeCommon86\\D"}},
      {"32-bit Windows", false, {L"C:\\Own\\A", L"C:\\OwnCommon\\B", L"x86", L"C:\\Own\\C", L"C:\\OwnCommon\\D"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const test::TScopedEnvironment own(L"ProgramFiles", L"C:\\Own");
    const test::TScopedEnvironment ownCommon(L"CommonProgramFiles", L"C:\\OwnCommon");
    const test::TScopedEnvironment ownProcessor(L"PROCESSOR_ARCHITECTURE", L"x86");
    std::vector<std::unique_ptr<test::TScopedEnvironment>> others;
    for (const auto& [name, value] : {std::pair(L"ProgramW6432", L"C:\\Shell64"), std::pair(L"CommonProgramW6432", L"C:\\ShellCommon64"),
                                      std::pair(L"PROCESSOR_ARCHITEW6432", L"AMD64"), std::pair(L"ProgramFiles(x86)", L"C:\\Ide86"),
                                      std::pair(L"CommonProgramFiles(x86)", L"C:\\IdeCommon86")}) {
      others.push_back(std::make_unique<test::TScopedEnvironment>(name, value));
      if (!c.SixtyFourBitWindows) ::SetEnvironmentVariableW(name, nullptr);
    }
    TIdePathSources sources;
    sources.MachinePath = L"%ProgramFiles%\\A;%COMMONPROGRAMFILES%\\B;%Processor_Architecture%";
    sources.MachinePathExpands = true;
    sources.IdeOverride = L"$(PATH);$(ProgramFiles)\\C;$(commonprogramfiles)\\D";
    EXPECT_EQ(SplitFolderList(IdePath(sources)), c.Folders);
  }
}

// Other than for those names, %NAME% is expanded as the system expands it: a name that is no
// variable, a lone or a doubled percent sign, an empty variable.
TEST(IdePath, ExpandsAsTheSystemExpands) {
  const test::TScopedEnvironment tools(L"KVCL_TEST_TOOLS", L"C:\\Tools");
  const test::TScopedEnvironment empty(L"KVCL_TEST_EMPTY", L"");
  for (const std::wstring path : {L"%KVCL_TEST_TOOLS%\\Bin;%KVCL_TEST_NONE%\\x", L"%KVCL_TEST_NONE%KVCL_TEST_TOOLS%",
                                  L"%KVCL_TEST_TOOLS%%KVCL_TEST_TOOLS%;100%", L"%%;%;%%KVCL_TEST_TOOLS%%",
                                  L"a%KVCL_TEST_EMPTY%b;%KVCL_TEST_TOOLS", L"%kvcl_test_tools%;%Path %"}) {
    SCOPED_TRACE(test::Ansi(path));
    wchar_t expanded[4096] = {};
    ASSERT_NE(::ExpandEnvironmentStringsW(path.c_str(), expanded, 4096), 0u);
    TIdePathSources sources;
    sources.MachinePath = path;
    sources.MachinePathExpands = true;
    EXPECT_EQ(IdePath(sources), expanded);
  }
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

  const TDelphiCompiler ide = Delphi7(root.substr(0, root.size() - 1), user.Root());
  const std::wstring system16 = folders.Make(L"System");
  const std::wstring windows = folders.Make(L"Windows");
  test::WriteBytes(system16 + L"Only16.dll", "x");
  test::WriteBytes(windows + L"OnlyWindows.dll", "x");
  test::WriteBytes(windows + L"KorCoreD7R.bpl", "x");
  TLoadEnvironment environment;
  environment.System32 = system;
  environment.System16 = system16;
  environment.Windows = windows;
  environment.MachineRoot = machine.Root();

  const TModuleSearch search = IdeModuleSearch(ide, environment);
  const auto folder = [](const std::wstring& withBackslash) { return withBackslash.substr(0, withBackslash.size() - 1); };
  EXPECT_EQ(search.Folders(), (std::vector<std::wstring>{folder(bin), folder(system), folder(system16), folder(windows),
                                                         folders.Path() + L"Missing", folder(bpl)}));
  EXPECT_EQ(search.Find(L"DESIGNIDE70.BPL"), bin + L"DESIGNIDE70.BPL") << "the IDE's Bin folder comes first";
  EXPECT_EQ(search.Find(L"Only16.dll"), system16 + L"Only16.dll");
  EXPECT_EQ(search.Find(L"OnlyWindows.dll"), windows + L"OnlyWindows.dll");
  EXPECT_EQ(search.Find(L"KorCoreD7R.bpl"), windows + L"KorCoreD7R.bpl") << "the Windows folder before the PATH";
  ::DeleteFileW((windows + L"KorCoreD7R.bpl").c_str());
  EXPECT_EQ(search.Find(L"KorCoreD7R.bpl"), bpl + L"KorCoreD7R.bpl");
  EXPECT_EQ(search.Find(L"Other.bpl"), L"");
  EXPECT_EQ(search.Find(L"..\\Bpl\\KorCoreD7R.bpl"), L"") << "a name with a folder is searched nowhere";
  EXPECT_TRUE(search.Searches(bpl));

  // The IDE's own setting wins over both.
  user.SetString(L"Software\\Borland\\Delphi\\7.0\\Environment Variables", L"PATH", L"$(DELPHI)\\Lib");
  EXPECT_FALSE(IdeModuleSearch(ide, environment).Searches(bpl));
  EXPECT_TRUE(IdeModuleSearch(ide, environment).Searches(root + L"Lib\\"));
}

// On 64-bit Windows the 32-bit IDE's accesses to the system folder and what lies under it go to the
// 32-bit system folder, but for the subfolders Windows leaves alone; "Sysnative" is the native
// folder as a 32-bit program names it. A 64-bit installer is shown the folders as they are and
// redirects as the IDE is redirected; a 32-bit one is redirected by the system itself (not in these
// stand-in folders), and names what it finds there as the user finds it, in the 32-bit folder. On
// 32-bit Windows nothing is redirected.
TEST(IdeModuleSearch, TheSystemFolderAsThe32BitIdeSeesIt) {
  test::TScratchRegistryKey user;
  test::TScratchRegistryKey machine;
  test::TTempFolder scratch;
  const std::wstring windows = scratch.Make(L"Windows");
  const std::wstring native = scratch.Make(L"Windows\\System32");
  const std::wstring wow64 = scratch.Make(L"Windows\\SysWOW64");
  for (const std::wstring& system : {native, wow64})
    for (const wchar_t* sub : {L"Tools", L"drivers\\etc", L"Catroot2", L"catroot2x"})
      test::WriteBytes(scratch.Make(system.substr(scratch.Path().size()) + sub) + L"foo.dll", "x");
  const std::wstring nativeFolder = native.substr(0, native.size() - 1);
  std::wstring upperNative = nativeFolder;
  ::CharUpperBuffW(upperNative.data(), static_cast<DWORD>(upperNative.size()));
  struct TCase {
    std::wstring PathEntry;
    bool InstallerIs64Bit;
    std::wstring Found;
  };
  const TCase cases[] = {
      {native + L"Tools", true, wow64 + L"Tools\\foo.dll"},
      {native + L"Tools", false, wow64 + L"Tools\\foo.dll"},
      {native + L"drivers\\etc", false, native + L"drivers\\etc\\foo.dll"},
      {upperNative + L"/Tools", true, wow64 + L"Tools\\foo.dll"},
      {native + L"drivers\\etc", true, native + L"drivers\\etc\\foo.dll"},
      {native + L"Catroot2", true, native + L"Catroot2\\foo.dll"},
      {native + L"catroot2x", true, wow64 + L"catroot2x\\foo.dll"},
      {windows + L"Sysnative\\Tools", true, native + L"Tools\\foo.dll"},
      {windows + L"Sysnative\\Tools", false, L""},
  };
  const TDelphiCompiler ide = Delphi7(scratch.Path() + L"Delphi7", user.Root());
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.PathEntry) + (c.InstallerIs64Bit ? ", 64-bit installer" : ", 32-bit installer"));
    machine.SetString(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path", c.PathEntry);
    TLoadEnvironment environment;
    environment.System32 = wow64.substr(0, wow64.size() - 1);
    environment.NativeSystem32 = nativeFolder;
    environment.Windows = windows;
    environment.InstallerIs64Bit = c.InstallerIs64Bit;
    environment.MachineRoot = machine.Root();
    const TModuleSearch search = IdeModuleSearch(ide, environment);
    EXPECT_EQ(search.Find(L"foo.dll"), c.Found);
    EXPECT_TRUE(search.Searches(c.PathEntry)) << "the package folder's check sees the entry as the search does";
  }
  machine.SetString(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path", native + L"Tools");
  TLoadEnvironment thirtyTwoBitWindows;
  thirtyTwoBitWindows.System32 = thirtyTwoBitWindows.NativeSystem32 = nativeFolder;
  thirtyTwoBitWindows.Windows = windows;
  thirtyTwoBitWindows.InstallerIs64Bit = false;
  thirtyTwoBitWindows.MachineRoot = machine.Root();
  EXPECT_EQ(IdeModuleSearch(ide, thirtyTwoBitWindows).Find(L"foo.dll"), native + L"Tools\\foo.dll") << "on 32-bit Windows";
}

// The same on this machine's own folders, as OfThisMachine gives them to an installer of this
// build's bitness: a PATH folder under System32 is searched where the IDE finds it and named as the
// user finds it, in SysWOW64; one under Sysnative in the native folder, which a 64-bit installer
// names by its own name and a 32-bit one reaches through Sysnative alone.
TEST(IdeModuleSearch, ThisMachinesSystemFoldersAsThe32BitIdeSeesThem) {
  wchar_t folder[MAX_PATH] = {};
  if (::GetSystemWow64DirectoryW(folder, MAX_PATH) == 0) GTEST_SKIP() << "32-bit Windows: one system folder";
  const std::wstring wow64 = std::wstring(folder) + L"\\";
  ::GetSystemDirectoryW(folder, MAX_PATH);
  const std::wstring native = std::wstring(folder) + L"\\";
  ::GetWindowsDirectoryW(folder, MAX_PATH);
  const std::wstring sysnative = std::wstring(folder) + L"\\Sysnative\\";
  // The native folder as this program reaches it.
  const std::wstring nativeHere = test::kThisBuildIs64Bit ? native : sysnative;
  const test::TTempFolder scratch;
  const std::wstring sub = L"kvcl-test-" + std::to_wstring(::GetCurrentProcessId());
  for (const std::wstring& system : {wow64, nativeHere}) {
    ASSERT_TRUE(::CreateDirectoryW((system + sub).c_str(), nullptr)) << test::Ansi(system + sub);
    test::WriteBytes(system + sub + L"\\" + (system == wow64 ? L"wow64.dll" : L"native.dll"), "x");
  }
  test::TScratchRegistryKey user;
  test::TScratchRegistryKey machine;
  machine.SetString(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path",
                    native + sub + L";" + sysnative + sub);
  TLoadEnvironment environment = TLoadEnvironment::OfThisMachine();
  environment.MachineRoot = machine.Root();
  const TModuleSearch search = IdeModuleSearch(Delphi7(scratch.Path() + L"Delphi7", user.Root()), environment);
  EXPECT_TRUE(SamePathText(search.Find(L"wow64.dll"), wow64 + sub + L"\\wow64.dll")) << test::Ansi(search.Find(L"wow64.dll"));
  EXPECT_TRUE(SamePathText(search.Find(L"native.dll"), nativeHere + sub + L"\\native.dll")) << test::Ansi(search.Find(L"native.dll"));
  for (const std::wstring& system : {wow64, nativeHere}) {
    ::DeleteFileW((system + sub + L"\\" + (system == wow64 ? L"wow64.dll" : L"native.dll")).c_str());
    ::RemoveDirectoryW((system + sub).c_str());
  }
}

TEST(SystemModules, TheSystemsOwnModulesInAnyCase) {
  const TSystemModules modules;
  for (const wchar_t* name : {L"kernel32.dll", L"USER32.DLL", L"msvcrt.dll", L"Winspool.drv", L"api-ms-win-core-file-l1-1-0.dll"})
    EXPECT_TRUE(modules.Contains(name)) << test::Ansi(name);
  for (const wchar_t* name : {L"rtl70.bpl", L"KorCoreD7R.bpl", L"kernel32.bpl", L""})
    EXPECT_FALSE(modules.Contains(name)) << test::Ansi(name);
}

// A module the machine lists among its known DLLs is the system's: not looked for, never missing.
TEST(SystemModules, TheMachinesKnownDllsAreRead) {
  test::TScratchRegistryKey user;
  test::TScratchRegistryKey machine;
  test::TTempFolder folders;
  const std::wstring package = folders.Make(L"Bpl") + L"KorCoreD7Dsgn.bpl";
  test::WriteBytes(package, sim::PackageModuleImage({"KvclKnown.dll", "kernel32.dll"}));
  const TDelphiCompiler ide = Delphi7(folders.Path() + L"Delphi7", user.Root());
  TLoadEnvironment environment;
  environment.MachineRoot = machine.Root();

  const TPackageLoadReport unknown = CheckPackagesLoad({package}, IdeModuleSearch(ide, environment));
  ASSERT_EQ(unknown.Missing.size(), 1u);
  EXPECT_EQ(unknown.Missing[0].Module, L"KvclKnown.dll");
  machine.SetString(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", L"kvclknown", L"KVCLKNOWN.DLL");
  const TModuleSearch search = IdeModuleSearch(ide, environment);
  EXPECT_TRUE(search.IsSystemModule(L"kvclKnown.dll"));
  EXPECT_TRUE(CheckPackagesLoad({package}, search).Loads());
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
