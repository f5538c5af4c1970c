// The install on a simulated machine: the demo library and simulated IDEs in scratch folders and
// a scratch registry key. What the tools were asked (their call log), the files, the registry,
// the progress and the process log are checked.

#include "CommandRunner.h"
#include "InstallRecorder.h"
#include "InstallerUtils.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "TextFiles.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr wchar_t kD7Key[] = L"Software\\Borland\\Delphi\\7.0\\";
constexpr wchar_t kD2006Key[] = L"Software\\Borland\\BDS\\4.0\\";

// Group positions in the package tree.
constexpr int kButtonsGroup = 3;

class Install : public testing::Test {
protected:
  explicit Install(const std::vector<std::wstring>& ides = {L"7"}, const std::wstring& options = L"")
      : machine(ides, options) {}

  // What went wrong shows in the process log.
  void TearDown() override {
    if (!HasFailure()) return;
    std::printf("The process log:\n");
    for (const std::wstring& line : host.LogTexts()) std::printf("  %s\n", test::Ansi(line).c_str());
    for (const std::wstring& box : host.ErrorBoxes) std::printf("  [box] %s\n", test::Ansi(box).c_str());
  }

  void Target(int version) {
    host.Compiler = machine.Ide(version);
    host.Library = machine.LibraryDir();
  }
  void CheckOnly(std::initializer_list<int> groups) {
    host.Groups.assign(18, 1);
    for (int group : groups) host.Groups[static_cast<size_t>(group)] = kCheckedGroupState;
  }

  // The calls the simulated tools logged, each "folder<TAB>command line".
  std::vector<std::string> Calls() const {
    const auto bytes = ReadFileBytes(callLog);
    return bytes ? SplitLines(*bytes) : std::vector<std::string>{};
  }
  std::vector<std::string> CompilerCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : Calls())
      if (call.find("DCC32.EXE") != std::string::npos) calls.push_back(call);
    return calls;
  }
  std::string ProjectsFolder(const wchar_t* tag) const {
    return test::Ansi(machine.LibraryDir() + L"Packages\\" + tag);
  }

  std::optional<std::wstring> Value(const std::wstring& key, const std::wstring& name) const {
    std::wstring value;
    if (!ReadRegistryString(machine.RegistryRoot(), key, name, value)) return std::nullopt;
    return value;
  }
  static std::wstring SearchPathOf(const test::TSimulatedMachine& ide) {
    std::wstring value = L"(absent)";
    ReadRegistryString(ide.RegistryRoot(), std::wstring(kD7Key) + L"Library", L"Search Path", value);
    return value;
  }
  DWORD SearchPathType(const wchar_t* baseKey) const {
    return TRegistryKey(machine.RegistryRoot(), std::wstring(baseKey) + L"Library").ValueType(L"Search Path");
  }
  // Once the registration has begun, a later design package turns out not to be a package.
  void SpoilAPackageOnceTheRegistrationBegins() {
    host.OnPump = [this] {
      if (spoiled || host.Status != kUpdateRegistryText) return;
      spoiled = true;
      test::WriteBytes(host.Compiler->BplDir + L"KorLabelsD7Dsgn.bpl", "not a package");
    };
  }
  bool spoiled = false;
  std::wstring SearchPath(const wchar_t* baseKey) const {
    return Value(std::wstring(baseKey) + L"Library", L"Search Path").value_or(L"(absent)");
  }
  // The values under Known Packages, as "name=data".
  std::vector<std::wstring> KnownPackages(const wchar_t* baseKey) const {
    std::vector<std::wstring> values;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(machine.RegistryRoot(), (std::wstring(baseKey) + L"Known Packages").c_str(), 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
      return values;
    for (DWORD i = 0;; ++i) {
      wchar_t name[1024];
      DWORD length = 1024;
      if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      values.push_back(std::wstring(name) + L"=" + Value(std::wstring(baseKey) + L"Known Packages", name).value_or(L"?"));
    }
    ::RegCloseKey(key);
    std::sort(values.begin(), values.end());
    return values;
  }

  test::TSimulatedMachine machine;
  test::TTempFolder logs{L"Logs"};
  std::wstring callLog = logs.Path() + L"calls.txt";
  test::TScopedEnvironment logging{L"KVCL_SIM_CALL_LOG", callLog};
  test::TInstallRecorder host;
  TPackageInstaller installer{host, LibraryPackageNames(), machine.Machine()};
};

