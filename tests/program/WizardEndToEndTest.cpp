// KVCLInstall.exe as a user runs it: copied into a library folder whose path has blanks and
// accents, started as its own process on a machine with simulated IDEs registered in the user's
// own Borland keys, and driven only with the pointer (real input) at the places its layout puts
// its controls. What it did is read where a user would find it: the tools it ran (their call log),
// the files it built, the IDE's registry settings, its process log, the windows it showed and its
// exit code.
//
// The end page's text is drawn by a windowless label: from outside the program only which page
// is shown can be seen, not what it reads.

#include "PackageModule.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "VersionFixture.h"
#include "WizardDriver.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test::TWizardPage;

// Group rows of the package tree, all groups collapsed.
constexpr int kButtonsRow = 3, kChartsRow = 4, kDocksRow = 8, kPdfRow = 14;

// An install of all 19 packages takes 15 to 25 s under Wine, more on a loaded machine.
constexpr auto kFullInstall = 240s;
constexpr auto kSmallInstall = 90s;

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != L'\r' && text[at] != L'\n') continue;
    if (at > start) lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return lines;
}

size_t CountLinesContaining(const std::wstring& text, const std::wstring& part) {
  const std::vector<std::wstring> lines = Lines(text);
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) { return line.find(part) != std::wstring::npos; }));
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::wstring> Without(std::vector<std::wstring> names, const std::vector<std::wstring>& left) {
  std::erase_if(names, [&](const std::wstring& name) { return Contains(left, name); });
  return names;
}

// "X.dpk" -> "X" + extension.
std::wstring Renamed(const std::wstring& project, const std::wstring& extension) {
  return project.substr(0, project.rfind(L'.')) + extension;
}

std::vector<std::wstring> ScriptsOf(const std::vector<std::wstring>& projects) {
  std::vector<std::wstring> scripts;
  for (const std::wstring& project : projects) scripts.push_back(Renamed(project, L".RC"));
  return scripts;
}

class WizardEndToEnd : public testing::Test, public test::TWizardSteps {
protected:
  // What went wrong is told by what the program showed and ran.
  void TearDown() override {
    if (HasFailure() && wizard) {
      PrintWizard();
      std::printf("The tools' calls:\n");
      for (const test::TToolCall& call : machine->Calls()) std::printf("  %s\n", test::Ansi(call.CommandLine).c_str());
    }
    EndWizard();
  }

  // The machine with these IDEs; `compilerScript` scripts the simulated compiler.
  void Prepare(const std::vector<std::wstring>& ides, const std::wstring& compilerScript = L"") {
    machine.emplace(ides);
    callLog.emplace(L"KVCL_SIM_CALL_LOG", machine->CallLog());
    if (!compilerScript.empty()) script.emplace(L"KVCL_SIM_DCC32", compilerScript);
    for (const std::wstring& ide : ides) searchPathBefore[ide] = SearchPath(ide);
  }
  // The program started on the machine.
  void Launch(const std::wstring& arguments = L"") {
    wizard.emplace(machine->InstallerPath(), arguments);
    ASSERT_NE(wizard->Window(), nullptr);
  }
  void Start(const std::vector<std::wstring>& ides, const std::wstring& arguments = L"",
             const std::wstring& compilerScript = L"") {
    Prepare(ides, compilerScript);
    Launch(arguments);
  }

  // From the welcome page of an install, which the wizard must show, to its package page.
  void WalkToThePackagePage() {
    ASSERT_EQ(wizard->Page(), TWizardPage::Welcome);
    NextToThePackagePage();
  }

