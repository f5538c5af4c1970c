// The simulated IDE's tools as the installer's tests rely on them: where the compiler finds what a
// project needs, when it leaves a package alone, the 32-bit packages it writes and what they
// import, its VirtualStore redirection, the directives aimed at one project, the record of every
// call, and the IDE's own packages and PATH as registering puts them.

#include "ModuleImports.h"
#include "PackageInfo.h"
#include "TestSupport.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

struct TRun {
  std::string Output;
  DWORD ExitCode = 0;
};

// Runs a tool in `folder`, its output (standard output and error) going to a new file beside
// `outputBase`, and waits for it.
TRun RunTool(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& outputBase) {
  static int runs = 0;
  const std::wstring outputFile = outputBase + L"." + std::to_wstring(++runs);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE output = ::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(output, INVALID_HANDLE_VALUE) << ::GetLastError();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION info{};
  const bool started = test::StartProcess(commandLine, true, folder, startup, info);
  ::CloseHandle(output);
  EXPECT_TRUE(started) << test::Ansi(commandLine);
  TRun run;
  if (started) {
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::GetExitCodeProcess(info.hProcess, &run.ExitCode);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
  }
  run.Output = test::ReadBytes(outputFile);
  return run;
}

std::optional<ULONGLONG> WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

void SetWriteTime(const std::wstring& path, ULONGLONG time) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << test::Ansi(path);
  const FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &stamp));
  ::CloseHandle(file);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using TNames = std::vector<std::string>;

// The modules a package's import table names, read back as the installer reads them.
TNames ImportsOf(const std::wstring& module) {
  const TModuleImports imports = ReadModuleImportsFromFile(module);
  EXPECT_TRUE(imports.Ok) << test::Ansi(module) << ": " << test::Ansi(imports.Error);
  EXPECT_FALSE(imports.Is64Bit) << test::Ansi(module);
  return imports.Names;
}

