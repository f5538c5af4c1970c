// KVCLInstall.exe on a Delphi 2006 whose output folders are not there, run by a script (-silent)
// and driven by a user (the wizard): a package folder never made (no package was ever built) and a
// library without its unit output folder are made before the first compile; one that cannot be
// made stops the install before any tool runs, and one that is no full path (the IDE's projects
// folder unknown) before anything is written. The IDE's registry settings and the library folder
// are read back.

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test::TWizardPage;

constexpr wchar_t kIde[] = L"2006";
constexpr int kButtonsRow = 3;

// The folders among the entries of a folder's snapshot.
std::vector<std::wstring> Folders(std::vector<std::wstring> entries) {
  std::erase_if(entries, [](const std::wstring& entry) { return !entry.ends_with(L"\\"); });
  return entries;
}

// The user's machine with Delphi 2006 alone, registered with these IDESIM switches.
class TDelphi2006Machine {
public:
  explicit TDelphi2006Machine(const std::wstring& registerSwitches)
      : machine(std::vector<std::wstring>{kIde}, test::TUserMachineOptions{.RegisterSwitches = registerSwitches}), callLog(L"KVCL_SIM_CALL_LOG", machine.CallLog()) {}

  std::wstring Units() const { return machine.LibraryDir() + L"Packages\\D2006\\dcu"; }
  // What the install may change: the library's folder and the IDE's two keys it writes.
  std::vector<std::wstring> Library() const { return test::FolderSnapshot(machine.LibraryDir()); }
  std::map<std::wstring, std::wstring> Values(const wchar_t* key) const {
    return test::UserValues(test::BorlandKey(kIde) + key);
  }
  std::vector<std::map<std::wstring, std::wstring>> Settings() const {
    return {Values(L"Library"), Values(L"Known Packages")};
  }
  // An empty projects folder setting, which detection takes as it is: the package folder is "\Bpl\".
  void ForgetTheProjectsFolder() const {
    test::SetUserValue(test::BorlandKey(kIde) + L"Globals", L"DefaultProjectsDirectory", L"");
  }

  test::TUserMachine machine;
  test::TScopedEnvironment callLog;
};

// The package folder's Bpl and the library's dcu never made: both are made, one line each.
class OutputFoldersProgram : public test::TSilentProgramTest, public TDelphi2006Machine {
protected:
  explicit OutputFoldersProgram(const std::wstring& registerSwitches = L"--no-bpl-dir")
      : TDelphi2006Machine(registerSwitches) {}

  std::wstring InstallerPath() const override { return machine.InstallerPath(); }
  bool Said(const std::wstring& line) const {
    return output.find(vcl::WideToUtf8(line + L"\r\n")) != std::string::npos;
  }
};

TEST_F(OutputFoldersProgram, FoldersNeverMadeAreMadeBeforeTheFirstCompile) {
  const std::wstring bpl = machine.BplDir(kIde);
  ASSERT_FALSE(vcl::DirectoryExists(bpl));
  ASSERT_TRUE(::RemoveDirectoryW(Units().c_str()));
  EXPECT_EQ(Run(L"check"), 0);
  EXPECT_TRUE(Said(L"OK: the package folder " + bpl + L" does not exist yet: the install will make it"));
  EXPECT_TRUE(Said(L"OK: the unit output folder " + Units() + L" does not exist yet: the install will make it"));
  EXPECT_FALSE(vcl::DirectoryExists(bpl));
  EXPECT_FALSE(vcl::DirectoryExists(Units()));

  EXPECT_EQ(Run(L"install -packages KorButtons"), 0);
  const std::string made =
      vcl::WideToUtf8(L"Creating Folder: " + bpl.substr(0, bpl.size() - 1) + L"...\r\nCreating Folder: " + Units() +
                      L"...\r\nBRCC32> Compiling KorCoreD10R.RC...\r\n");
  EXPECT_NE(output.find("\r\n" + made), std::string::npos) << "the folders are made first, one line each";
  for (const wchar_t* package : {L"KorCoreD10R.bpl", L"KorButtonsD10R.bpl", L"KorButtonsD10Dsgn.bpl"})
    EXPECT_TRUE(vcl::FileExists(bpl + package)) << test::Ansi(package);
  EXPECT_TRUE(vcl::FileExists(Units() + L"\\KorButtons.dcu"));
  EXPECT_EQ(Values(L"Known Packages"),
            (std::map<std::wstring, std::wstring>{{bpl + L"KorButtonsD10Dsgn.bpl", L"KVCL Buttons Components"}}));
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 0);
}

// A package folder this user cannot make (under Wine, Z:\sys refuses everyone).
class OutputFoldersRefusedProgram : public OutputFoldersProgram {
protected:
  OutputFoldersRefusedProgram() : OutputFoldersProgram(L"--no-bpl-dir --projects-dir \"Z:\\sys\\KVCL Projects\"") {}
};