  // Starts the process step and waits for the end page.
  void RunTheProcess(std::chrono::seconds timeout) {
    ASSERT_EQ(wizard->Page(), TWizardPage::Process);
    wizard->ClickNext();
    ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, timeout)) << "the process step did not end";
  }

  // "Fermer" on the end page ends the program with 0.
  void Close() {
    ASSERT_EQ(wizard->Page(), TWizardPage::End);
    wizard->ClickNext();
    EXPECT_EQ(wizard->WaitForExit(30s), 0);
  }

  // Waits until the compiler was started on `count` projects.
  bool WaitForCompiles(size_t count, std::chrono::seconds timeout) const {
    return test::WaitUntil([&] { return machine->CompiledProjects().size() >= count; }, timeout);
  }

  std::wstring SearchPath(const std::wstring& ide) const {
    return test::UserValue(test::BorlandKey(ide) + L"Library", L"Search Path").value_or(L"(absent)");
  }
  std::wstring ExtendedSearchPath(const std::wstring& ide) {
    return searchPathBefore[ide] + L";" + machine->LibraryDir() + L"Source";
  }
  std::map<std::wstring, std::wstring> KnownPackages(const std::wstring& ide) const {
    return test::UserValues(test::BorlandKey(ide) + L"Known Packages");
  }
  std::wstring ProjectsFolder(const std::wstring& tag) const { return machine->LibraryDir() + L"Packages\\" + tag; }

  // The IDE's registry settings and package folder hold exactly the install of `packages`.
  void ExpectRegistered(const std::wstring& ide, const std::vector<std::wstring>& packages) {
    EXPECT_EQ(SearchPath(ide), ExtendedSearchPath(ide));
    const std::map<std::wstring, std::wstring> known = KnownPackages(ide);
    std::vector<std::wstring> names;
    for (const auto& [name, description] : known) {
      names.push_back(name);
      EXPECT_TRUE(description.starts_with(L"KVCL ") && description.find(L"Components") != std::wstring::npos)
          << test::Ansi(name) << " registered as " << test::Ansi(description);
    }
    std::vector<std::wstring> expected;
    for (const std::wstring& package : packages)
      if (package != L"KorCore") expected.push_back(machine->BplDir(ide) + package + test::PackageSuffix(ide) + L"Dsgn.bpl");
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    for (const std::wstring& project : test::ProjectsOf(packages, ide))
      EXPECT_TRUE(vcl::FileExists(machine->BplDir(ide) + Renamed(project, L".bpl"))) << test::Ansi(project) << " not built";
  }

  void ExpectNothingRegistered(const std::wstring& ide) {
    EXPECT_EQ(SearchPath(ide), searchPathBefore[ide]);
    EXPECT_TRUE(KnownPackages(ide).empty());
  }

  std::optional<test::TUserMachine> machine;
  std::optional<test::TScopedEnvironment> callLog;
  std::optional<test::TScopedEnvironment> script;
  std::map<std::wstring, std::wstring> searchPathBefore;
};

