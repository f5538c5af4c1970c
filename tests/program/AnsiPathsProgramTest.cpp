// KVCLInstall.exe on machines whose folders hold characters that the system's code page (1252, as
// in the test prefix) cannot hold, which Delphi, an ANSI program, would read as "?": a library and
// a Delphi 7 in a folder named in Cyrillic, which Delphi is given by its short name; a Delphi 2006
// whose projects folder, named in Cyrillic, does not exist yet and so has no short name, which
// stops the install before anything is written. Driven as a script (-silent) and as a user (the
// wizard); the option files, the tools' calls, the registry and the library folder are read back.

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test::TWizardPage;

constexpr wchar_t kCyrillicPlace[] = L"\u0411\u0438\u0431\u043b\u0438\u043e\u0442\u0435\u043a\u0430 \u03a9";  // Библиотека Ω
constexpr wchar_t kMissingProjects[] = L"\u041f\u0440\u043e\u0435\u043a\u0442\u044b BDS";  // Проекты BDS
constexpr int kButtonsRow = 3;

std::string Utf8(const std::wstring& text) { return vcl::WideToUtf8(text); }

bool IsAscii(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// The folder with its last name replaced by the short name the system gives it; with a trailing
// backslash.
std::wstring WithShortLastName(const std::wstring& folder) {
  const std::wstring path = folder.substr(0, folder.size() - 1);
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH * 2);
  EXPECT_GT(length, 0u) << "no short name for " << Utf8(path);
  const std::wstring shortPath(buffer, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + shortPath.substr(shortPath.find_last_of(L'\\') + 1) + L"\\";
}

// Every file under a folder, with its size and last write time: a file an install wrote shows.
std::vector<std::wstring> FilesOf(const std::wstring& folder) {
  std::vector<std::wstring> files = test::FolderSnapshot(folder);
  std::erase_if(files, [](const std::wstring& entry) { return entry.ends_with(L"\\"); });
  return files;
}

class AnsiPathsProgram : public test::TSilentProgramTest, public test::TWizardSteps {
protected:
  void SetUp() override { ASSERT_EQ(::GetACP(), 1252u) << "the test prefix's code page"; }
  void TearDown() override {
    TSilentProgramTest::TearDown();
    if (HasFailure()) PrintWizard();
    EndWizard();
  }

  void Prepare(const std::wstring& version, const std::wstring& place) {
    machine.emplace(std::vector<std::wstring>{version}, test::TUserMachineOptions{.Place = place});
    callLog.emplace(L"KVCL_SIM_CALL_LOG", machine->CallLog());
    ide = version;
  }
  // A Delphi 2006 whose projects folder, named in Cyrillic, does not exist yet.
  void PrepareUnreadablePackageFolder() {
    Prepare(L"2006", L"Poste utilisateur");
    const std::wstring projects = machine->Place() + kMissingProjects;
    test::SetUserValue(test::BorlandKey(L"2006") + L"Globals", L"DefaultProjectsDirectory", projects);
    packageFolder = projects + L"\\Bpl\\";
    registryBefore = Registry();
    filesBefore = FilesOf(machine->LibraryDir());
  }

  std::wstring InstallerPath() const override { return machine->InstallerPath(); }
  bool Said(const std::wstring& line) const { return output.find(Utf8(line) + "\r\n") != std::string::npos; }

  std::wstring SearchPath() const {
    return test::UserValue(test::BorlandKey(ide) + L"Library", L"Search Path").value_or(L"(absent)");
  }
  std::vector<std::wstring> KnownPackageNames() const {
    std::vector<std::wstring> names;
    for (const auto& [name, description] : test::UserValues(test::BorlandKey(ide) + L"Known Packages"))
      names.push_back(name);
    return names;
  }
  // What an install writes into the IDE's registry settings.
  std::map<std::wstring, std::wstring> Registry() const {
    std::map<std::wstring, std::wstring> values;
    for (const wchar_t* key : {L"Library", L"Known Packages"})
      for (const auto& [name, value] : test::UserValues(test::BorlandKey(ide) + key)) values[key + (L"\\" + name)] = value;
    return values;
  }

  // Nothing written where nothing may be: the library folder, the IDE's settings, the package
  // folder; no tool run.
  void ExpectNothingWritten() {
    const std::vector<std::wstring> files = FilesOf(machine->LibraryDir());
    for (const std::wstring& file : files)
      EXPECT_NE(std::find(filesBefore.begin(), filesBefore.end(), file), filesBefore.end()) << "written: " << Utf8(file);
    EXPECT_EQ(files.size(), filesBefore.size());
    EXPECT_EQ(Registry(), registryBefore);
    EXPECT_TRUE(machine->Calls().empty()) << "a tool ran";
    EXPECT_FALSE(vcl::DirectoryExists(packageFolder));
  }

  // The refusal, in the box and on -silent's output.
  std::wstring RefusalText() const {
    return L"Delphi 2006 ne peut pas lire son dossier des paquets \"" + packageFolder +
           L"\" : la page de code du syst\u00e8me (1252) ne contient pas le caract\u00e8re \"\u041f\" (U+041F), et ce "
           L"dossier n'existe pas encore : il n'a pas de nom court. Donnez \u00e0 Delphi 2006 un dossier de projets "
           L"dont le chemin ne contient que des lettres de la langue du syst\u00e8me.";
  }

  std::optional<test::TUserMachine> machine;
  std::optional<test::TScopedEnvironment> callLog;
  std::wstring ide;
  std::wstring packageFolder;
  std::map<std::wstring, std::wstring> registryBefore;
  std::vector<std::wstring> filesBefore;
};

// The library and Delphi 7 in a folder named in Cyrillic: check says that Delphi will be given the
// short forms; the install writes them into the option files, starts the tools with them and in
// them, registers them, and says so; verify finds them, and the uninstall takes them out again.
TEST_F(AnsiPathsProgram, FoldersTheCodePageCannotHoldAreGivenToDelphiInTheirShortForm) {
  Prepare(L"7", kCyrillicPlace);
  const std::wstring place = machine->Place();
  const std::wstring placeForm = WithShortLastName(place);
  ASSERT_TRUE(IsAscii(placeForm.substr(place.find(kCyrillicPlace)))) << Utf8(placeForm);
  const auto inForm = [&](const std::wstring& path) { return placeForm + path.substr(place.size()); };
  const std::wstring library = machine->LibraryDir(), libraryForm = inForm(library);
  const std::wstring rootForm = inForm(machine->RootDir(L"7"));
  const std::wstring bpl = machine->BplDir(L"7"), bplForm = inForm(bpl);
  const std::wstring unheld = L" holds \"\u0411\" (U+0411), which the system's code page (1252) cannot hold: Delphi 7 ";

  EXPECT_EQ(Run(L"check -ide 7"), 0);
  EXPECT_TRUE(Said(L"OK: the library folder " + library + unheld + L"will be given its short form " + libraryForm));
  EXPECT_TRUE(Said(L"OK: the package folder " + bpl + unheld + L"will be given its short form " + bplForm));

  const std::wstring searchPathBefore = SearchPath();
  ASSERT_EQ(Run(L"install -ide 7 -packages KorButtons"), 0);
  EXPECT_TRUE(Said(L"The library folder " + library + unheld + L"is given its short form " + libraryForm + L"."));
  const std::string cfg = test::ReadBytes(library + L"Packages\\D7\\KorButtonsD7Dsgn.cfg");
  for (const std::wstring& line : {L"-N\"" + libraryForm + L"Packages\\D7\\dcu\"",
                                   L"-LE\"" + bplForm.substr(0, bplForm.size() - 1) + L"\"",
                                   L"-LN\"" + bplForm.substr(0, bplForm.size() - 1) + L"\""})
    EXPECT_NE(cfg.find("\r\n" + test::Ansi(line) + "\r\n"), std::string::npos) << Utf8(line) << " not in\n" << cfg;
  const std::vector<test::TToolCall> calls = machine->Calls();
  EXPECT_EQ(calls.size(), 6u);
  for (const test::TToolCall& call : calls) {
    EXPECT_EQ(Utf8(call.Folder), Utf8(libraryForm + L"Packages\\D7"));
    const std::wstring tool = call.Program == L"DCC32.EXE" ? L"DCC32.EXE\" -U\"" + rootForm + L"Lib;" : L"brcc32.exe\"";
    EXPECT_TRUE(call.CommandLine.starts_with(L"\"" + rootForm + L"Bin\\" + tool)) << Utf8(call.CommandLine);
  }
  EXPECT_EQ(Utf8(SearchPath()), Utf8(searchPathBefore + L";" + libraryForm + L"Source"));
  EXPECT_EQ(KnownPackageNames(), std::vector<std::wstring>{bplForm + L"KorButtonsD7Dsgn.bpl"});
  EXPECT_TRUE(vcl::FileExists(bpl + L"KorButtonsD7Dsgn.bpl"));

  EXPECT_EQ(Run(L"verify -ide 7 -packages KorButtons"), 0);
  EXPECT_TRUE(Said(L"OK: \"Search Path\" holds " + libraryForm + L"Source"));
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + bplForm + L"KorButtonsD7Dsgn.bpl as \"KVCL Buttons Components\""));
  EXPECT_EQ(Run(L"uninstall -ide 7"), 0);
  EXPECT_EQ(Utf8(SearchPath()), Utf8(searchPathBefore));
  EXPECT_TRUE(KnownPackageNames().empty());
  EXPECT_FALSE(vcl::FileExists(bpl + L"KorButtonsD7Dsgn.bpl"));
}