TEST_F(Install, EveryPackageForDelphi7IsBuiltInOrderAndRegistered) {
  Target(70);
  const TDelphiCompiler ide = *host.Compiler;
  const std::wstring searchPathBefore = SearchPath(kD7Key);
  installer.InstallPackages();

  // The tools, in order: the resource compiler on every script, then the compiler on every
  // project, each in the projects' folder.
  const std::vector<TPackageProject> projects = [&] {
    TPackageBuild build;
    build.Tags = *IdeTagsForVersion(70);
    build.Packages = LibraryPackageNames();
    return build.Projects();
  }();
  ASSERT_EQ(projects.size(), 37u);
  std::vector<std::string> expected;
  const std::string folder = ProjectsFolder(L"D7") + "\t\"";
  for (const TPackageProject& project : projects)
    expected.push_back(folder + test::Ansi(ide.RootDir + L"\\Bin\\brcc32.exe\" -r " + project.Name + L".RC"));
  for (const TPackageProject& project : projects)
    expected.push_back(folder + test::Ansi(ide.CompilerPath + L"\" -U\"" + ide.SearchPath + L"\" -I\"" +
                                           ide.BrowsingPath + L"\" " + project.Name + L".dpk"));
  EXPECT_EQ(Calls(), expected);

  // Registered: the source folder appended to the search path, and every design package.
  EXPECT_EQ(SearchPath(kD7Key), searchPathBefore + L";" + machine.LibraryDir() + L"Source");
  const std::vector<std::wstring> known = KnownPackages(kD7Key);
  ASSERT_EQ(known.size(), 18u);
  EXPECT_NE(std::find(known.begin(), known.end(), ide.BplDir + L"KorButtonsD7Dsgn.bpl=KVCL Buttons Components"),
            known.end());
  EXPECT_NE(std::find(known.begin(), known.end(),
                      ide.BplDir + L"KorPDFD7Dsgn.bpl=KVCL PDF Report Components - g\u00e9n\u00e9rateur d'\u00e9tats"),
            known.end());

  // 5N maximum, 2N - 1 scripts, 2N - 1 projects, N registry entries.
  EXPECT_EQ(host.ProgressMax, 95);
  EXPECT_EQ(host.Position, 93);
  EXPECT_EQ(host.EndText, L"(success text)");
  EXPECT_TRUE(host.EndPageShown);
  EXPECT_TRUE(host.ErrorBoxes.empty());
  EXPECT_EQ(host.Statuses, (std::vector<std::wstring>{L"Compiling", L"Update registry..."}));
  const auto begin = std::find(host.Events.begin(), host.Events.end(), L"begin Korrin Installer");
  const auto end = std::find(host.Events.begin(), host.Events.end(), L"end |compiled.");
  ASSERT_NE(begin, host.Events.end());
  ASSERT_NE(end, host.Events.end());
  EXPECT_EQ(std::count(begin, end, L"linking Compiling"), 37);
  EXPECT_EQ(*(end + 1), L"destroyed");
  EXPECT_EQ(host.Events.back(), L"end page");

  // The log: the resource scripts, then the compilers' output without progress lines.
  const std::vector<std::wstring> log = host.LogTexts();
  ASSERT_GT(log.size(), 37u);
  EXPECT_EQ(log[0], L"BRCC32> Compiling KorCoreD7R.RC...");
  EXPECT_EQ(log[36], L"BRCC32> Compiling KorVISTAD7Dsgn.RC...");
  EXPECT_EQ(host.Log[37].Text.rfind(L"Borland Delphi", 0), 0u);
  EXPECT_EQ(host.Log[37].Style, logItalic);
  EXPECT_EQ(host.Log[37].Colour, vcl::clGray);
  for (const std::wstring& line : log) EXPECT_EQ(line.find(L".pas("), std::wstring::npos) << test::Ansi(line);
}

class InstallForDelphi2006 : public Install {
protected:
  InstallForDelphi2006() : Install({L"7", L"2006"}) {}
};

TEST_F(InstallForDelphi2006, OnlyTheCheckedGroupsAreBuiltWithTheIdesOwnNames) {
  Target(100);
  CheckOnly({kButtonsGroup});
  const std::wstring searchPathBefore = SearchPath(kD2006Key);
  installer.InstallPackages();

  const std::vector<std::string> calls = CompilerCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].ends_with(" KorCoreD10R.dpk"));
  EXPECT_TRUE(calls[1].ends_with(" KorButtonsD10R.dpk"));
  EXPECT_TRUE(calls[2].ends_with(" KorButtonsD10Dsgn.dpk"));
  EXPECT_EQ(calls[0].substr(0, calls[0].find('\t')), ProjectsFolder(L"D2006"));
  const std::wstring folder = machine.LibraryDir() + L"Packages\\D2006\\";
  EXPECT_TRUE(vcl::FileExists(folder + L"KorButtonsD10Dsgn.bdsproj"));
  EXPECT_FALSE(vcl::FileExists(folder + L"KorButtonsD10Dsgn.dof"));
  EXPECT_NE(test::ReadBytes(folder + L"KorCoreD10R.cfg").find("-w-UNSAFE_CAST\r\n"), std::string::npos);

  EXPECT_EQ(SearchPath(kD2006Key), searchPathBefore + L";" + machine.LibraryDir() + L"Source");
  EXPECT_EQ(KnownPackages(kD2006Key),
            std::vector<std::wstring>{host.Compiler->BplDir + L"KorButtonsD10Dsgn.bpl=KVCL Buttons Components"});
  EXPECT_EQ(KnownPackages(kD7Key), std::vector<std::wstring>{});
  EXPECT_EQ(host.ProgressMax, 10);
  EXPECT_EQ(host.Position, 8);
}