TEST_F(WizardEndToEnd, DefaultInstallForDelphi7BuildsAndRegistersEveryPackage) {
  Start({L"7"});
  EXPECT_FALSE(wizard->PrevButtonShown());
  Next(TWizardPage::Task);
  EXPECT_TRUE(wizard->PrevButtonShown());
  Next(TWizardPage::Target);
  for (const auto& [caption, enabled] : wizard->Targets()) EXPECT_EQ(enabled, caption == L"Delphi 7") << test::Ansi(caption);
  Next(TWizardPage::Packages);
  Next(TWizardPage::Process);

  wizard->ClickNext();
  EXPECT_NE(wizard->WaitForCompileDialog(60s), nullptr) << "no compile dialog";
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, kFullInstall)) << "the install did not end";
  EXPECT_EQ(wizard->CompileDialog(), nullptr);
  EXPECT_FALSE(wizard->PrevButtonShown());

  // Every script, then every project, in the library's order, in the library's own folders.
  const std::vector<std::wstring> projects = test::ProjectsOf(test::PackageNames(), L"7");
  ASSERT_EQ(projects.size(), 37u);
  EXPECT_EQ(machine->CompiledScripts(), ScriptsOf(projects));
  EXPECT_EQ(machine->CompiledProjects(), projects);
  for (const test::TToolCall& call : machine->Calls()) {
    EXPECT_EQ(call.Folder, ProjectsFolder(L"D7")) << test::Ansi(call.CommandLine);
    if (call.Program == L"DCC32.EXE") {
      EXPECT_TRUE(call.CommandLine.starts_with(L"\"" + machine->RootDir(L"7") + L"Bin\\DCC32.EXE\" -U\""))
          << test::Ansi(call.CommandLine);
    }
  }
  for (const std::wstring& project : projects) {
    EXPECT_TRUE(vcl::FileExists(ProjectsFolder(L"D7") + L"\\" + Renamed(project, L".dof"))) << test::Ansi(project);
    EXPECT_TRUE(vcl::FileExists(ProjectsFolder(L"D7") + L"\\" + Renamed(project, L".cfg"))) << test::Ansi(project);
  }

  ExpectRegistered(L"7", test::PackageNames());
  const std::map<std::wstring, std::wstring> known = KnownPackages(L"7");
  const std::wstring bpl = machine->BplDir(L"7");
  EXPECT_EQ(known.at(bpl + L"KorButtonsD7Dsgn.bpl"), L"KVCL Buttons Components");
  EXPECT_EQ(known.at(bpl + L"KorPDFD7Dsgn.bpl"), L"KVCL PDF Report Components - g\u00e9n\u00e9rateur d'\u00e9tats");

  // The log: one line per script, the compiler's banners and linker lines, no progress lines.
  const std::wstring log = wizard->LogText();
  const std::vector<std::wstring> lines = Lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), L"BRCC32> Compiling KorCoreD7R.RC...");
  EXPECT_EQ(CountLinesContaining(log, L"BRCC32> Compiling "), 37u);
  EXPECT_EQ(CountLinesContaining(log, L"Turbo Incremental Link"), 37u);
  EXPECT_EQ(CountLinesContaining(log, L".pas("), 0u) << "progress lines were logged";
  Close();

  // A build machine's run of the same install logs the same lines, after the one naming the IDE.
  // (Built packages left in place would be up to date: the compiler would say less.)
  std::string output;
  ASSERT_EQ(test::RunProgramReadingOutput(L"\"" + machine->InstallerPath() + L"\" -silent uninstall -ide 7", output), 0);
  const std::wstring logFile = machine->LibraryDir() + L"silent.log";
  ASSERT_EQ(test::RunProgramReadingOutput(L"\"" + machine->InstallerPath() + L"\" -silent install -ide 7 -log \"" +
                                              logFile + L"\"", output), 0);
  std::vector<std::wstring> silentLines = Lines(test::FromUtf8(test::ReadBytes(logFile)));
  ASSERT_FALSE(silentLines.empty());
  EXPECT_TRUE(silentLines.front().starts_with(L"IDE: Delphi 7 in ")) << test::Ansi(silentLines.front());
  silentLines.erase(silentLines.begin());
  EXPECT_EQ(silentLines.size(), lines.size());
  const auto [silent, wizardLine] = std::mismatch(silentLines.begin(), silentLines.end(), lines.begin(), lines.end());
  if (silent != silentLines.end() || wizardLine != lines.end())
    ADD_FAILURE() << "line " << (silent - silentLines.begin() + 1) << " differs: without a window \""
                  << (silent != silentLines.end() ? test::Ansi(*silent) : "(none)") << "\", in the wizard \""
                  << (wizardLine != lines.end() ? test::Ansi(*wizardLine) : "(none)") << "\"";
}

TEST_F(WizardEndToEnd, Delphi2006ChosenByItsRadioButtonIsTheTarget) {
  Start({L"7", L"2006"});
  Next(TWizardPage::Task);
  Next(TWizardPage::Target);
  for (const auto& [caption, enabled] : wizard->Targets())
    EXPECT_EQ(enabled, caption == L"Delphi 7" || caption == L"Delphi 2006") << test::Ansi(caption);
  wizard->ClickTarget(L"Delphi 2006");
  Next(TWizardPage::Packages);
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  RunTheProcess(kSmallInstall);

  const std::vector<std::wstring> projects{L"KorCoreD10R.dpk", L"KorButtonsD10R.dpk", L"KorButtonsD10Dsgn.dpk"};
  EXPECT_EQ(machine->CompiledProjects(), projects);
  for (const test::TToolCall& call : machine->Calls()) {
    EXPECT_EQ(call.Folder, ProjectsFolder(L"D2006")) << test::Ansi(call.CommandLine);
    if (call.Program == L"DCC32.EXE") {
      EXPECT_TRUE(call.CommandLine.starts_with(L"\"" + machine->RootDir(L"2006") + L"Bin\\DCC32.EXE\""))
          << test::Ansi(call.CommandLine);
    }
  }
  for (const std::wstring& project : projects)
    EXPECT_TRUE(vcl::FileExists(ProjectsFolder(L"D2006") + L"\\" + Renamed(project, L".bdsproj"))) << test::Ansi(project);
  ExpectRegistered(L"2006", {L"KorCore", L"KorButtons"});
  EXPECT_EQ(KnownPackages(L"2006").at(machine->BplDir(L"2006") + L"KorButtonsD10Dsgn.bpl"), L"KVCL Buttons Components");
  ExpectNothingRegistered(L"7");
  Close();
}