// The same install from the wizard: its log says which short form Delphi is given, and the IDE's
// settings hold that form.
TEST_F(AnsiPathsProgram, TheWizardSaysWhichShortFormDelphiIsGiven) {
  Prepare(L"7", kCyrillicPlace);
  const std::wstring place = machine->Place();
  const std::wstring libraryForm = WithShortLastName(place) + machine->LibraryDir().substr(place.size());
  const std::wstring searchPathBefore = SearchPath();
  WalkToTheProcessPage(machine->InstallerPath(), {kButtonsRow});
  wizard->ClickNext();
  ASSERT_TRUE(wizard->WaitForPage(TWizardPage::End, 90s)) << "the install did not end";

  EXPECT_NE(wizard->LogText().find(L"The library folder " + machine->LibraryDir() +
                                   L" holds \"\u0411\" (U+0411), which the system's code page (1252) cannot hold: "
                                   L"Delphi 7 is given its short form " + libraryForm + L"."),
            std::wstring::npos);
  EXPECT_EQ(Utf8(SearchPath()), Utf8(searchPathBefore + L";" + libraryForm + L"Source"));
  EXPECT_EQ(KnownPackageNames().size(), 1u);
  wizard->ClickNext();
  EXPECT_EQ(wizard->WaitForExit(30s), 0);
}