TEST_F(OutputFoldersRefusedProgram, AFolderThatCannotBeMadeStopsTheInstallBeforeAnythingIsWritten) {
  EXPECT_EQ(Run(L"check"), 1);
  EXPECT_NE(
      output.find("\r\nPROBLEM: the package folder Z:\\sys\\KVCL Projects\\Bpl\\ does not exist and cannot be made: "
                  "no folder can be made in Z:\\sys\\ ("),
      std::string::npos);
  const std::vector<std::wstring> library = Library();
  const auto settings = Settings();
  EXPECT_EQ(Run(L"install -packages KorButtons"), 4);
  EXPECT_NE(output.find(vcl::WideToUtf8(L"\r\nImpossible de cr\u00e9er le dossier \"Z:\\sys\\KVCL Projects\". ")),
            std::string::npos);
  EXPECT_TRUE(output.ends_with(
      vcl::WideToUtf8(L" Cr\u00e9ez le dossier \"Z:\\sys\\KVCL Projects\\Bpl\", puis relancez l'installation.\r\n")));
  // The option files are written, as by every install, but no folder is made and no tool runs.
  EXPECT_TRUE(machine.Calls().empty());
  EXPECT_EQ(Folders(Library()), Folders(library));
  EXPECT_EQ(Settings(), settings);
}

// The box's text, and -silent's line, for Delphi 2006's package folder "\Bpl\".
std::wstring NoFullPathText() {
  return L"Le dossier des paquets de Delphi 2006, \"\\Bpl\\\", n'est pas un chemin complet : le dossier des projets de "
         L"Delphi 2006 est inconnu. Lancez Delphi 2006 une fois (il cr\u00e9e alors son dossier des projets), "
         L"fermez-le, puis relancez l'installation.";
}

using OutputFoldersNoFullPathProgram = OutputFoldersProgram;

TEST_F(OutputFoldersNoFullPathProgram, APackageFolderThatIsNoFullPathIsRefusedAndNeverMade) {
  ForgetTheProjectsFolder();
  EXPECT_EQ(Run(L"check"), 1);
  EXPECT_TRUE(
      Said(L"PROBLEM: the package folder \\Bpl\\ is not a full path: Delphi 2006's projects folder is unknown. Start "
           L"Delphi 2006 once (it makes its projects folder), close it, then run the installer again"));
  EXPECT_EQ(output.find("is not on the PATH"), std::string::npos) << "a folder that is no path is on no PATH";

  const std::vector<std::wstring> library = Library();
  const auto settings = Settings();
  EXPECT_EQ(Run(L"install"), 2);
  EXPECT_TRUE(output.ends_with("\r\n" + vcl::WideToUtf8(NoFullPathText() + L"\r\n")));
  EXPECT_TRUE(machine.Calls().empty());
  EXPECT_EQ(Library(), library);
  EXPECT_EQ(Settings(), settings);
  EXPECT_FALSE(vcl::DirectoryExists(L"\\Bpl"));
}

// The log's text with each line ending in "\n", whatever the rich edit ends them with.
std::wstring WithNewLines(std::wstring text) {
  for (size_t at = text.find(L'\r'); at != std::wstring::npos; at = text.find(L'\r', at)) {
    const bool pair = at + 1 < text.size() && text[at + 1] == L'\n';
    text.replace(at, pair ? 2 : 1, L"\n");
  }
  return text + L"\n";
}

// The same through the wizard, driven with the pointer.
class OutputFoldersWizard : public testing::Test, public test::TWizardSteps {
protected:
  void TearDown() override {
    if (HasFailure()) PrintWizard();
    EndWizard();
  }

  std::optional<TDelphi2006Machine> user;
};

TEST_F(OutputFoldersWizard, FoldersNeverMadeAreMadeAndTheInstallGoesThrough) {
  user.emplace(L"--no-bpl-dir");
  const std::wstring bpl = user->machine.BplDir(kIde);
  ASSERT_TRUE(::RemoveDirectoryW(user->Units().c_str()));
  WalkToTheProcessPage(user->machine.InstallerPath(), {kButtonsRow});
  wizard->ClickNext();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, 90s)) << "the install did not end";

  // The log starts with the folders made, before the first tool.
  EXPECT_TRUE(WithNewLines(wizard->LogText())
                  .starts_with(L"Creating Folder: " + bpl.substr(0, bpl.size() - 1) + L"...\nCreating Folder: " +
                               user->Units() + L"...\nBRCC32> Compiling KorCoreD10R.RC...\n"));
  EXPECT_EQ(user->Values(L"Known Packages"),
            (std::map<std::wstring, std::wstring>{{bpl + L"KorButtonsD10Dsgn.bpl", L"KVCL Buttons Components"}}));
  wizard->ClickNext();
  EXPECT_EQ(wizard->WaitForExit(30s), 0);
}

TEST_F(OutputFoldersWizard, APackageFolderThatIsNoFullPathIsShownAndNothingIsWritten) {
  user.emplace(L"");
  user->ForgetTheProjectsFolder();
  const std::vector<std::wstring> library = user->Library();
  const auto settings = user->Settings();
  WalkToTheProcessPage(user->machine.InstallerPath(), {kButtonsRow});
  wizard->ClickNext();

  test::TShownBox box;
  ASSERT_TRUE(wizard->WaitForMessageBox(box, 30s)) << "no message box";
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{NoFullPathText()});
  ASSERT_TRUE(AnswerOk(box));
  EXPECT_EQ(wizard->Page(), TWizardPage::Process);
  EXPECT_TRUE(user->machine.Calls().empty());
  EXPECT_EQ(user->Library(), library);
  EXPECT_EQ(user->Settings(), settings);
  CloseFromTheTitleBar();
}

}  // namespace