// Two groups unchecked by their boxes leave exactly their packages out. A box clicked twice is as
// it was; a click on a group's caption changes nothing.
TEST_F(WizardEndToEnd, GroupsUncheckedInTheTreeAreLeftOutOfTheBuild) {
  Start({L"7"});
  WalkToThePackagePage();
  wizard->ClickGroupCheckBox(kDocksRow);
  wizard->ClickGroupCheckBox(kPdfRow);
  wizard->ClickGroupCheckBox(kButtonsRow);
  wizard->ClickGroupCheckBox(kButtonsRow);
  wizard->ClickGroupCaption(kChartsRow);
  Next(TWizardPage::Process);
  RunTheProcess(kFullInstall);

  const std::vector<std::wstring> packages = Without(test::PackageNames(), {L"KorDocks", L"KorPDF"});
  ASSERT_EQ(packages.size(), 17u);
  const std::vector<std::wstring> projects = test::ProjectsOf(packages, L"7");
  EXPECT_EQ(machine->CompiledScripts(), ScriptsOf(projects));
  EXPECT_EQ(machine->CompiledProjects(), projects);
  ExpectRegistered(L"7", packages);
  Close();
}

// Started with -uninst on a machine where the library is installed into Delphi 7 and Delphi 2006,
// the oldest IDE is the target: its packages and settings go, the other IDE's stay.
TEST_F(WizardEndToEnd, UninstallFromTheCommandLineRemovesTheLibraryFromTheOldestIde) {
  Prepare({L"7", L"2006"});
  machine->SeedInstalledLibrary(L"7");
  machine->SeedInstalledLibrary(L"2006");
  const std::wstring otherPackage = L"C:\\Autres\\AutreD7.bpl";
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", otherPackage, L"Another library");
  const std::map<std::wstring, std::wstring> known2006 = KnownPackages(L"2006");
  const std::wstring searchPath2006 = SearchPath(L"2006");
  Launch(L"-uninst");

  ASSERT_EQ(wizard->Page(), TWizardPage::Target);
  EXPECT_FALSE(wizard->PrevButtonShown());
  Next(TWizardPage::Process);
  EXPECT_TRUE(wizard->PrevButtonShown());
  RunTheProcess(60s);

  for (const std::wstring& project : test::ProjectsOf(test::PackageNames(), L"7")) {
    EXPECT_FALSE(vcl::FileExists(machine->BplDir(L"7") + Renamed(project, L".bpl"))) << test::Ansi(project);
    EXPECT_FALSE(vcl::FileExists(machine->BplDir(L"7") + Renamed(project, L".dcp"))) << test::Ansi(project);
  }
  EXPECT_EQ(SearchPath(L"7"), searchPathBefore[L"7"]);
  EXPECT_EQ(KnownPackages(L"7"), (std::map<std::wstring, std::wstring>{{otherPackage, L"Another library"}}));
  EXPECT_EQ(KnownPackages(L"2006"), known2006);
  EXPECT_EQ(SearchPath(L"2006"), searchPath2006);
  EXPECT_TRUE(vcl::FileExists(machine->BplDir(L"2006") + L"KorCoreD10R.bpl"));
  EXPECT_TRUE(machine->Calls().empty()) << "the uninstall ran a tool";

  const std::vector<std::wstring> lines = Lines(wizard->LogText());
  EXPECT_TRUE(Contains(lines, L"Deleting File: KorCoreD7R.bpl...")) << test::Ansi(wizard->LogText());
  EXPECT_TRUE(Contains(lines, L"Deleting 'Search Path' Registry Entry..."));
  EXPECT_TRUE(Contains(lines, L"Deleting 'Known Packages' Value Entry (KorVISTAD7Dsgn.bpl)..."));
  Close();
}