// Nothing checked: only KorCore, and still the search path; a second run appends it again and
// rebuilds nothing it has built already.
TEST_F(Install, WithNoGroupCheckedOnlyTheCoreIsBuiltAndASecondRunAppendsAgain) {
  Target(70);
  CheckOnly({});
  const std::wstring entry = L";" + machine.LibraryDir() + L"Source";
  const std::wstring before = SearchPath(kD7Key);
  installer.InstallPackages();
  EXPECT_EQ(CompilerCalls().size(), 1u);
  EXPECT_EQ(host.ProgressMax, 5);
  EXPECT_EQ(host.Position, 3);
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
  EXPECT_EQ(SearchPath(kD7Key), before + entry);

  installer.InstallPackages();
  EXPECT_EQ(installer.PackageList(), std::vector<std::wstring>{L"KorCore"});
  EXPECT_EQ(CompilerCalls().size(), 2u);
  EXPECT_EQ(SearchPath(kD7Key), before + entry + entry);
  // The second compile found its package up to date, and said so in teal.
  const auto upToDate = std::find_if(host.Log.begin(), host.Log.end(),
                                     [](const test::TLoggedLine& line) { return line.Text == L"KorCoreD7R.bpl is up to date."; });
  ASSERT_NE(upToDate, host.Log.end());
  EXPECT_EQ(upToDate->Colour, vcl::clTeal);
}

TEST_F(Install, AnEmptyOrMissingSearchPathBecomesTheSourceFolderAlone) {
  Target(70);
  CheckOnly({});
  ::RegDeleteKeyValueW(machine.RegistryRoot(), (std::wstring(kD7Key) + L"Library").c_str(), L"Search Path");
  installer.InstallPackages();
  EXPECT_EQ(SearchPath(kD7Key), L";" + machine.LibraryDir() + L"Source");
}

TEST(InstallWithErrors, ACompileErrorStopsTheBuildWhereItIsAndRegistersNothing) {
  struct TCase {
    const wchar_t* Project;
    int Number;  // j, counted from 1
  };
  for (const TCase& c : {TCase{L"KorCoreD7R", 1}, TCase{L"KorButtonsD7Dsgn", 9}}) {
    SCOPED_TRACE(test::Ansi(c.Project));
    test::TSimulatedMachine fresh;
    test::TInstallRecorder failing;
    failing.Compiler = fresh.Ide(70);
    failing.Library = fresh.LibraryDir();
    const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", std::wstring(L"@") + c.Project + L" lang de\n@" +
                                                                  c.Project + L" error");
    std::wstring searchPath;
    ReadRegistryString(fresh.RegistryRoot(), std::wstring(kD7Key) + L"Library", L"Search Path", searchPath);
    TPackageInstaller run(failing, LibraryPackageNames(), fresh.Machine());
    run.InstallPackages();

    EXPECT_EQ(failing.Position, 37 + c.Number - 1);
    EXPECT_EQ(failing.EndText, kInstallErrorText);
    EXPECT_TRUE(failing.EndPageShown);
    EXPECT_EQ(run.FailureReason(), L"Erreur");
    EXPECT_NE(std::find(failing.Events.begin(), failing.Events.end(), L"end Erreur|Aborted."), failing.Events.end());
    EXPECT_EQ(failing.Errors, 2u);  // the error and the fatal line that follows it
    std::wstring after;
    ReadRegistryString(fresh.RegistryRoot(), std::wstring(kD7Key) + L"Library", L"Search Path", after);
    EXPECT_EQ(after, searchPath);
    // The lines that stopped it are in the log, in red; nothing after them.
    ASSERT_GE(failing.Log.size(), 2u);
    const test::TLoggedLine& error = failing.Log[failing.Log.size() - 2];
    EXPECT_NE(error.Text.find(L"Fehler: "), std::wstring::npos) << test::Ansi(error.Text);
    EXPECT_EQ(error.Colour, vcl::clRed);
    EXPECT_EQ(error.Style, logRegular);
    EXPECT_NE(failing.Log.back().Text.find(L"Schwerwiegend: "), std::wstring::npos);
    EXPECT_EQ(failing.Log.back().Style, logBold);
  }
}

// A click on "Annuler" while a project compiles: that project finishes, its lines are not logged,
// and the build stops there.
TEST_F(Install, CancelDuringASlowCompileStopsAfterThatProject) {
  Target(70);
  const test::TScopedEnvironment slow(L"KVCL_SIM_DCC32", L"@KorAppD7R sleep 1500");
  bool cancelled = false;
  size_t logAtCancel = 0;
  host.OnPump = [&] {
    if (cancelled) return;
    const auto bytes = ReadFileBytes(callLog);
    if (bytes && bytes->find("KorAppD7R.dpk") != std::string::npos) {
      cancelled = true;
      logAtCancel = host.Log.size();
      host.Cancel();
    }
  };
  installer.InstallPackages();
  ASSERT_TRUE(cancelled);
  const std::vector<std::string> calls = CompilerCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[1].ends_with(" KorAppD7R.dpk"));
  EXPECT_EQ(host.Log.size(), logAtCancel);
  EXPECT_EQ(host.Position, 37 + 1);
  EXPECT_EQ(installer.FailureReason(), L"Erreur");
  EXPECT_NE(std::find(host.Events.begin(), host.Events.end(), L"end Erreur|Aborted."), host.Events.end());
  EXPECT_EQ(host.EndText, kInstallErrorText);
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
}