// A package folder with no form Delphi reads: check names it as a problem, and -silent install
// refuses with the same words as the wizard's box, exit code 4, having written nothing.
TEST_F(AnsiPathsProgram, AFolderWithoutAFormDelphiReadsStopsTheSilentInstallBeforeAnything) {
  PrepareUnreadablePackageFolder();
  EXPECT_EQ(Run(L"check -ide 2006"), 1);
  EXPECT_TRUE(Said(L"PROBLEM: the package folder " + packageFolder +
                   L" holds \"\u041f\" (U+041F), which the system's code page (1252) cannot hold, and does not exist yet, "
                   L"so it has no short form: Delphi 2006 cannot read it. Give Delphi 2006 a projects folder whose path "
                   L"has only letters of the system's language"));

  EXPECT_EQ(Run(L"install -ide 2006"), 4);
  EXPECT_TRUE(Said(RefusalText()));
  ExpectNothingWritten();
}

// The same in the wizard: the box names the folder and the character; the wizard stays on its
// process page, having written nothing.
TEST_F(AnsiPathsProgram, AFolderWithoutAFormDelphiReadsIsShownAndTheWizardStaysOnItsPage) {
  PrepareUnreadablePackageFolder();
  WalkToTheProcessPage(machine->InstallerPath(), {kButtonsRow});
  wizard->ClickNext();

  test::TShownBox box;
  ASSERT_TRUE(wizard->WaitForMessageBox(box, 30s)) << "no message box";
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{RefusalText()});
  ASSERT_TRUE(AnswerOk(box));
  EXPECT_EQ(wizard->Page(), TWizardPage::Process);
  EXPECT_TRUE(wizard->Running());
  ExpectNothingWritten();

  CloseFromTheTitleBar();
}

}  // namespace
