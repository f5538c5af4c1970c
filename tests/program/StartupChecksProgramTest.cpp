// KVCLInstall.exe on set-ups where an install cannot work, found before anything is written: the
// program extracted alone from the archive (no library beside it), a library without the chosen
// IDE's projects folder, and a Delphi installed for the machine that this user never started. The
// wizard is driven with real input, -silent read through a pipe; the user's Borland settings and
// the library's folder are read back.

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test::TWizardPage;

// The user's whole Borland tree: what an install that stops at once must leave as it is.
std::vector<std::wstring> BorlandSettings() { return test::UserSettings(L"Software\\Borland"); }

std::wstring WithoutBackslash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

// A finding written as a line of its own: its first letter in capitals, a full stop at its end.
std::wstring Sentence(std::wstring finding) {
  finding[0] = static_cast<wchar_t>(::towupper(finding[0]));
  return finding + L".";
}

class TStartupChecks : public test::TSilentProgramTest {
protected:
  // The machine with these IDEs set up for the user, and these installed for the machine only.
  void Prepare(const std::vector<std::wstring>& ides, const std::vector<std::wstring>& neverStarted = {}) {
    callLog.reset();
    machine.reset();
    machine.emplace(ides, test::TUserMachineOptions{.NeverStarted = neverStarted});
    callLog.emplace(L"KVCL_SIM_CALL_LOG", machine->CallLog());
  }
  // A folder holding the installer alone, as the archive's program extracted by itself; with its
  // trailing backslash.
  std::wstring LoneInstallerFolder() {
    const std::wstring folder = extracted.Make(L"Rar$EXa0.512 \u00e9t\u00e9");
    EXPECT_TRUE(::CopyFileW(machine->InstallerPath().c_str(), (folder + L"KVCLInstall.exe").c_str(), FALSE));
    return folder;
  }
  // The library's folders gone, the installer left: a user who deleted the library.
  void DeleteTheLibrary() const {
    test::RemoveTree(machine->LibraryDir() + L"Packages\\");
    test::RemoveTree(machine->LibraryDir() + L"Source\\");
  }
  std::wstring InstallerPath() const override { return machine->InstallerPath(); }
  std::wstring Output() const { return test::FromUtf8(output); }
  std::wstring SearchPath() const {
    return test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path").value_or(L"(absent)");
  }
  std::wstring RootDir(const std::wstring& ide) const { return WithoutBackslash(machine->RootDir(ide)); }

  std::optional<test::TUserMachine> machine;
  std::optional<test::TScopedEnvironment> callLog;
  test::TTempFolder extracted{L"Temp"};
};

std::wstring LibraryMissingBox(const std::wstring& folder) {
  return L"Les dossiers de la librairie doivent se trouver \u00e0 c\u00f4t\u00e9 du programme d'installation, or le "
         L"dossier d'o\u00f9 il est lanc\u00e9 n'a ni dossier \"Packages\" ni dossier \"Source\" :\r\n\r\n" +
         WithoutBackslash(folder) +
         L"\r\n\r\nExtrayez toute l'archive, puis lancez l'installation depuis le dossier extrait.\r\n\r\n"
         L"Pour d\u00e9sinstaller la librairie, lancez KVCLInstall.exe -uninst.";
}

std::wstring LibraryMissingLine(const std::wstring& folder) {
  return L"the library's folders must lie beside the installer, but the folder it runs from, " +
         WithoutBackslash(folder) +
         L", has no Packages folder and no Source folder: extract the whole archive, then run the installer from "
         L"the extracted folder";
}

std::wstring ProjectsFolderMissingLine(const std::wstring& libraryDir) {
  return L"the library has no projects folder for Delphi 7: " + libraryDir +
         L"Packages\\D7 is missing; extract the whole archive, then run the installer from the extracted folder";
}

constexpr wchar_t kNoIdeText[] =
    L"Aucune version de Delphi n'est s\u00e9lectionn\u00e9e : l'installation ne peut pas commencer.";

std::wstring NeverStartedLine(const std::wstring& ide) {
  return L"Delphi " + ide +
         L" is installed but this user has never started it: start it once, close it, then run the installer again.";
}

class StartupChecksWizard : public TStartupChecks, public test::TWizardSteps {
protected:
  void TearDown() override {
    if (HasFailure()) PrintWizard();
    EndWizard();
    TStartupChecks::TearDown();
  }