// A click on "Annuler" handled in the pump that follows a project's last line (the compiler has
// ended): the run ends as cancelled, whether more projects were to come or none.
TEST_F(Install, ACancelTakenAfterAProjectsOutputEndsTheRunAsCancelled) {
  struct TCase {
    std::initializer_list<int> Groups;
    size_t CompilesBeforeCancel;
    int PositionAtEnd;  // the resource scripts, then the projects that compiled
  };
  for (const TCase& run : {TCase{{}, 1, 1 + 1}, TCase{{kButtonsGroup}, 1, 3 + 1}}) {
    test::TSimulatedMachine freshMachine({L"7"});
    test::TInstallRecorder recorder;
    recorder.Compiler = freshMachine.Ide(70);
    recorder.Library = freshMachine.LibraryDir();
    recorder.Groups.assign(18, 1);
    for (int group : run.Groups) recorder.Groups[static_cast<size_t>(group)] = kCheckedGroupState;
    const std::wstring searchPathBefore = SearchPathOf(freshMachine);
    std::remove(test::Ansi(callLog).c_str());

    bool cancelled = false;
    recorder.OnPump = [&] {
      // The compiler's summary is the last line of its output: the next pump is the one after it.
      if (!cancelled && !recorder.Log.empty() && recorder.Log.back().Text.find(L" lines, ") != std::wstring::npos) {
        cancelled = true;
        recorder.Cancel();
      }
    };
    TPackageInstaller cancelledInstaller(recorder, LibraryPackageNames(), freshMachine.Machine());
    cancelledInstaller.InstallPackages();

    SCOPED_TRACE(testing::Message() << run.Groups.size() << " group(s)");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(CompilerCalls().size(), run.CompilesBeforeCancel) << "a compiler started after the cancel";
    EXPECT_NE(std::find(recorder.Events.begin(), recorder.Events.end(), L"end |Aborted."), recorder.Events.end());
    EXPECT_EQ(recorder.Position, run.PositionAtEnd);
    EXPECT_EQ(recorder.EndText, kInstallErrorText);
    EXPECT_EQ(SearchPathOf(freshMachine), searchPathBefore);
    EXPECT_EQ(std::find(recorder.Statuses.begin(), recorder.Statuses.end(), kUpdateRegistryText), recorder.Statuses.end());
  }
}

class InstallWithoutCompiler : public Install {
protected:
  InstallWithoutCompiler() : Install({L"7"}, L"--no-compiler") {}
};

// The compiler cannot be started: the runner's box once, then the build stops at the first project
// with a line saying so, and the registry is as it was.
TEST_F(InstallWithoutCompiler, StopsAtTheFirstProjectAfterOneBoxWithTheRegistryAsBefore) {
  Target(70);
  const std::wstring before = SearchPath(kD7Key);
  installer.InstallPackages();
  EXPECT_EQ(host.ErrorBoxes, std::vector<std::wstring>{kCannotExecuteMessage});
  ASSERT_FALSE(host.Log.empty());
  EXPECT_EQ(host.Log.back().Text, L"Fatal: DCC32.EXE could not be started to compile KorCoreD7R.dpk");
  EXPECT_EQ(host.Log.back().Style, logBold);
  EXPECT_EQ(host.Log.back().Colour, vcl::clRed);
  EXPECT_EQ(installer.FailureReason(), L"Erreur");
  EXPECT_NE(std::find(host.Events.begin(), host.Events.end(), L"end Erreur|Aborted."), host.Events.end());
  EXPECT_EQ(SearchPath(kD7Key), before);
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
  EXPECT_EQ(host.EndText, kInstallErrorText);
  EXPECT_TRUE(host.EndPageShown);
  EXPECT_EQ(host.Position, 37) << "only the resource scripts count as done";
}

// A library installed before, so that the older packages are in place when a compile of KorButtons'
// runtime project is scripted to end as a compiler may end.
class InstallOverAnEarlierInstall : public Install {
protected:
  void SetUp() override {
    Target(70);
    CheckOnly({kButtonsGroup});
    installer.InstallPackages();
    ASSERT_EQ(host.EndText, L"(success text)");
    ASSERT_EQ(KnownPackages(kD7Key).size(), 1u);
  }

  struct TCase {
    const char* Name;
    std::vector<const wchar_t*> Script;  // directives for KorButtonsD7R
    const wchar_t* Line;                 // the installer's own line that stops the build; none: no such line
    bool Fails;
    const wchar_t* Said = nullptr;  // a line of the compiler's that the log holds
    std::function<void()> Prepare = {};
  };