// The uninstall row of the task page: the package page is skipped.
TEST_F(WizardEndToEnd, UninstallChosenOnTheTaskPage) {
  Prepare({L"7"});
  machine->SeedInstalledLibrary(L"7");
  Launch();
  Next(TWizardPage::Task);
  wizard->ClickUninstallRow();
  Next(TWizardPage::Target);
  Next(TWizardPage::Process);
  RunTheProcess(60s);

  EXPECT_FALSE(vcl::FileExists(machine->BplDir(L"7") + L"KorButtonsD7Dsgn.bpl"));
  EXPECT_EQ(SearchPath(L"7"), searchPathBefore[L"7"]);
  EXPECT_TRUE(KnownPackages(L"7").empty());
  EXPECT_TRUE(machine->Calls().empty()) << "the uninstall ran a tool";
  Close();
}

// An error in a project stops the build after it; the dialog waits for OK, then the end page
// comes and nothing is registered.
TEST_F(WizardEndToEnd, CompileErrorAnsweredWithOkEndsWithoutRegistering) {
  Start({L"7"}, L"", L"@KorButtonsD7R error");
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  wizard->ClickNext();

  ASSERT_TRUE(test::WaitUntil([&] { return wizard->CompileDialogButtonCaption() == L"OK"; }, kSmallInstall))
      << "the compile dialog does not wait for OK";
  EXPECT_EQ(wizard->Page(), TWizardPage::Process);
  wizard->ClickCompileDialogButton();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, 30s));
  EXPECT_EQ(wizard->CompileDialog(), nullptr);

  EXPECT_EQ(machine->CompiledProjects(), (std::vector<std::wstring>{L"KorCoreD7R.dpk", L"KorButtonsD7R.dpk"}));
  ExpectNothingRegistered(L"7");
  EXPECT_TRUE(Contains(Lines(wizard->LogText()), L"KorButtonsD7R.dpk(16) Error: Undeclared identifier: 'X'"))
      << test::Ansi(wizard->LogText());
  Close();
}

// "Annuler" while a project compiles: that project finishes, no later one is compiled, nothing
// is registered.
TEST_F(WizardEndToEnd, CancelDuringASlowCompileStopsAfterThatProject) {
  Start({L"7"}, L"", L"@KorCoreD7R sleep 3000");
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  wizard->ClickNext();

  ASSERT_TRUE(WaitForCompiles(1, kSmallInstall));
  ASSERT_NE(wizard->WaitForCompileDialog(10s), nullptr);
  ASSERT_EQ(wizard->CompileDialogButtonCaption(), L"Annuler");
  wizard->ClickCompileDialogButton();
  ASSERT_TRUE(test::WaitUntil([&] { return wizard->CompileDialogButtonCaption() == L"OK"; }, 60s))
      << "the compile dialog does not wait for OK";
  EXPECT_EQ(machine->CompiledProjects(), std::vector<std::wstring>{L"KorCoreD7R.dpk"});
  EXPECT_TRUE(vcl::FileExists(machine->BplDir(L"7") + L"KorCoreD7R.bpl")) << "the running compile did not finish";

  wizard->ClickCompileDialogButton();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, 30s));
  EXPECT_EQ(machine->CompiledProjects(), std::vector<std::wstring>{L"KorCoreD7R.dpk"});
  ExpectNothingRegistered(L"7");
  Close();
}

// A second click on the next-step button while the install runs is no second install.
TEST_F(WizardEndToEnd, SecondClickOnNextWhileTheInstallRunsIsIgnored) {
  Start({L"7"}, L"", L"@KorCoreD7R sleep 3000");
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({});
  Next(TWizardPage::Process);
  wizard->ClickNext();

  ASSERT_TRUE(WaitForCompiles(1, kSmallInstall));
  wizard->ClickNext();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, kSmallInstall));
  // Whatever a second run would have done has had time to start.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(machine->CompiledScripts(), std::vector<std::wstring>{L"KorCoreD7R.RC"});
  EXPECT_EQ(machine->CompiledProjects(), std::vector<std::wstring>{L"KorCoreD7R.dpk"});
  ExpectRegistered(L"7", {L"KorCore"});
  Close();
}