  // The wizard started, walked from its welcome page to "Installer" and clicked, and the box that
  // brings; what the library's folder and the user's settings held before is kept.
  void StartAndClickInstall(test::TShownBox& box) {
    libraryBefore = test::FolderTree(machine->LibraryDir());
    settingsBefore = BorlandSettings();
    wizard.emplace(machine->InstallerPath());
    ASSERT_NE(wizard->Window(), nullptr);
    ASSERT_EQ(wizard->Page(), TWizardPage::Welcome);
    NextToThePackagePage();
    Next(TWizardPage::Process);
    wizard->ClickNext();
    ASSERT_TRUE(wizard->WaitForMessageBox(box, 60s)) << "no message box";
  }
  void ExpectNothingWritten() const {
    EXPECT_EQ(test::FolderTree(machine->LibraryDir()), libraryBefore);
    EXPECT_EQ(BorlandSettings(), settingsBefore) << "the user's settings changed";
    EXPECT_TRUE(machine->Calls().empty()) << "a tool ran";
  }
  // OK on the box: the wizard stays on its process page, running, and closes when the user says.
  void AnswerAndClose(const test::TShownBox& box) {
    ASSERT_TRUE(AnswerOk(box));
    EXPECT_EQ(wizard->Page(), TWizardPage::Process);
    EXPECT_TRUE(wizard->Running());
    CloseFromTheTitleBar();
  }

  std::vector<std::wstring> libraryBefore;
  std::vector<std::wstring> settingsBefore;
};

class StartupChecksUnattended : public TStartupChecks {};

// Extracted alone, the installer says before its first page where the library must lie, and ends;
// from the task page the user could have chosen nothing that works. Nothing is written.
TEST_F(StartupChecksWizard, AnInstallerExtractedAloneSaysSoBeforeTheFirstPageAndEnds) {
  Prepare({L"7"});
  const std::wstring folder = LoneInstallerFolder();
  settingsBefore = BorlandSettings();
  for (const wchar_t* arguments : {L"", L"-firstinst"}) {
    SCOPED_TRACE(test::Ansi(arguments));
    const test::TStartedProgram program(L"\"" + folder + L"KVCLInstall.exe\" " + arguments);
    test::TShownBox box;
    ASSERT_TRUE(test::WaitForMessageBoxOf(program.Id(), box, 30s)) << "no box";
    EXPECT_EQ(box.Title, L"Korrin Installer");
    EXPECT_EQ(box.Texts, std::vector<std::wstring>{LibraryMissingBox(folder)});
    EXPECT_EQ(test::TopLevelWindows(program.Id(), nullptr, nullptr), std::vector<HWND>{box.Window})
        << "a page shows";
    ASSERT_TRUE(test::ClickBoxButtonOf(box, L"OK"));
    EXPECT_EQ(program.WaitForExit(30000), 0);
  }
  EXPECT_EQ(test::FolderTree(folder), std::vector<std::wstring>{L"KVCLInstall.exe"});
  EXPECT_EQ(BorlandSettings(), settingsBefore);
  EXPECT_TRUE(machine->Calls().empty());
}

// The uninstall needs no library: a user who deleted it removes it from Delphi with -uninst.
TEST_F(StartupChecksWizard, ALibraryDeletedIsStillUninstalled) {
  Prepare({L"7"});
  const std::wstring searchPathBefore = SearchPath();
  machine->SeedInstalledLibrary(L"7");
  DeleteTheLibrary();
  wizard.emplace(machine->InstallerPath(), L"-uninst");
  ASSERT_NE(wizard->Window(), nullptr);
  ASSERT_EQ(wizard->Page(), TWizardPage::Target);
  Next(TWizardPage::Process);
  wizard->ClickNext();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, 60s)) << "the uninstall did not end";
  EXPECT_EQ(SearchPath(), searchPathBefore);
  EXPECT_TRUE(test::UserValues(test::BorlandKey(L"7") + L"Known Packages").empty());
  EXPECT_FALSE(vcl::FileExists(machine->BplDir(L"7") + L"KorButtonsD7Dsgn.bpl"));
  wizard->ClickNext();
  EXPECT_EQ(wizard->WaitForExit(30s), 0);
}

// A library without Packages\D7: "Installer" names the folder in a box and writes nothing.
TEST_F(StartupChecksWizard, AMissingIdeFolderIsNamedOnInstallAndNothingIsWritten) {
  Prepare({L"7"});
  test::RemoveTree(machine->LibraryDir() + L"Packages\\D7\\");
  test::TShownBox box;
  StartAndClickInstall(box);
  if (HasFatalFailure()) return;
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{L"La librairie n'a pas de dossier de projets pour Delphi 7 : le "
                                                  L"dossier \"" + machine->LibraryDir() + L"Packages\\D7\" est "
                                                  L"absent. Extrayez toute l'archive, puis relancez l'installation "
                                                  L"depuis le dossier extrait."});
  ExpectNothingWritten();
  AnswerAndClose(box);
}

// Delphi 2006 installed for the machine, never started by this user: no target can be chosen, and
// the box says why and what to do.
TEST_F(StartupChecksWizard, AnIdeNeverStartedIsNamedWhenNoIdeCanBeChosen) {
  Prepare({}, {L"2006"});
  test::TShownBox box;
  StartAndClickInstall(box);
  if (HasFatalFailure()) return;
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{
                           std::wstring(kNoIdeText) +
                           L"\r\n\r\nDelphi 2006 est install\u00e9 mais n'a jamais \u00e9t\u00e9 lanc\u00e9 par cet "
                           L"utilisateur : lancez-le une fois, fermez-le, puis relancez l'installation."});
  ExpectNothingWritten();
  AnswerAndClose(box);
}