  // One install per case over the earlier one: where the build stopped, the line that stopped it
  // (last in the log, bold red), the registry and the end text.
  void Check(const TCase& c) {
    SCOPED_TRACE(c.Name);
    if (c.Prepare) c.Prepare();
    std::wstring script;
    for (const wchar_t* directive : c.Script) script += L"@KorButtonsD7R " + std::wstring(directive) + L"\n";
    const test::TScopedEnvironment scripted(L"KVCL_SIM_DCC32", script);
    std::remove(test::Ansi(callLog).c_str());
    const std::wstring searchPathBefore = SearchPath(kD7Key);
    const std::vector<std::wstring> knownBefore = KnownPackages(kD7Key);

    test::TInstallRecorder recorder;
    recorder.Compiler = host.Compiler;
    recorder.Library = host.Library;
    recorder.Groups = host.Groups;
    TPackageInstaller run(recorder, LibraryPackageNames(), machine.Machine());
    run.InstallPackages();

    std::vector<std::string> compiled;
    for (const std::string& call : CompilerCalls()) compiled.push_back(call.substr(call.rfind(' ') + 1));
    std::vector<std::string> expected = {"KorCoreD7R.dpk", "KorButtonsD7R.dpk"};
    if (!c.Fails) expected.push_back("KorButtonsD7Dsgn.dpk");
    EXPECT_EQ(compiled, expected) << "the build stops at the project that failed";
    size_t installersLines = 0;
    for (const test::TLoggedLine& line : recorder.Log)
      if (line.Text.starts_with(L"Fatal: DCC32.EXE ")) ++installersLines;
    if (c.Said != nullptr) {
      const auto said = std::find_if(recorder.Log.begin(), recorder.Log.end(),
                                     [&](const test::TLoggedLine& line) { return line.Text == c.Said; });
      EXPECT_NE(said, recorder.Log.end()) << test::Ansi(c.Said);
    }
    if (c.Line != nullptr) {
      EXPECT_EQ(installersLines, 1u);
      ASSERT_FALSE(recorder.Log.empty());
      EXPECT_EQ(recorder.Log.back().Text, c.Line);
      EXPECT_EQ(recorder.Log.back().Style, logBold);
      EXPECT_EQ(recorder.Log.back().Colour, vcl::clRed);
    } else {
      EXPECT_EQ(installersLines, 0u);
    }
    EXPECT_EQ(recorder.EndText, c.Fails ? kInstallErrorText : L"(success text)");
    EXPECT_TRUE(recorder.EndPageShown);
    EXPECT_EQ(KnownPackages(kD7Key), knownBefore);
    EXPECT_EQ(SearchPath(kD7Key), c.Fails ? searchPathBefore : searchPathBefore + L";" + machine.LibraryDir() + L"Source");
    if (HasFailure())
      for (const test::TLoggedLine& line : recorder.Log) std::printf("  %s\n", test::Ansi(line.Text).c_str());
  }

  std::wstring Package() const { return host.Compiler->BplDir + L"KorButtonsD7R.bpl"; }
};

// A non-zero exit code, or an exit with 0 that wrote no package, without an error line: the older
// package must not be taken for a new one.
TEST_F(InstallOverAnEarlierInstall, ACompileThatFailedWithoutAnErrorLineStopsTheBuild) {
  const std::wstring notWritten =
      L"Fatal: DCC32.EXE ended without writing " + Package() + L" while compiling KorButtonsD7R.dpk";
  const TCase cases[] = {
      {"ended from the task manager", {L"exit 1"},
       L"Fatal: DCC32.EXE ended with exit code 1 while compiling KorButtonsD7R.dpk", true},
      {"a run-time error", {L"line Runtime error 217 at 0040A1B2", L"exit 217"},
       L"Fatal: DCC32.EXE ended with exit code 217 while compiling KorButtonsD7R.dpk", true,
       L"Runtime error 217 at 0040A1B2"},
      {"exit(-1), which is no failure to start", {L"exit 0xFFFFFFFF"},
       L"Fatal: DCC32.EXE ended with exit code 0xFFFFFFFF while compiling KorButtonsD7R.dpk", true},
      {"a breakpoint", {L"exit 0x80000003"},
       L"Fatal: DCC32.EXE ended abnormally (exit code 0x80000003) while compiling KorButtonsD7R.dpk", true},
      {"an access violation", {L"exit 0xC0000005"},
       L"Fatal: DCC32.EXE ended abnormally (exit code 0xC0000005) while compiling KorButtonsD7R.dpk", true},
      {"an edition without command-line compiling", {L"line This edition cannot compile from the command line.", L"exit 0"},
       notWritten.c_str(), true},
      {"another project's up-to-date line", {L"line KorCoreD7R.bpl is up to date.", L"exit 0"}, notWritten.c_str(), true},
  };
  for (const TCase& c : cases) Check(c);
}