// The IDE's "Known Packages" key that cannot be opened: the registration fails with the platform's
// box, the search path is put back, and the wizard stays on its process page, usable: once the
// key can be written, the next click installs.
TEST_F(WizardEndToEnd, AKnownPackagesKeyThatCannotBeOpenedIsShownAndTheWizardStaysUsable) {
  Prepare({L"7"});
  const std::wstring known = test::BorlandKey(L"7") + L"Known Packages";
  std::optional<test::TDeniedRegistryKey> locked(std::in_place, HKEY_CURRENT_USER, known);
  Launch();
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  wizard->ClickNext();

  test::TShownBox box;
  ASSERT_TRUE(wizard->WaitForMessageBox(box, kSmallInstall)) << "no message box";
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{L"Echec \u00e0 la d\u00e9finition des donn\u00e9es pour '" +
                                                  machine->BplDir(L"7") + L"KorButtonsD7Dsgn.bpl'"});
  ASSERT_TRUE(AnswerOk(box));
  EXPECT_EQ(wizard->Page(), TWizardPage::Process);
  locked.reset();
  ExpectNothingRegistered(L"7");

  RunTheProcess(kSmallInstall);
  ExpectRegistered(L"7", {L"KorCore", L"KorButtons"});
  Close();
}

// Values of the library's packages that Delphi would load beside the new ones, or keep switched
// off: the install removes them, one log line each, and ends as any install that went well.
// Another library's values stay.
TEST_F(WizardEndToEnd, AnInstallRemovesTheLibrarysStaleAndDisabledRegistrations) {
  Prepare({L"7"});
  const std::wstring bpl = machine->BplDir(L"7");
  const std::wstring disabledKey = test::BorlandKey(L"7") + L"Disabled Packages";
  const std::wstring oldCopy = L"C:\\Old\\Bpl\\KorButtonsD7Dsgn.bpl";
  const std::wstring byMacro = L"$(DELPHI)\\Projects\\Bpl\\KorButtonsD7Dsgn.bpl";
  const std::wstring elsewhere = L"D:\\Ailleurs\\KorCoreD7R.bpl";
  const std::wstring otherLibrary = L"C:\\Autres\\AutreD7.bpl";
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", oldCopy, L"KVCL Buttons Components 1.0");
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", otherLibrary, L"Une autre librairie");
  for (const std::wstring& value : {bpl + L"KorButtonsD7Dsgn.bpl", byMacro, elsewhere, otherLibrary})
    test::SetUserValue(disabledKey, value, L"switched off");
  Launch();
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  RunTheProcess(kSmallInstall);

  EXPECT_EQ(KnownPackages(L"7"), (std::map<std::wstring, std::wstring>{
                                     {bpl + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components"},
                                     {otherLibrary, L"Une autre librairie"}}));
  EXPECT_EQ(test::UserValues(disabledKey), (std::map<std::wstring, std::wstring>{{otherLibrary, L"switched off"}}));
  const std::wstring log = wizard->LogText();
  const std::vector<std::wstring> lines = Lines(log);
  for (const std::wstring& line :
       {L"Removing 'Known Packages' Value Entry (" + oldCopy + L"): another copy of KorButtonsD7Dsgn.bpl",
        L"Removing 'Disabled Packages' Value Entry (" + bpl + L"KorButtonsD7Dsgn.bpl): it keeps KorButtonsD7Dsgn.bpl "
        L"switched off",
        L"Removing 'Disabled Packages' Value Entry (" + byMacro + L"): it keeps KorButtonsD7Dsgn.bpl switched off",
        L"Removing 'Disabled Packages' Value Entry (" + elsewhere + L"): it keeps KorCoreD7R.bpl switched off"})
    EXPECT_TRUE(Contains(lines, line)) << test::Ansi(line);
  EXPECT_EQ(CountLinesContaining(log, L"Removing "), 4u);
  EXPECT_EQ(CountLinesContaining(log, L"Warning: "), 0u) << "a mend is no warning";
  Close();
}

// A compiler that prints 5 MB of output, in lines of up to 20 KB and short ones: the window
// answers all the while, the log holds every line to read, the memory stays bounded, and the
// install ends.
TEST_F(WizardEndToEnd, FiveMegabytesOfCompilerOutputLeaveTheLogReadable) {
  Start({L"7"}, L"", L"@KorCoreD7R flood 2500000\n@KorCoreD7R floodlong 2500000");
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({});
  Next(TWizardPage::Process);
  wizard->ClickNext();

  // The window answers while the compiler writes.
  ASSERT_TRUE(WaitForCompiles(1, kSmallInstall));
  int unanswered = 0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutW(wizard->Window(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) ++unanswered;
        return wizard->Page() == TWizardPage::End;
      },
      280s))
      << "the install did not end";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(unanswered, 0);
  std::printf("[ figures  ] 5 MB of compiler output installed in %.1f s\n", seconds);

  // Every line is there; the long ones show their first thousand characters and how many follow.
  const std::wstring log = wizard->LogText();
  const size_t longLines = CountLinesContaining(log, L") Warning: Symbol '");
  EXPECT_GT(longLines, 100u);
  EXPECT_EQ(CountLinesContaining(log, L" more characters]"), longLines);
  EXPECT_EQ(CountLinesContaining(log, L") Hint: Value assigned to 'I' never used"), longLines);
  {
    const vcl::TKernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, wizard->ProcessId()));
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    ASSERT_TRUE(::GetProcessMemoryInfo(process.Get(), &memory, sizeof memory));
    std::printf("[ figures  ] peak working set %.1f MB\n", memory.PeakWorkingSetSize / 1048576.0);
    EXPECT_LT(memory.PeakWorkingSetSize, 256u * 1024 * 1024);
  }
  ExpectRegistered(L"7", {L"KorCore"});
  Close();
}