// -silent install and check from the installer extracted alone: one line each, nothing written;
// the uninstall and verify of a deleted library still run.
TEST_F(StartupChecksUnattended, AnInstallerWithoutItsLibraryIsOneLine) {
  Prepare({L"7"});
  const std::wstring folder = LoneInstallerFolder();
  const std::vector<std::wstring> settingsBefore = BorlandSettings();
  EXPECT_EQ(Run(folder + L"KVCLInstall.exe", L"install"), 2);
  EXPECT_EQ(Output(), Sentence(LibraryMissingLine(folder)) + L"\r\n");
  EXPECT_EQ(Run(folder + L"KVCLInstall.exe", L"check -ide 7"), 1);
  EXPECT_EQ(Output(), L"PROBLEM: " + LibraryMissingLine(folder) + L"\r\n");
  EXPECT_EQ(test::FolderTree(folder), std::vector<std::wstring>{L"KVCLInstall.exe"});
  EXPECT_EQ(BorlandSettings(), settingsBefore);
  EXPECT_TRUE(machine->Calls().empty());

  const std::wstring searchPathBefore = SearchPath();
  machine->SeedInstalledLibrary(L"7");
  DeleteTheLibrary();
  EXPECT_EQ(Run(L"uninstall"), 0);
  EXPECT_EQ(SearchPath(), searchPathBefore);
  EXPECT_TRUE(test::UserValues(test::BorlandKey(L"7") + L"Known Packages").empty());
  EXPECT_EQ(Run(L"verify"), 1);
  EXPECT_NE(Output().find(L"PROBLEM: \"Search Path\" does not hold "), std::wstring::npos) << "verify did not run";
  EXPECT_EQ(Output().find(L"the library's folders"), std::wstring::npos);
}

// A library without Packages\D7: the install is one line and exit code 2, the check one short
// line in place of the 37 projects, and nothing is written.
TEST_F(StartupChecksUnattended, AMissingIdeFolderIsOneLine) {
  Prepare({L"7"});
  test::RemoveTree(machine->LibraryDir() + L"Packages\\D7\\");
  const std::vector<std::wstring> libraryBefore = test::FolderTree(machine->LibraryDir());
  const std::vector<std::wstring> settingsBefore = BorlandSettings();
  EXPECT_EQ(Run(L"install"), 2);
  EXPECT_EQ(Output(), L"IDE: Delphi 7 in " + RootDir(L"7") + L"\r\n" +
                          Sentence(ProjectsFolderMissingLine(machine->LibraryDir())) + L"\r\n");
  EXPECT_EQ(test::FolderTree(machine->LibraryDir()), libraryBefore);
  EXPECT_EQ(BorlandSettings(), settingsBefore);
  EXPECT_TRUE(machine->Calls().empty());

  EXPECT_EQ(Run(L"check"), 1);
  const std::wstring check = Output();
  EXPECT_NE(check.find(L"\r\nPROBLEM: " + ProjectsFolderMissingLine(machine->LibraryDir()) + L"\r\n"),
            std::wstring::npos);
  EXPECT_EQ(check.find(L"PROBLEM: ", check.find(L"PROBLEM: ") + 1), std::wstring::npos) << "a second problem";
  EXPECT_EQ(check.find(L".dpk"), std::wstring::npos) << "the projects are listed";
  EXPECT_NE(check.find(L"OK: the compiler "), std::wstring::npos) << "the rest of the check did not run";
}

// Delphi 2006 installed for the machine and never started by this user: named in the "no IDE"
// line, when asked for by -ide, and by check beside the IDE that is set up, in detection order.
TEST_F(StartupChecksUnattended, AnIdeNeverStartedIsNamed) {
  Prepare({}, {L"7", L"2006"});
  const std::vector<std::wstring> noSettings = BorlandSettings();
  EXPECT_EQ(Run(L"install"), 2);
  EXPECT_EQ(Output(), NeverStartedLine(L"2006") + L"\r\n" + NeverStartedLine(L"7") + L"\r\n");
  EXPECT_EQ(BorlandSettings(), noSettings) << "the user's settings were made";

  Prepare({L"7"}, {L"2006"});
  const std::vector<std::wstring> settingsBefore = BorlandSettings();
  EXPECT_EQ(Run(L"check"), 0);
  EXPECT_EQ(Output().rfind(L"IDE: Delphi 7 in " + RootDir(L"7") + L"\r\nOK: Delphi 7 is installed in " + RootDir(L"7") +
                               L"\r\nOK: " + NeverStartedLine(L"2006") + L"\r\nOK: the compiler ",
                           0),
            0u);
  EXPECT_EQ(Run(L"install -ide 2006"), 2);
  EXPECT_EQ(Output(), NeverStartedLine(L"2006") + L"\r\n");
  EXPECT_EQ(BorlandSettings(), settingsBefore) << "the user's settings were made";
  EXPECT_TRUE(machine->Calls().empty());
}

}  // namespace