// A compile that succeeded (with warnings, or finding its package up to date) goes on; one that
// said its error gets no line of the installer's after it.
TEST_F(InstallOverAnEarlierInstall, ACompileThatSucceededOrSaidItsErrorGetsNoLineOfTheInstallers) {
  const std::wstring project = machine.LibraryDir() + L"Packages\\D7\\KorButtonsD7R.dpk";
  const std::string projectText = test::ReadBytes(project);
  const auto lastWrite = [this] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(Package().c_str(), GetFileExInfoStandard, &data);
    return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  };
  const ULONGLONG builtBefore = lastWrite();
  // Written again, the project is newer than its package: the package is built anew.
  Check({"warnings", {L"warning"}, nullptr, false, L"KorButtonsD7R.dpk(14) Warning: Comparison always evaluates to True",
         [&] { test::WriteBytes(project, projectText); }});
  EXPECT_NE(lastWrite(), builtBefore) << "the package was not built anew";
  Check({"up to date", {}, nullptr, false, L"KorButtonsD7R.bpl is up to date."});
  Check({"an error line", {L"error"}, nullptr, true,
         L"KorButtonsD7R.dpk(20) Fatal: Could not compile used unit 'KorButtonsD7R.dpk'"});
}

// Only the system's fault statuses read as a crash; any other code is the program's own.
TEST(CompilerExitCode, OnlyTheSystemsFaultStatusesAreAbnormalEnds) {
  for (const DWORD code : {0xC0000000u, 0xC0000005u, 0xC00000FDu, 0xC0FFFFFFu, 0x80000001u, 0x80000003u, 0x80000004u})
    EXPECT_TRUE(EndedAbnormally(code)) << std::hex << code;
  for (const DWORD code : {0u, 1u, 217u, 259u, 0x80000000u, 0x80000005u, 0xBFFFFFFFu, 0xC1000000u, 0xE0434352u, 0xFFFFFFFFu})
    EXPECT_FALSE(EndedAbnormally(code)) << std::hex << code;
}

TEST_F(Install, AFailureHalfwayThroughTheRegistrationPutsTheRegistryBack) {
  Target(70);
  const std::wstring knownKey = std::wstring(kD7Key) + L"Known Packages";
  const std::wstring buttons = host.Compiler->BplDir + L"KorButtonsD7Dsgn.bpl";
  TRegistryKey(machine.RegistryRoot(), knownKey).WriteString(buttons, L"an older description");
  const std::vector<std::wstring> knownBefore = KnownPackages(kD7Key);
  // Stored as an expandable string, as the IDE may store it: put back with that type too.
  const std::wstring before = SearchPath(kD7Key);
  TRegistryKey(machine.RegistryRoot(), std::wstring(kD7Key) + L"Library").WriteString(L"Search Path", before, REG_EXPAND_SZ);
  SpoilAPackageOnceTheRegistrationBegins();
  EXPECT_THROW(installer.InstallPackages(), EPackageError);
  EXPECT_EQ(SearchPath(kD7Key), before);
  EXPECT_EQ(SearchPathType(kD7Key), static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(KnownPackages(kD7Key), knownBefore);
}

// The keys a registration made are gone again when it is rolled back: the IDE is left exactly as
// it was.
TEST_F(Install, ARolledBackRegistrationRemovesTheKeysItMade) {
  Target(70);
  ASSERT_EQ(::RegDeleteTreeW(machine.RegistryRoot(), (std::wstring(kD7Key) + L"Library").c_str()), ERROR_SUCCESS);
  SpoilAPackageOnceTheRegistrationBegins();
  EXPECT_THROW(installer.InstallPackages(), EPackageError);
  for (const wchar_t* key : {L"Library", L"Known Packages"}) {
    HKEY opened = nullptr;
    EXPECT_EQ(::RegOpenKeyExW(machine.RegistryRoot(), (std::wstring(kD7Key) + key).c_str(), 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND)
        << test::Ansi(key);
    if (opened != nullptr) ::RegCloseKey(opened);
  }
}

// An install and an uninstall write a search path back with the type it had.
TEST_F(Install, AnExpandableSearchPathStaysExpandable) {
  Target(70);
  CheckOnly({});
  const std::wstring before = SearchPath(kD7Key);
  TRegistryKey(machine.RegistryRoot(), std::wstring(kD7Key) + L"Library").WriteString(L"Search Path", before, REG_EXPAND_SZ);
  installer.InstallPackages();
  EXPECT_EQ(SearchPath(kD7Key), before + L";" + machine.LibraryDir() + L"Source");
  EXPECT_EQ(SearchPathType(kD7Key), static_cast<DWORD>(REG_EXPAND_SZ));
  installer.Uninstall();
  EXPECT_EQ(SearchPath(kD7Key), before);
  EXPECT_EQ(SearchPathType(kD7Key), static_cast<DWORD>(REG_EXPAND_SZ));
}

TEST_F(Install, AKeyThatCannotBeOpenedEndsTheInstallWithTheRegistryWriteError) {
  Target(70);
  CheckOnly({kButtonsGroup});
  const test::TDeniedRegistryKey denied(machine.RegistryRoot(), std::wstring(kD7Key) + L"Library");
  try {
    installer.InstallPackages();
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), L"Echec \u00e0 la d\u00e9finition des donn\u00e9es pour 'Search Path'");
  }
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
  EXPECT_FALSE(host.EndPageShown);
}