// The package's PACKAGEINFO, read as the installer reads it.
TPackageInfo InfoOf(const std::wstring& package) {
  const std::string bytes = test::ReadBytes(package);
  const TPackageInfo info = ReadPackageInfo(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(info.Ok) << test::Ansi(package) << ": " << test::Ansi(info.Error);
  return info;
}

// Its units as "NAME/FLAGS".
TNames UnitsOf(const TPackageInfo& info) {
  TNames units;
  for (const TPackageUnit& unit : info.Contains) units.push_back(unit.Name + "/" + std::to_string(unit.Flags));
  return units;
}

// The package's DESCRIPTION resource, loaded as the installer loads it: as data, never run.
std::wstring DescriptionOf(const std::wstring& package) {
  const vcl::TModuleHandle module(
      ::LoadLibraryExW(package.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  EXPECT_TRUE(module) << test::Ansi(package) << ": error " << ::GetLastError();
  if (!module) return {};
  const HRSRC resource = ::FindResourceW(module.Get(), L"DESCRIPTION", MAKEINTRESOURCEW(10));
  if (resource == nullptr) return {};
  return static_cast<const wchar_t*>(::LockResource(::LoadResource(module.Get(), resource)));
}

// A library-like tree in a scratch folder: the project Probe.dpk in Packages, whose .cfg sends the
// package and its compiled description to Bpl and the compiled units to Dcu.
class SimulatedCompiler : public testing::Test {
protected:
  SimulatedCompiler() {
    for (const wchar_t* name : {L"Packages", L"Bpl", L"Dcu", L"Lib", L"Lib2", L"Source", L"Inc", L"Other"})
      folder.Make(name);
  }

  std::wstring Root() const { return folder.Path(); }
  std::string RootAnsi() const { return test::Ansi(Root()); }

  // Files relative to the scratch root.
  void Write(const std::wstring& relative, const std::string& bytes) const {
    test::WriteBytes(Root() + relative, bytes);
  }

  // The project "package NAME;" + `body`, and its .cfg with the output switches and `cfgLines`.
  void WriteProject(const std::string& body, const std::string& cfgLines = {},
                    const std::wstring& name = L"Probe") const {
    Write(L"Packages\\" + name + L".dpk", "package " + test::Ansi(name) + ";\r\n\r\n" + body);
    const std::string root = RootAnsi();
    Write(L"Packages\\" + name + L".cfg", "-$A8\r\n-N\"" + root + "Dcu\"\r\n-LE\"" + root + "Bpl\"\r\n-LN\"" + root +
                                              "Bpl\"\r\n-M\r\n" + cfgLines);
  }

  TRun Compile(const std::wstring& switches = {}, const std::wstring& name = L"Probe") const {
    const std::wstring command =
        L"\"" + test::BinFolder() + L"DCC32.EXE\" " + (switches.empty() ? L"" : switches + L" ") + name + L".dpk";
    return RunTool(command, Root() + L"Packages", Root() + L"output.txt");
  }

  std::wstring Package(const std::wstring& name = L"Probe") const { return Root() + L"Bpl\\" + name + L".bpl"; }

  test::TTempFolder folder;
};

// Where the compiler looks: required packages on the unit path or in the compiled-description
// folder, contained units on the unit path, included files beside the unit or on the include path,
// with the folders of the command line and of the .cfg both counting.
struct TSearchCase {
  const char* Name;
  std::vector<std::pair<std::wstring, std::string>> Files;  // relative to the scratch root
  std::string Project;                                       // after "package Probe;" and a blank line
  std::string Cfg;                                           // more .cfg lines; ROOT\ stands for the root
  std::wstring Switches;                                     // ROOT\ stands for the root
  std::string Expected;                                      // a line of the output; ROOT\ as above
  bool Builds;
};

// Lines 3 and 5 include; line 4 is the I/O-checking switch.
const std::string kUnit =
    "unit KorCore;\r\n\r\n{$I KVCL.inc}\r\n{$I+}\r\n{$INCLUDE 'Settings'}\r\ninterface\r\nend.\r\n";

const TSearchCase kSearchCases[] = {
    {"RequiredPackagesOnTheUnitPathsOfCfgAndCommandLine",
     {{L"Lib\\rtl.dcp", "DCP"}, {L"Lib2\\vcl.dcp", "DCP"}},
     "requires\r\n  rtl,\r\n  vcl;\r\n\r\nend.\r\n",
     "-U\"ROOT\\Other;ROOT\\Lib\"\r\n",
     L"-U\"ROOT\\Other;ROOT\\Lib2\"",
     "Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland\r\n",
     true},
    {"RequiredPackageInTheCompiledDescriptionFolder",
     {{L"Bpl\\KorCoreD7R.dcp", "DCP"}},
     "requires KorCoreD7R;\r\nend.\r\n",
     "",
     L"",
     "Turbo Incremental Link",
     true},
    {"RequiredPackageOnlyOnTheIncludePathIsNotFound",
     {{L"Lib\\rtl.dcp", "DCP"}, {L"Inc\\vcl.dcp", "DCP"}},
     "requires\r\n  rtl,\r\n  vcl;\r\n\r\nend.\r\n",
     "-I\"ROOT\\Inc\"\r\n",
     L"-U\"ROOT\\Lib\" -I\"ROOT\\Inc\"",
     "Probe.dpk(5) Fatal: File not found: 'vcl.dcp'\r\n",
     false},
    {"ContainedUnitWithoutPathOnTheCfgUnitPath",
     {{L"Source\\KorCore.pas", "unit KorCore;\r\ninterface\r\nend.\r\n"}},
     "contains\r\n  KorCore;\r\n\r\nend.\r\n",
     "-U\"ROOT\\Other\"\r\n-U\"ROOT\\Source\"\r\n",
     L"",
     "ROOT\\Source\\KorCore.pas(3)\r\n",
     true},
    {"ContainedUnitCompiledOnTheCommandLineUnitPath",
     {{L"Lib\\KorCore.dcu", "DCU"}},
     "contains KorCore;\r\nend.\r\n",
     "",
     L"-U\"ROOT\\Lib\"",
     "Turbo Incremental Link",
     true},
    {"ContainedUnitOnlyOnTheIncludePathIsNotFound",
     {{L"Inc\\KorCore.pas", "unit KorCore;\r\nend.\r\n"}},
     "contains\r\n  KorButtons in '..\\Inc\\KorButtons.pas',\r\n  KorCore;\r\nend.\r\n",
     "",
     L"-I\"ROOT\\Inc\"",
     "Probe.dpk(5) Fatal: File not found: 'KorCore.dcu'\r\n",
     false},
    {"IncludesBesideTheUnit",
     {{L"Source\\KorCore.pas", kUnit}, {L"Source\\KVCL.inc", "{$B-}"}, {L"Source\\Settings.inc", "{$H+}"}},
     "contains\r\n  KorCore in '..\\Source\\KorCore.pas';\r\nend.\r\n",
     "",
     L"",
     "..\\Source\\KorCore.pas(7)\r\n",
     true},
    {"IncludesOnTheIncludePathsOfCfgAndCommandLine",
     {{L"Source\\KorCore.pas", kUnit}, {L"Inc\\KVCL.inc", "{$B-}"}, {L"Lib2\\Settings.pas", "{$H+}"}},
     "contains\r\n  KorCore in '..\\Source\\KorCore.pas';\r\nend.\r\n",
     "-I\"ROOT\\Other;ROOT\\Inc\"\r\n",
     L"-I\"ROOT\\Lib2\"",
     "Turbo Incremental Link",
     true},
    {"IncludeOnlyOnTheUnitPathIsNotFound",
     {{L"Source\\KorCore.pas", kUnit}, {L"Lib\\KVCL.inc", "{$B-}"}},
     "contains\r\n  KorCore in '..\\Source\\KorCore.pas';\r\nend.\r\n",
     "",
     L"-U\"ROOT\\Lib\"",
     "..\\Source\\KorCore.pas(3) Fatal: File not found: 'KVCL.inc'\r\n",
     false},
};

void PrintTo(const TSearchCase& searchCase, std::ostream* out) { *out << searchCase.Name; }

class SimulatedCompilerSearch : public SimulatedCompiler, public testing::WithParamInterface<TSearchCase> {};

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at = text.find("ROOT\\"); at != std::string::npos; at = text.find("ROOT\\", at + root.size()))
    text.replace(at, 5, root);
  return text;
}

TEST_P(SimulatedCompilerSearch, FindsWhatTheProjectNeedsOrFailsOnTheFirstFileMissing) {
  const TSearchCase& searchCase = GetParam();
  for (const auto& [path, bytes] : searchCase.Files) Write(path, bytes);
  WriteProject(searchCase.Project, WithRoot(searchCase.Cfg, RootAnsi()));
  const TRun run = Compile(vcl::AnsiToWide(WithRoot(test::Ansi(searchCase.Switches), RootAnsi())));

  EXPECT_TRUE(Contains(run.Output, WithRoot(searchCase.Expected, RootAnsi()))) << run.Output;
  EXPECT_EQ(run.ExitCode, searchCase.Builds ? 0u : 1u) << run.Output;
  EXPECT_EQ(vcl::FileExists(Package()), searchCase.Builds);
  EXPECT_EQ(vcl::FileExists(Root() + L"Bpl\\Probe.dcp"), searchCase.Builds);
  if (!searchCase.Builds) {
    EXPECT_FALSE(Contains(run.Output, "Turbo Incremental Link")) << run.Output;
    EXPECT_FALSE(vcl::FileExists(Root() + L"Dcu\\KorCore.dcu"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatedCompilerSearch, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<TSearchCase>& param) {
                           return std::string(param.param.Name);
                         });

// A package newer than its project and every file it is built from is reported up to date and left
// alone; any of those files changed after it, or -B, builds it again.
TEST_F(SimulatedCompiler, PackageNewerThanEverythingItIsBuiltFromIsUpToDate) {
  Write(L"Lib\\rtl.dcp", "DCP");
  Write(L"Source\\KorCore.pas", "unit KorCore;\r\n{$I KVCL.inc}\r\nend.\r\n");
  Write(L"Source\\KVCL.inc", "{$B-}\r\n");
  Write(L"Lib2\\KorExtra.pas", "unit KorExtra;\r\nend.\r\n");
  WriteProject("requires rtl;\r\ncontains\r\n  KorCore in '..\\Source\\KorCore.pas',\r\n  KorExtra;\r\nend.\r\n",
               "-U\"" + RootAnsi() + "Lib;" + RootAnsi() + "Lib2\"\r\n");
  TRun run = Compile();
  ASSERT_TRUE(Contains(run.Output, "Turbo Incremental Link")) << run.Output;

  const ULONGLONG built = *WriteTime(Package());
  const ULONGLONG unitBuilt = *WriteTime(Root() + L"Dcu\\KorCore.dcu");
  run = Compile();
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_EQ(run.Output,
            "Borland Delphi Version 15.0\r\nCopyright (c) 1983,2002 Borland Software Corporation\r\nProbe.dpk(1)\r\n"
            "Probe.bpl is up to date.\r\n7 lines, 0.01 seconds, 0 bytes code, 0 bytes data.\r\n");
  EXPECT_EQ(WriteTime(Package()), built);
  EXPECT_EQ(WriteTime(Root() + L"Dcu\\KorCore.dcu"), unitBuilt);

  // Each input made newer than the package (by a millisecond) builds it again; the build after that
  // finds it up to date once more.
  for (const wchar_t* input : {L"Packages\\Probe.dpk", L"Source\\KorCore.pas", L"Source\\KVCL.inc",
                               L"Lib2\\KorExtra.pas"}) {
    SetWriteTime(Root() + input, *WriteTime(Package()) + 10000);
    run = Compile();
    EXPECT_TRUE(Contains(run.Output, "Turbo Incremental Link")) << test::Ansi(input) << "\n" << run.Output;
    EXPECT_FALSE(Contains(run.Output, "up to date")) << test::Ansi(input);
    EXPECT_TRUE(Contains(Compile().Output, "Probe.bpl is up to date.\r\n")) << test::Ansi(input);
  }

  // Building everything ignores the dates, from the command line as from the .cfg.
  EXPECT_TRUE(Contains(Compile(L"-B").Output, "Turbo Incremental Link"));
  Write(L"Packages\\Probe.cfg", test::ReadBytes(Root() + L"Packages\\Probe.cfg") + "-B\r\n");
  EXPECT_TRUE(Contains(Compile().Output, "Turbo Incremental Link"));
}

// The package is a 32-bit module, as a real IDE's are, whose import table names the package file
// each required package's .dcp records, in the requires order, then the system DLLs; this 64-bit
// process reads its description the way the installer does, the resource added after the imports.
TEST_F(SimulatedCompiler, PackageIsA32BitModuleImportingWhatItRequires) {
  Write(L"Lib\\vcl.dcp", "DCP vcl\r\nBPL=vcl70.bpl\r\n");
  Write(L"Lib\\rtl.dcp", "DCP rtl\r\nBPL=rtl70.bpl\r\n");
  Write(L"Lib\\KorOld.dcp", "DCP");  // from before the record: the package is named after the entry
  WriteProject("{$DESCRIPTION 'KVCL Boutons \xE0 bascule'}\r\nrequires\r\n  vcl, KorOld,\r\n  rtl;\r\nend.\r\n",
               "-U\"" + RootAnsi() + "Lib\"\r\n");
  ASSERT_EQ(Compile().ExitCode, 0u);
  const std::string image = test::ReadBytes(Package());
  ASSERT_GT(image.size(), 0x200u);
  const DWORD header = *reinterpret_cast<const DWORD*>(image.data() + 0x3C);
  ASSERT_LT(header + 0x1A, image.size());
  EXPECT_EQ(image.substr(header, 4), std::string("PE\0\0", 4));
  EXPECT_EQ(*reinterpret_cast<const WORD*>(image.data() + header + 4), IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(*reinterpret_cast<const WORD*>(image.data() + header + 0x18), IMAGE_NT_OPTIONAL_HDR32_MAGIC);

  EXPECT_EQ(ImportsOf(Package()), (TNames{"vcl70.bpl", "KorOld.bpl", "rtl70.bpl", "kernel32.dll", "user32.dll"}));
  EXPECT_EQ(DescriptionOf(Package()), L"KVCL Boutons \u00e0 bascule");
  // The package's own .dcp records its file for the packages that will require it.
  EXPECT_TRUE(Contains(test::ReadBytes(Root() + L"Bpl\\Probe.dcp"), "BPL=Probe.bpl\r\n"));

  // Without a description the module has no such resource, and still its imports.
  WriteProject("{$DESCRIPTION 'KVCL'}\r\n//SIM: nodescription\r\nend.\r\n", {}, L"Bare");
  ASSERT_EQ(Compile({}, L"Bare").ExitCode, 0u);
  const vcl::TModuleHandle bare(::LoadLibraryExW(Package(L"Bare").c_str(), nullptr,
                                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(bare);
  EXPECT_EQ(::FindResourceW(bare.Get(), L"DESCRIPTION", MAKEINTRESOURCEW(10)), nullptr);
  EXPECT_EQ(ImportsOf(Package(L"Bare")), (TNames{"kernel32.dll", "user32.dll"}));
}

// The package says what it is made of, as the real compiler's does: flags from its directives (the
// producer's and the module kind's bits always set), its requires clause as written, its own unit
// and its contains clause's units.
TEST_F(SimulatedCompiler, PackageCarriesItsPackageInfo) {
  Write(L"Lib\\vcl.dcp", "DCP vcl\r\nBPL=vcl70.bpl\r\n");
  Write(L"Lib\\rtl.dcp", "DCP rtl\r\nBPL=rtl70.bpl\r\n");
  Write(L"Source\\KorCore.pas", "unit KorCore;\r\ninterface\r\nend.\r\n");
  Write(L"Lib\\KorExtra.dcu", "DCU");
  const struct {
    const char* Directives;
    DWORD Flags;
  } cases[] = {
      {"{$DESIGNONLY}\r\n{$IMPLICITBUILD OFF}\r\n", 0x4C000003},
      {"{$RUNONLY ON}\r\n{$IMPLICITBUILD ON}\r\n", 0x4C000004},
      {"{$runonly off} // {$DESIGNONLY}\r\n", 0x4C000000},
      {"", 0x4C000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Directives);
    WriteProject(std::string(c.Directives) +
                     "requires\r\n  vcl,\r\n  rtl;\r\ncontains\r\n  KorCore in '..\\Source\\KorCore.pas',\r\n  KorExtra;\r\nend.\r\n",
                 "-U\"" + RootAnsi() + "Lib\"\r\n");
    ASSERT_EQ(Compile(L"-B").ExitCode, 0u);
    const TPackageInfo info = InfoOf(Package());
    EXPECT_EQ(info.Flags, c.Flags);
    EXPECT_EQ(info.Requires, (TNames{"vcl", "rtl"}));
    EXPECT_EQ(UnitsOf(info), (TNames{"Probe/1", "KorCore/2", "KorExtra/2"}));
  }
  // Its imports and its description are still there beside it.
  EXPECT_EQ(ImportsOf(Package()), (TNames{"vcl70.bpl", "rtl70.bpl", "kernel32.dll", "user32.dll"}));
}

// "virtualstore DIR" compiles as a 32-bit program whose writes Windows redirects: everything lands
// under DIR + the path without its drive, nothing at the real path, and what the compiler looks
// for (a required .dcp and its record, the package of the up-to-date check) is found there.
TEST_F(SimulatedCompiler, VirtualStoreTakesEveryWriteAndIsReadFirst) {
  const std::wstring store = Root() + L"Virtual Store";
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"virtualstore " + store);
  const auto redirected = [&](const std::wstring& relative) { return store + Root().substr(2) + relative; };
  // The IDE's rtl.dcp only in the store, as if an earlier redirected write had put it there.
  folder.Make(L"Virtual Store" + Root().substr(2) + L"Lib");
  test::WriteBytes(redirected(L"Lib\\rtl.dcp"), "DCP rtl\r\nBPL=rtl70.bpl\r\n");
  Write(L"Source\\KorCore.pas", "unit KorCore;\r\ninterface\r\nend.\r\n");
  const std::string unitPath = "-U\"" + RootAnsi() + "Lib\"\r\n";
  WriteProject("requires rtl;\r\ncontains KorCore in '..\\Source\\KorCore.pas';\r\nend.\r\n", unitPath, L"First");
  TRun run = Compile({}, L"First");
  ASSERT_EQ(run.ExitCode, 0u) << run.Output;

  for (const wchar_t* written : {L"Bpl\\First.bpl", L"Bpl\\First.dcp", L"Dcu\\KorCore.dcu"}) {
    EXPECT_TRUE(vcl::FileExists(redirected(written))) << test::Ansi(written);
    EXPECT_FALSE(vcl::FileExists(Root() + written)) << test::Ansi(written);
  }
  EXPECT_EQ(ImportsOf(redirected(L"Bpl\\First.bpl")), (TNames{"rtl70.bpl", "kernel32.dll", "user32.dll"}));

  // First.dcp is only in the store: found there, its record read there.
  WriteProject("requires First;\r\nend.\r\n", unitPath, L"Second");
  run = Compile({}, L"Second");
  ASSERT_EQ(run.ExitCode, 0u) << run.Output;
  EXPECT_EQ(ImportsOf(redirected(L"Bpl\\Second.bpl")), (TNames{"First.bpl", "kernel32.dll", "user32.dll"}));
  EXPECT_FALSE(vcl::FileExists(Package(L"Second")));

  EXPECT_TRUE(Contains(Compile({}, L"First").Output, "First.bpl is up to date.\r\n"));
}

// "@NAME directive" scripts one project (or one resource script) of a whole install.
TEST_F(SimulatedCompiler, DirectivesAimedAtOneProjectApplyToThatProjectOnly) {
  const test::TScopedEnvironment script(
      L"KVCL_SIM_DCC32", L"@KorButtonsD7Dsgn lang de\n@korbuttonsd7dsgn error\n@Probe line only Probe\nline everyone");
  WriteProject("end.\r\n");
  WriteProject("end.\r\n", {}, L"KorButtonsD7Dsgn");

  TRun run = Compile();
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(Contains(run.Output, "Probe.dpk(1)\r\nonly Probe\r\neveryone\r\n")) << run.Output;
  EXPECT_FALSE(Contains(run.Output, "Fehler")) << run.Output;

  run = Compile({}, L"KorButtonsD7Dsgn");
  EXPECT_EQ(run.ExitCode, 1u);
  EXPECT_TRUE(Contains(run.Output, "KorButtonsD7Dsgn.dpk(16) Fehler: Undefinierter Bezeichner: 'X'\r\n")) << run.Output;
  EXPECT_FALSE(Contains(run.Output, "only Probe")) << run.Output;
  EXPECT_FALSE(vcl::FileExists(Package(L"KorButtonsD7Dsgn")));

  const test::TScopedEnvironment resources(L"KVCL_SIM_BRCC32", L"@Probe line only the Probe script");
  Write(L"Packages\\Probe.RC", "");
  Write(L"Packages\\Other.RC", "");
  const std::wstring brcc32 = L"\"" + test::BinFolder() + L"brcc32.exe\" -r ";
  EXPECT_TRUE(Contains(RunTool(brcc32 + L"Probe.RC", Root() + L"Packages", Root() + L"out.txt").Output,
                       "only the Probe script\r\n"));
  EXPECT_FALSE(Contains(RunTool(brcc32 + L"Other.RC", Root() + L"Packages", Root() + L"out.txt").Output,
                        "only the Probe script"));
}

// Every run of either tool appends its working folder and whole command line to the call log.
TEST(SimulatedTools, AppendEveryCallToTheCallLog) {
  const test::TTempFolder folder(L"appels \u00e9t\u00e9");
  const std::wstring log = folder.Path() + L"calls.log";
  const test::TScopedEnvironment calls(L"KVCL_SIM_CALL_LOG", log);
  const std::wstring packages = folder.Make(L"Packages").substr(0, folder.Path().size() + 8);
  const std::wstring resources = folder.Make(L"Res").substr(0, folder.Path().size() + 3);
  test::WriteBytes(packages + L"\\Probe.dpk", "package Probe;\r\n//SIM: exit 0\r\nend.\r\n");
  test::WriteBytes(resources + L"\\Probe.RC", "");

  const std::wstring dcc32 = L"\"" + test::BinFolder() + L"DCC32.EXE\" -U\"C:\\Lib;D:\\Other Lib\"  -B Probe.dpk";
  const std::wstring brcc32 = L"\"" + test::BinFolder() + L"brcc32.exe\" -r Probe.RC";
  const std::wstring missing = L"\"" + test::BinFolder() + L"DCC32.EXE\" Missing";
  RunTool(dcc32, packages, folder.Path() + L"out.txt");
  RunTool(brcc32, resources, folder.Path() + L"out.txt");
  RunTool(missing, packages, folder.Path() + L"out.txt");

  EXPECT_EQ(test::ReadBytes(log), test::Ansi(packages + L"\t" + dcc32 + L"\r\n" + resources + L"\t" + brcc32 +
                                             L"\r\n" + packages + L"\t" + missing + L"\r\n"));
  EXPECT_TRUE(Contains(test::ReadBytes(log), "\\appels \xE9t\xE9\\Packages\t\""));
}

// The library's packages as the installer builds them for an IDE registered by IDESIM: each
// imports the files of its requires clause as that IDE's .dcp files name them.
struct TDemoBuildCase {
  const char* Ide;
  int Version;
  const wchar_t* Folder;  // of the library's projects for that IDE
  const char* Suffix;
};

void PrintTo(const TDemoBuildCase& buildCase, std::ostream* out) { *out << "Delphi" << buildCase.Ide; }

class SimulatedIdeDemoBuild : public testing::TestWithParam<TDemoBuildCase> {};

TEST_P(SimulatedIdeDemoBuild, PackagesImportTheIdesRuntimePackagesAndTheirOwn) {
  const TDemoBuildCase& buildCase = GetParam();
  const test::TSimulatedMachine machine({vcl::AnsiToWide(buildCase.Ide)});
  const TDelphiCompiler ide = machine.Ide(buildCase.Version);
  const std::wstring projects = machine.LibraryDir() + L"Packages\\" + buildCase.Folder;
  const std::wstring bpl = ide.BplDir.substr(0, ide.BplDir.size() - 1);
  const std::string suffix = buildCase.Suffix;
  const auto build = [&](const std::string& project) {
    const std::wstring name = vcl::AnsiToWide(project);
    test::WriteBytes(projects + L"\\" + name + L".res", "");
    const TRun run = RunTool(L"\"" + ide.CompilerPath + L"\" -N\"dcu\" -LE\"" + bpl + L"\" -LN\"" + bpl + L"\" -U\"" +
                                 ide.SearchPath + L"\" " + name + L".dpk",
                             projects, machine.Folder().Path() + L"output.txt");
    EXPECT_EQ(run.ExitCode, 0u) << project << "\n" << run.Output;
    return ide.BplDir + name + L".bpl";
  };
  const std::string rtl = "rtl" + std::to_string(buildCase.Version) + ".bpl";
  const std::string vcl = "vcl" + std::to_string(buildCase.Version) + ".bpl";
  const std::string designide = "designide" + std::to_string(buildCase.Version) + ".bpl";

  EXPECT_EQ(ImportsOf(build("KorCore" + suffix + "R")), (TNames{rtl, vcl, "kernel32.dll", "user32.dll"}));
  EXPECT_EQ(ImportsOf(build("KorButtons" + suffix + "R")),
            (TNames{rtl, vcl, "KorCore" + suffix + "R.bpl", "kernel32.dll", "user32.dll"}));
  const std::wstring design = build("KorButtons" + suffix + "Dsgn");
  EXPECT_EQ(ImportsOf(design),
            (TNames{rtl, vcl, designide, "KorButtons" + suffix + "R.bpl", "kernel32.dll", "user32.dll"}));
  EXPECT_EQ(DescriptionOf(design), L"KVCL Buttons Components");
  // What the IDE will hold against the other packages it loads.
  const TPackageInfo info = InfoOf(design);
  EXPECT_EQ(info.Flags, 0x4C000003u);
  EXPECT_EQ(info.Requires, (TNames{"rtl", "vcl", "designide", "KorButtons" + suffix + "R"}));
  EXPECT_EQ(UnitsOf(info), (TNames{"KorButtons" + suffix + "Dsgn/1", "KorButtonsReg/2"}));
  EXPECT_EQ(UnitsOf(InfoOf(ide.BplDir + vcl::AnsiToWide("KorButtons" + suffix + "R.bpl"))),
            (TNames{"KorButtons" + suffix + "R/1", "KorButtons/2"}));
}

INSTANTIATE_TEST_SUITE_P(Ides, SimulatedIdeDemoBuild,
                         testing::Values(TDemoBuildCase{"7", 70, L"D7", "D7"},
                                         TDemoBuildCase{"2006", 100, L"D2006", "D10"}),
                         [](const testing::TestParamInfo<TDemoBuildCase>& param) {
                           return std::string("Delphi") + param.param.Ide;
                         });

struct TIdeKey {
  const wchar_t* Ide;
  int Version;
  const wchar_t* Key;  // under the registry base
};

constexpr TIdeKey kIdeKeys[] = {
    {L"6", 60, L"Software\\Borland\\Delphi\\6.0"},
    {L"7", 70, L"Software\\Borland\\Delphi\\7.0"},
    {L"2005", 90, L"Software\\Borland\\BDS\\3.0"},
    {L"2006", 100, L"Software\\Borland\\BDS\\4.0"},
};

// A string value and its type; nullopt when the value is absent.
std::optional<std::pair<std::wstring, DWORD>> ReadString(HKEY root, const std::wstring& key, const wchar_t* name) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return std::nullopt;
  wchar_t value[1024] = {};
  DWORD type = 0, size = sizeof value - sizeof(wchar_t);
  if (::RegQueryValueExW(opened.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::make_pair(std::wstring(value), type);
}

// Registering installs each IDE's own packages as its set-up does (rtl and vcl in the system
// folder, designide and the design package dclstd in Bin, which the IDE loads at start), importing
// what the real ones import and holding units of their own, and puts the package folder first on
// the IDE's own PATH.
TEST(SimulatedIde, RegisterInstallsTheRuntimePackagesAndPutsThePackageFolderOnTheIdesPath) {
  const test::TSimulatedMachine machine({L"6", L"7", L"2005", L"2006"});
  for (const TIdeKey& key : kIdeKeys) {
    SCOPED_TRACE(test::Ansi(key.Ide));
    const std::string v = std::to_string(key.Version);
    const TDelphiCompiler ide = machine.Ide(key.Version);
    const std::wstring system = machine.SystemDir(), bin = ide.RootDir + L"\\Bin\\";
    EXPECT_EQ(ImportsOf(system + L"rtl" + vcl::AnsiToWide(v) + L".bpl"), (TNames{"kernel32.dll", "user32.dll"}));
    EXPECT_EQ(ImportsOf(system + L"vcl" + vcl::AnsiToWide(v) + L".bpl"),
              (TNames{"rtl" + v + ".bpl", "kernel32.dll", "user32.dll", "gdi32.dll"}));
    EXPECT_EQ(ImportsOf(bin + L"designide" + vcl::AnsiToWide(v) + L".bpl"),
              (TNames{"rtl" + v + ".bpl", "vcl" + v + ".bpl", "kernel32.dll"}));
    EXPECT_EQ(ImportsOf(bin + L"dclstd" + vcl::AnsiToWide(v) + L".bpl"),
              (TNames{"rtl" + v + ".bpl", "vcl" + v + ".bpl", "designide" + v + ".bpl", "kernel32.dll"}));
    EXPECT_FALSE(vcl::FileExists(system + L"designide" + vcl::AnsiToWide(v) + L".bpl"));
    EXPECT_FALSE(vcl::FileExists(bin + L"rtl" + vcl::AnsiToWide(v) + L".bpl"));
    // Each says what it holds, as the IDE's own do; the design packages are design-only.
    const TPackageInfo rtl = InfoOf(system + L"rtl" + vcl::AnsiToWide(v) + L".bpl");
    EXPECT_EQ(rtl.Flags, 0x4C000005u);
    EXPECT_TRUE(rtl.Requires.empty());
    EXPECT_EQ(UnitsOf(rtl).at(0), "rtl/1");
    const TNames rtlUnits = UnitsOf(rtl);
    EXPECT_NE(std::find(rtlUnits.begin(), rtlUnits.end(), "SysUtils/2"), rtlUnits.end());
    const TPackageInfo vclInfo = InfoOf(system + L"vcl" + vcl::AnsiToWide(v) + L".bpl");
    EXPECT_EQ(vclInfo.Requires, TNames{"rtl"});
    const TNames vclUnits = UnitsOf(vclInfo);
    EXPECT_NE(std::find(vclUnits.begin(), vclUnits.end(), "Forms/2"), vclUnits.end());
    const TPackageInfo designide = InfoOf(bin + L"designide" + vcl::AnsiToWide(v) + L".bpl");
    EXPECT_EQ(designide.Flags, 0x4C000003u);
    EXPECT_EQ(UnitsOf(designide).at(1), "DesignIntf/2");
    EXPECT_EQ(UnitsOf(InfoOf(bin + L"dclstd" + vcl::AnsiToWide(v) + L".bpl")), (TNames{"dclstd/1", "StdReg/2"}));
    EXPECT_EQ(DescriptionOf(system + L"vcl" + vcl::AnsiToWide(v) + L".bpl"), L"Borland Visual Component Library");
    // The IDE loads its own design package at start.
    const std::wstring macro = key.Version <= 70 ? L"$(DELPHI)" : L"$(BDS)";
    const auto known = ReadString(machine.RegistryRoot(), std::wstring(key.Key) + L"\\Known IDE Packages",
                                  (macro + L"\\Bin\\dclstd" + vcl::AnsiToWide(v) + L".bpl").c_str());
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(known->first, L"Borland Standard Components");

    const auto path = ReadString(machine.RegistryRoot(), std::wstring(key.Key) + L"\\Environment Variables", L"PATH");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->first, ide.BplDir.substr(0, ide.BplDir.size() - 1) + L";$(PATH)");
    EXPECT_EQ(path->second, static_cast<DWORD>(REG_SZ));
  }

  const test::TSimulatedMachine offPath({L"7"}, L"--no-bpl-on-path");
  EXPECT_TRUE(ReadString(offPath.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Library", L"Search Path"));
  EXPECT_FALSE(ReadString(offPath.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Environment Variables", L"PATH"));
}

// The system folder also holds a real IDE's runtime packages: registering leaves such a file as it
// is, and unregistering removes only the files IDESIM wrote, with the settings.
TEST(SimulatedIde, RegisterAndUnregisterLeaveARealIdesRuntimePackageAlone) {
  const test::TTempFolder folder;
  const test::TScratchRegistryKey registry;
  const std::wstring system = folder.Make(L"System");
  const std::string real = "MZ a real IDE's runtime package, not ours";
  test::WriteBytes(system + L"rtl60.bpl", real);
  // A folder argument leaves out its last backslash, which would escape the closing quote.
  const auto quoted = [](const std::wstring& path) { return L"\"" + path.substr(0, path.size() - 1) + L"\""; };
  const std::wstring idesim = L"\"" + test::BinFolder() + L"IDESIM.EXE\"";
  const std::wstring places = L" --registry-base \"" + registry.Path() + L"\" --system-dir " + quoted(system);
  ASSERT_EQ(test::RunProgram(idesim + L" register --root-base " + quoted(folder.Make(L"Borland")) + L" --projects-dir " +
                             quoted(folder.Make(L"Projects")) + places + L" 6 7"),
            0);
  EXPECT_EQ(test::ReadBytes(system + L"rtl60.bpl"), real);
  for (const wchar_t* ours : {L"vcl60.bpl", L"rtl70.bpl", L"vcl70.bpl"})
    EXPECT_TRUE(vcl::FileExists(system + ours)) << test::Ansi(ours);

  ASSERT_EQ(test::RunProgram(idesim + L" unregister" + places), 0);
  EXPECT_EQ(test::ReadBytes(system + L"rtl60.bpl"), real);
  for (const wchar_t* ours : {L"vcl60.bpl", L"rtl70.bpl", L"vcl70.bpl"})
    EXPECT_FALSE(vcl::FileExists(system + ours)) << test::Ansi(ours);
  EXPECT_FALSE(ReadString(registry.Root(), L"Software\\Borland\\Delphi\\7.0", L"RootDir"));
}

}  // namespace