// Another library's package that holds one of our units is registered beside ours: the install
// registers the library and its process log names the unit, the other package and what to remove.
TEST_F(WizardEndToEnd, AnotherLibrarysPackageHoldingOneOfOurUnitsIsNamedInTheLog) {
  Prepare({L"7"});
  const test::TTempFolder otherLibrary(L"Autre biblioth\u00e8que");
  const std::wstring other = otherLibrary.Path() + L"OldButtons70.bpl";
  const std::optional<std::string> package = sim::ModuleWithResources(
      sim::PackageModuleImage({"rtl70.bpl", "kernel32.dll"}),
      {{L"PACKAGEINFO", sim::PackageInfoData({0x4C000000, {"rtl"}, {{"OldButtons70", 1}, {"KorButtons", 2}}, ""})}});
  ASSERT_TRUE(package.has_value());
  test::WriteBytes(other, *package);
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", other, L"Old Buttons");
  Launch();
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  RunTheProcess(kSmallInstall);

  EXPECT_EQ(machine->CompiledProjects(), test::ProjectsOf({L"KorCore", L"KorButtons"}, L"7"));
  EXPECT_EQ(KnownPackages(L"7"), (std::map<std::wstring, std::wstring>{
                                     {other, L"Old Buttons"},
                                     {machine->BplDir(L"7") + L"KorButtonsD7Dsgn.bpl", L"KVCL Buttons Components"}}));
  const std::wstring log = wizard->LogText();
  EXPECT_TRUE(Contains(Lines(log), L"Warning: KorButtonsD7R.bpl contains the unit KorButtons, which " + other +
                                       L" (Old Buttons) contains too: Delphi will refuse to load KorButtonsD7R.bpl until " +
                                       other + L" is removed from its package list."));
  EXPECT_EQ(CountLinesContaining(log, L"contains the unit"), 1u);
  Close();
}