TEST_F(Install, AnOptionFileThatCannotBeWrittenEndsTheInstallBeforeAnyTool) {
  Target(70);
  const std::wstring cfg = machine.LibraryDir() + L"Packages\\D7\\KorButtonsD7R.cfg";
  test::WriteBytes(cfg, "-$A8\r\n");
  // Held open without sharing, as another program can hold a file.
  const HANDLE held = ::CreateFileW(cfg.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(installer.InstallPackages(), vcl::EFCreateError);
  ::CloseHandle(held);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(std::find(host.Events.begin(), host.Events.end(), L"begin Korrin Installer"), host.Events.end());
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
}

// The wizard lets the user start again after an error escaped the install: the second run builds
// each chosen package once, as a first run would.
TEST_F(Install, ARunAfterAnEscapedErrorBuildsEachPackageOnce) {
  Target(70);
  CheckOnly({kButtonsGroup});
  {
    const std::wstring cfg = machine.LibraryDir() + L"Packages\\D7\\KorButtonsD7R.cfg";
    test::WriteBytes(cfg, "-$A8\r\n");
    const HANDLE held = ::CreateFileW(cfg.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(installer.InstallPackages(), vcl::EFCreateError);
    ::CloseHandle(held);
  }
  installer.InstallPackages();
  EXPECT_EQ(installer.PackageList(), (std::vector<std::wstring>{L"KorCore", L"KorButtons"}));
  EXPECT_EQ(host.ProgressMax, 10);
  EXPECT_EQ(CompilerCalls().size(), 3u);
  EXPECT_EQ(KnownPackages(kD7Key).size(), 1u);
}

// Delphi's package folder in a folder a normal user cannot write (Program Files): the compiler's
// writes go to the user's VirtualStore, where the install reads the packages back and finds what
// they need, and the uninstall removes them from.
TEST_F(Install, PackagesTheCompilerWroteToTheVirtualStoreAreReadAndRemovedThere) {
  Target(70);
  CheckOnly({kButtonsGroup});
  const std::wstring store = machine.Folder().Path() + L"VirtualStore";
  TLoadEnvironment redirecting = machine.Machine();
  redirecting.Store = TVirtualStore(store, {machine.Folder().Path() + L"Borland"});
  const test::TScopedEnvironment redirected(L"KVCL_SIM_DCC32", L"virtualstore " + store);
  TPackageInstaller redirectedInstaller(host, LibraryPackageNames(), redirecting);
  redirectedInstaller.InstallPackages();

  const std::wstring design = host.Compiler->BplDir + L"KorButtonsD7Dsgn.bpl";
  const std::wstring copy = redirecting.Store.CopyOf(design);
  EXPECT_FALSE(vcl::FileExists(design)) << "the compiler wrote past the redirection";
  EXPECT_TRUE(vcl::FileExists(copy));
  EXPECT_EQ(host.EndText, L"(success text)");
  EXPECT_TRUE(host.ErrorBoxes.empty());
  EXPECT_EQ(KnownPackages(kD7Key), std::vector<std::wstring>{design + L"=KVCL Buttons Components"});
  for (const test::TLoggedLine& line : host.Log) EXPECT_EQ(line.Text.rfind(L"Warning: ", 0), std::wstring::npos);

  redirectedInstaller.Uninstall();
  EXPECT_FALSE(vcl::FileExists(copy));
  EXPECT_FALSE(vcl::FileExists(redirecting.Store.CopyOf(host.Compiler->BplDir + L"KorCoreD7R.bpl")));
  const std::vector<std::wstring> log = host.LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(), L"Deleting File: KorButtonsD7Dsgn.bpl..."), log.end());
  EXPECT_TRUE(KnownPackages(kD7Key).empty());
}

TEST_F(Install, WithoutATargetIdeNothingIsWrittenOrRun) {
  host.Library = machine.LibraryDir();
  try {
    installer.InstallPackages();
    FAIL() << "no error";
  } catch (const ENoTargetIde& error) {
    EXPECT_EQ(error.Message(), kNoIdeForInstallText);
  }
  EXPECT_FALSE(vcl::FileExists(machine.LibraryDir() + L"Packages\\D7\\KorCoreD7R.cfg"));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(host.ProgressMax, -1);
  EXPECT_EQ(host.EndText, L"(success text)");
}