// No IDE on the machine: no target can be chosen, and the install does not start: the French box
// says why, and the wizard stays on its process page until the user closes it.
TEST_F(WizardEndToEnd, WithoutAnyIdeTheInstallStopsWithTheFrenchBox) {
  Start({});
  Next(TWizardPage::Task);
  Next(TWizardPage::Target);
  const auto targets = wizard->Targets();
  EXPECT_EQ(targets.size(), 10u);
  for (const auto& [caption, enabled] : targets) EXPECT_FALSE(enabled) << test::Ansi(caption);
  Next(TWizardPage::Packages);
  Next(TWizardPage::Process);
  wizard->ClickNext();

  test::TShownBox box;
  ASSERT_TRUE(wizard->WaitForMessageBox(box, 30s)) << "no message box";
  EXPECT_EQ(box.Title, L"Korrin Installer");
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{
                           L"Aucune version de Delphi n'est s\u00e9lectionn\u00e9e : l'installation ne peut pas commencer."});
  ASSERT_TRUE(AnswerOk(box));
  EXPECT_EQ(wizard->Page(), TWizardPage::Process);
  EXPECT_TRUE(wizard->PrevButtonShown());
  EXPECT_FALSE(wizard->PrevButtonEnabled());
  EXPECT_TRUE(wizard->Running());
  EXPECT_TRUE(machine->Calls().empty());

  CloseFromTheTitleBar();
}

// Older copies where Delphi's loader looks before the package folder: the core's runtime package in
// the machine's 32-bit system folder, the buttons' in a folder the IDE's PATH names first. The
// install registers the library, and its log names each copy, its version and date, and what to
// do, in the warning colour; the copies stay where they are.
TEST_F(WizardEndToEnd, OlderCopiesDelphiWouldLoadAreNamedInTheLog) {
  Prepare({L"7"});
  // The copies as an older release built them, the core's with a version resource.
  const test::TSystemFolderFile systemCopy(L"KorCoreD7R.bpl", sim::PackageModuleImage({"rtl70.bpl", "vcl70.bpl"}));
  const std::string module = sim::PackageModuleImage({"KorCoreD7R.bpl", "rtl70.bpl", "vcl70.bpl"});
  test::AddVersionResource(systemCopy.Path(), test::VersionInfoBlock(0x00020000, 0x00010000, L"2.0.1"));
  test::SetLastWrite(systemCopy.Path(), 2004, 3, 9, 17, 45);
  const std::wstring earlier = machine->LibraryDir() + L"Anciens paquets";
  ASSERT_TRUE(::CreateDirectoryW(earlier.c_str(), nullptr));
  test::WriteBytes(earlier + L"\\KorButtonsD7R.bpl", module);
  test::SetLastWrite(earlier + L"\\KorButtonsD7R.bpl", 2006, 11, 2, 8, 5);
  const std::wstring environment = test::BorlandKey(L"7") + L"Environment Variables";
  test::SetUserValue(environment, L"PATH", earlier + L";" + test::UserValue(environment, L"PATH").value_or(L"$(PATH)"));
  Launch();
  WalkToThePackagePage();
  wizard->KeepOnlyGroups({kButtonsRow});
  Next(TWizardPage::Process);
  RunTheProcess(kSmallInstall);

  ExpectRegistered(L"7", {L"KorCore", L"KorButtons"});
  const std::wstring bpl = machine->BplDir(L"7").substr(0, machine->BplDir(L"7").size() - 1);
  const std::vector<std::wstring> lines = Lines(wizard->LogText());
  EXPECT_TRUE(Contains(lines, L"Warning: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl: Delphi will load KorButtonsD7R.bpl from " +
                                  earlier + L" (no version, written 2006-11-02 08:05) in place of the one just built in " +
                                  bpl + L": remove or rename the older copy."))
      << test::Ansi(wizard->LogText());
  EXPECT_TRUE(Contains(lines, L"Warning: KorButtonsD7R.bpl needs KorCoreD7R.bpl: Delphi will load KorCoreD7R.bpl from " +
                                  systemCopy.Folder() + L" (version 2.0.1.0, written 2004-03-09 17:45) in place of the one "
                                  L"just built in " + bpl + L": remove or rename the older copy."));
  EXPECT_EQ(test::ReadBytes(earlier + L"\\KorButtonsD7R.bpl"), module);
  EXPECT_TRUE(vcl::FileExists(systemCopy.Path()));
  Close();
}

}  // namespace