// An IDE whose search path would make the compile command too long for the system gets its paths
// through each project's .cfg; the build goes on as before.
TEST_F(Install, PathsTooLongForTheCommandLineGoThroughTheCfg) {
  Target(70);
  CheckOnly({kButtonsGroup});
  std::wstring longPath = host.Compiler->SearchPath;
  while (longPath.size() < 40000) longPath += L";C:\\Program Files\\Another Vendor\\Component Library\\Lib";
  host.Compiler->SearchPath = longPath;
  installer.InstallPackages();

  const std::vector<std::string> calls = CompilerCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], ProjectsFolder(L"D7") + "\t\"" + test::Ansi(host.Compiler->CompilerPath) + "\" KorCoreD7R.dpk");
  const std::string cfg = test::ReadBytes(machine.LibraryDir() + L"Packages\\D7\\KorButtonsD7Dsgn.cfg");
  EXPECT_TRUE(cfg.ends_with("-U\"" + test::Ansi(longPath) + "\"\r\n-I\"" + test::Ansi(host.Compiler->BrowsingPath) +
                            "\"\r\n"));
  EXPECT_EQ(host.Position, 8);
  EXPECT_EQ(host.EndText, L"(success text)");
}

// Projects and compiler output that are not what they should be end as the procedure says, never
// in a crash, and touch nothing else.
TEST_F(Install, BadProjectsAndOddOutputGetTheirOutcome) {
  Target(70);
  CheckOnly({kButtonsGroup});
  const std::wstring folder = machine.LibraryDir() + L"Packages\\D7\\";
  const std::wstring designPackage = host.Compiler->BplDir + L"KorButtonsD7Dsgn.bpl";
  const std::string runtime = test::ReadBytes(folder + L"KorButtonsD7R.dpk");
  const std::string design = test::ReadBytes(folder + L"KorButtonsD7Dsgn.dpk");
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    const wchar_t* Script;  // KVCL_SIM_DCC32
    bool Builds;
  };
  const TCase cases[] = {
      {"empty design project", [&] { test::WriteBytes(folder + L"KorButtonsD7Dsgn.dpk", ""); }, L"", true},
      {"binary design project",
       [&] { test::WriteBytes(folder + L"KorButtonsD7Dsgn.dpk", std::string("\x00\xFF\x01{$DESCRIPTION\x80'", 17)); },
       L"", true},
      {"missing runtime project", [&] { ::DeleteFileW((folder + L"KorButtonsD7R.dpk").c_str()); }, L"", false},
      {"zero bytes and a line without a break", [] {}, L"@KorButtonsD7R raw a\\0b\\r\\nno break at the end", true},
      {"a megabyte of output", [] {}, L"@KorButtonsD7R flood 1000000", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::WriteBytes(folder + L"KorButtonsD7R.dpk", runtime);
    test::WriteBytes(folder + L"KorButtonsD7Dsgn.dpk", design);
    c.Prepare();
    const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", c.Script);
    host.EndText = L"(success text)";
    host.Log.clear();
    installer.InstallPackages();
    EXPECT_EQ(host.EndText, c.Builds ? L"(success text)" : kInstallErrorText);
    for (const test::TLoggedLine& line : host.Log) EXPECT_EQ(line.Text.find(L'\0'), std::wstring::npos);
    if (c.Builds && std::string(c.Name).find("project") != std::string::npos) {
      EXPECT_EQ(Value(std::wstring(kD7Key) + L"Known Packages", designPackage), L"(sans titre)");
    }
  }
}

// The runner never starts a command the system would refuse or cut.
// The longest command of the run decides whether the paths go through the .cfg files, and the
// system's limit is exact: a command of 32 766 characters fits, one more does not.
TEST(CommandLineLimit, TheLongestCommandDecidesAtTheExactLimit) {
  TPackageBuild build;
  build.Compiler.CompilerPath = L"C:\\Delphi7\\Bin\\DCC32.EXE";
  build.Compiler.BrowsingPath = L"C:\\Delphi7\\Source";
  build.Tags = *IdeTagsForVersion(70);
  build.Packages = {kCorePackage, L"KorNonVisual"};  // KorCoreD7R first, KorNonVisualD7Dsgn the longest
  const TPackageProject first = build.Projects().front();
  const TPackageProject longest = build.Projects().back();
  ASSERT_LT(first.Name.size(), longest.Name.size());

  for (const size_t length : {kMaxCommandLine - 1, kMaxCommandLine, kMaxCommandLine + 1}) {
    build.Compiler.SearchPath.clear();
    build.Compiler.SearchPath.resize(length - build.CompileCommand(longest).size(), L'x');
    ASSERT_EQ(build.CompileCommand(longest).size(), length);
    ASSERT_LT(build.CompileCommand(first).size(), kMaxCommandLine) << "the first command alone must fit";
    EXPECT_EQ(build.CommandsTooLong(), length > kMaxCommandLine) << "a longest command of " << length;
  }
}

TEST(CommandLineLimit, ALongerCommandIsNotStarted) {
  test::TRecordingHost host;
  const std::wstring command = L"\"" + test::BinFolder() + L"DCC32.EXE\" " + std::wstring(kMaxCommandLine, L'x');
  EXPECT_EQ(RunAndCapture(command, L"", host), "");
  EXPECT_EQ(host.ErrorBoxes, std::vector<std::wstring>{kCannotExecuteMessage});
}

}  // namespace
