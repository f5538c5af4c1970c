// The mode without a window on a simulated machine: each action's lines and exit code.

#include "TestSupport.h"
#include "TextFiles.h"
#include "PackageInstaller.h"
#include "PackageModule.h"
#include "Unattended.h"
#include "VersionFixture.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr wchar_t kD7Library[] = L"Software\\Borland\\Delphi\\7.0\\Library";

class Unattended : public testing::Test {
protected:
  explicit Unattended(const std::wstring& registerOptions = L"") : machine({L"7"}, registerOptions) {}

  int Run(std::vector<std::wstring> arguments) {
    lines.clear();
    TUnattendedEnvironment environment = machine.Unattended([this](const std::wstring& line) {
      lines.push_back(line);
      if (onLine) onLine(line);
    });
    environment.IsDelphiRunning = [this] { return ideRunning; };
    if (loadEnvironment) environment.Machine = *loadEnvironment;
    return RunUnattended(arguments, environment);
  }
  // Whether a line holds the text.
  bool Said(const std::wstring& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
  }
  std::wstring SearchPath() const {
    std::wstring value = L"(absent)";
    ReadRegistryString(machine.RegistryRoot(), kD7Library, L"Search Path", value);
    return value;
  }
  std::wstring BplDir() const { return machine.Ide(70).BplDir; }
  void TearDown() override {
    if (!HasFailure()) return;
    for (const std::wstring& line : lines) std::printf("  %s\n", test::Ansi(line).c_str());
  }

  test::TSimulatedMachine machine;
  std::vector<std::wstring> lines;
  bool ideRunning = false;
  std::optional<TLoadEnvironment> loadEnvironment;  // none: the simulated machine's
  // Called with each line of a run, as it comes: the test's other program acts there.
  std::function<void(const std::wstring&)> onLine;
};

TEST_F(Unattended, InstallThenVerifyThenUninstallThenVerify) {
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueDone);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], L"IDE: Delphi 7 in " + machine.Ide(70).RootDir);
  EXPECT_EQ(lines[1], L"BRCC32> Compiling KorCoreD7R.RC...");
  EXPECT_TRUE(Said(L"Turbo Incremental Link"));
  EXPECT_TRUE(vcl::FileExists(BplDir() + L"KorButtonsD7Dsgn.bpl"));
  EXPECT_FALSE(vcl::FileExists(BplDir() + L"KorLabelsD7R.bpl"));

  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons", L"-ide", L"7"}), ueDone);
  EXPECT_FALSE(Said(L"PROBLEM: "));
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + BplDir() + L"KorButtonsD7Dsgn.bpl as \"KVCL Buttons Components\""));
  // All packages were not installed.
  EXPECT_EQ(Run({L"verify"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: the package file " + BplDir() + L"KorLabelsD7R.bpl is missing: install first"));
  EXPECT_TRUE(Said(L"PROBLEM: \"Known Packages\" does not hold " + BplDir() +
                   L"KorLabelsD7Dsgn.bpl: Delphi 7 does not load the package; run the install"));
  // A description the package does not carry: what it says instead, and what mends it.
  const std::wstring known = L"Software\\Borland\\Delphi\\7.0\\Known Packages";
  TRegistryKey(machine.RegistryRoot(), known).WriteString(BplDir() + L"KorButtonsD7Dsgn.bpl", L"An old description");
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: \"Known Packages\" holds " + BplDir() + L"KorButtonsD7Dsgn.bpl as \"An old description\", "
                   L"but the package says \"KVCL Buttons Components\": run the install again, which writes what the "
                   L"package says"));

  EXPECT_EQ(Run({L"uninstall"}), ueDone);
  EXPECT_TRUE(Said(L"Deleting 'Search Path' Registry Entry..."));
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: \"Search Path\" does not hold " + machine.LibraryDir() +
                   L"Source: Delphi 7 does not find the library's units; run the install"));
}

TEST_F(Unattended, ACompileErrorIsExitCodeOneWithTheFailingLine) {
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorButtonsD7R error");
  const std::wstring before = SearchPath();
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"KorButtonsD7R.dpk(16) Error: Undeclared identifier: 'X'"));
  EXPECT_EQ(lines.back(), L"Erreur lors de l'installation. Veuillez renouveler l'op\u00e9ration.");
  EXPECT_EQ(SearchPath(), before);
}

TEST_F(Unattended, APackageThatCannotBeReadIsExitCodeFourAndTheRegistryIsAsBefore) {
  // Another program (a virus scanner, say) spoils the design package as soon as the compiler has
  // written it.
  const std::wstring design = BplDir() + L"KorButtonsD7Dsgn.bpl";
  bool spoiled = false;
  onLine = [&](const std::wstring&) {
    if (spoiled || !vcl::FileExists(design)) return;
    spoiled = true;
    test::WriteBytes(design, "not a package");
  };
  const std::wstring before = SearchPath();
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), uePlatformError);
  EXPECT_TRUE(spoiled);
  EXPECT_EQ(lines.back().rfind(L"Impossible de charger le paquet " + design + L".", 0), 0u);
  EXPECT_EQ(SearchPath(), before);
}

// Delphi's package folder redirected: the packages an earlier install wrote in place are there, and
// the copies a redirected compiler wrote since, with another description and one more package
// needed. The IDE sees the copies; so do the registration, verify and the search for what the
// packages need.
TEST_F(Unattended, WhereAPackageAndItsVirtualStoreCopyBothLieTheCopyIsRead) {
  const std::wstring store = machine.Folder().Path() + L"VirtualStore";
  loadEnvironment = machine.Machine();
  loadEnvironment->Store = TVirtualStore(store, {machine.Folder().Path() + L"Borland"});
  ASSERT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueDone);

  const std::wstring projects = machine.LibraryDir() + L"Packages\\D7\\";
  std::string project = test::ReadBytes(projects + L"KorButtonsD7Dsgn.dpk");
  const std::string description = "{$DESCRIPTION 'KVCL Buttons Components'}";
  ASSERT_NE(project.find(description), std::string::npos);
  project.replace(project.find(description), description.size(), "{$DESCRIPTION 'KVCL Buttons, the copy'}");
  ASSERT_NE(project.find("requires\r\n"), std::string::npos);
  project.replace(project.find("requires\r\n"), 10, "requires\r\n  OnlyTheCopy,\r\n");
  test::WriteBytes(projects + L"KorButtonsD7Dsgn.dpk", project);
  test::WriteBytes(projects + L"OnlyTheCopy.dcp", "DCP OnlyTheCopy\r\nBPL=OnlyTheCopy.bpl\r\n");
  const test::TScopedEnvironment redirected(L"KVCL_SIM_DCC32", L"virtualstore " + store);
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueFailed);

  const std::wstring design = BplDir() + L"KorButtonsD7Dsgn.bpl";
  ASSERT_TRUE(vcl::FileExists(design));
  ASSERT_TRUE(vcl::FileExists(loadEnvironment->Store.CopyOf(design)));
  std::wstring registered;
  ReadRegistryString(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Known Packages", design, registered);
  EXPECT_EQ(registered, L"KVCL Buttons, the copy");
  EXPECT_TRUE(Said(L"Warning: KorButtonsD7Dsgn.bpl needs OnlyTheCopy.bpl, which Delphi will not find"));

  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + design + L" as \"KVCL Buttons, the copy\""));
  EXPECT_TRUE(Said(L"PROBLEM: KorButtonsD7Dsgn.bpl needs OnlyTheCopy.bpl, which Delphi will not find in: "));
}

TEST_F(Unattended, UsageErrorsAreExitCodeTwo) {
  const std::vector<std::vector<std::wstring>> cases = {
      {},
      {L"reinstall"},
      {L"install", L"-fast"},
      {L"install", L"-ide", L"2009"},
      {L"install", L"-ide", L"2006"},  // a version that is not installed
      {L"install", L"-packages", L"KorButtons,korlabels"},
      {L"install", L"-ide"},
      {L"install", L"check"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? std::string("(none)") : test::Ansi(arguments.back()));
    EXPECT_EQ(Run(arguments), ueUsage);
    EXPECT_FALSE(lines.empty());
  }
  // Without an action the usage follows; -help anywhere asks for it.
  EXPECT_EQ(Run({L"-ide", L"7"}), ueUsage);
  EXPECT_TRUE(Said(L"No action given.") && Said(L"Exit codes:"));
  for (const auto& arguments : {std::vector<std::wstring>{L"-help"}, std::vector<std::wstring>{L"install", L"-help"}}) {
    EXPECT_EQ(Run(arguments), ueDone);
    EXPECT_TRUE(Said(L"Exit codes:"));
  }
  EXPECT_FALSE(vcl::FileExists(machine.LibraryDir() + L"Packages\\D7\\KorCoreD7R.cfg")) << "nothing ran";
}

TEST_F(Unattended, AnOpenIdeStopsTheInstallAndIsReportedByCheck) {
  ideRunning = true;
  EXPECT_EQ(Run({L"install"}), ueIdeRunning);
  EXPECT_EQ(lines.back(), L"Vous devez fermer Delphi avant toute op\u00e9ration.");
  EXPECT_FALSE(vcl::FileExists(machine.LibraryDir() + L"Packages\\D7\\KorCoreD7R.cfg"));
  EXPECT_EQ(Run({L"check"}), ueIdeRunning);
  EXPECT_TRUE(Said(L"PROBLEM: a Delphi IDE is running, and it would write its settings over the install's when it "
                   L"closes: close it, then run the installer again"));
}

TEST_F(Unattended, CheckFindsWhatWouldStopAnInstallAndChangesNothing) {
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::wstring& line) { return line.rfind(L"OK: ", 0) == 0; }),
            11);
  EXPECT_TRUE(Said(L"OK: the projects folder " + machine.LibraryDir() + L"Packages\\D7\\ can be written"));
  const std::wstring bpl = BplDir();
  struct TCase {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Repair;
    std::wstring Problem;
  };
  const std::wstring project = machine.LibraryDir() + L"Packages\\D7\\KorButtonsD7Dsgn.dpk";
  const std::string projectText = test::ReadBytes(project);
  const std::wstring folder = bpl.substr(0, bpl.size() - 1);
  const std::wstring environmentKey = L"Software\\Borland\\Delphi\\7.0\\Environment Variables";
  const TCase cases[] = {
      {"package folder off the IDE's PATH",
       [&] { ::RegDeleteKeyValueW(machine.RegistryRoot(), environmentKey.c_str(), L"PATH"); },
       [&] { TRegistryKey(machine.RegistryRoot(), environmentKey).WriteString(L"PATH", bpl + L";$(PATH)"); },
       L"is not on the PATH Delphi 7 loads packages from"},
      {"missing project", [&] { ::DeleteFileW(project.c_str()); }, [&] { test::WriteBytes(project, projectText); },
       L"PROBLEM: the library lacks projects in " + machine.LibraryDir() + L"Packages\\D7\\ (missing: "
       L"KorButtonsD7Dsgn.dpk): extract the whole archive again, then run the installer from the extracted folder"},
      {"package folder is a file",
       [&] {
         ::RemoveDirectoryW(folder.c_str());
         test::WriteBytes(folder, "not a folder");
       },
       [&] {
         ::DeleteFileW(folder.c_str());
         ::CreateDirectoryW(folder.c_str(), nullptr);
       },
       L"PROBLEM: the package folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Break();
    EXPECT_EQ(Run({L"check"}), ueFailed);
    EXPECT_TRUE(Said(c.Problem));
    c.Repair();
  }
  // The probe file is gone, and nothing was written.
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((bpl + L"*").c_str(), &entry);
  int files = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  EXPECT_EQ(files, 0);
  EXPECT_FALSE(vcl::FileExists(machine.LibraryDir() + L"Packages\\D7\\KorCoreD7R.cfg"));

  // Nor is a missing package folder: the install makes it. The check does not.
  ASSERT_TRUE(::RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_TRUE(Said(L"OK: the package folder " + bpl + L" does not exist yet: the install will make it"));
  EXPECT_FALSE(vcl::DirectoryExists(folder));
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));

  // An IDE without a Library key yet is no problem: the install makes it.
  ASSERT_EQ(::RegDeleteTreeW(machine.RegistryRoot(), kD7Library), ERROR_SUCCESS);
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_TRUE(Said(L"OK: the registry key HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Library can be written"));
}

// The disk fills while the option files are written: the tenth file's write fails half-way. The run
// ends with the platform's write error and exit code 4 before any tool runs; the file it names
// was not made, and nothing else changed.
TEST_F(Unattended, ADiskThatFillsWhileTheOptionFilesAreWrittenIsExitCodeFour) {
  static int writes;
  writes = 0;
  SetFileWriteFunction([](HANDLE file, const void* data, DWORD size, DWORD* written) -> BOOL {
    if (++writes < 10) return ::WriteFile(file, data, size, written, nullptr);
    ::WriteFile(file, data, size / 2, written, nullptr);
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
  });
  const std::wstring before = SearchPath();
  const int code = Run({L"install"});
  SetFileWriteFunction(nullptr);
  EXPECT_EQ(code, uePlatformError);
  const std::wstring& message = lines.back();
  ASSERT_EQ(message.rfind(L"Erreur d'\u00e9criture dans le fichier \"", 0), 0u) << test::Ansi(message);
  const size_t nameStart = message.find(L'"') + 1;
  const std::wstring file = message.substr(nameStart, message.find(L'"', nameStart) - nameStart);
  EXPECT_FALSE(vcl::FileExists(file)) << test::Ansi(file);
  EXPECT_FALSE(vcl::FileExists(file + L".kvcl-new"));
  EXPECT_FALSE(vcl::FileExists(BplDir() + L"KorCoreD7R.bpl")) << "a tool ran";
  EXPECT_EQ(SearchPath(), before);
}

class UnattendedOffThePath : public Unattended {
protected:
  UnattendedOffThePath() : Unattended(L"--no-bpl-on-path") {}
};

// The package folder off the IDE's PATH: the install registers the library and says which package
// Delphi will not load and what to add to the PATH; verify and check say it too. Once the folder
// is on the PATH, all is well.
TEST_F(UnattendedOffThePath, TheInstallVerifyAndCheckSayWhatToAddToThePath) {
  const std::wstring folder = BplDir().substr(0, BplDir().size() - 1);
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons,KorLabels"}), ueFailed);
  for (const wchar_t* package : {L"KorButtons", L"KorLabels"})
    EXPECT_TRUE(Said(L"Warning: " + std::wstring(package) + L"D7Dsgn.bpl needs " + package +
                     L"D7R.bpl, which Delphi will not find: add " + folder + L" to the PATH."))
        << test::Ansi(package);
  EXPECT_EQ(lines.back(), kNotLoadableText);
  EXPECT_NE(SearchPath().find(machine.LibraryDir() + L"Source"), std::wstring::npos) << "the registration stays";

  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons,KorLabels"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl, which Delphi will not find in: " +
                   machine.Ide(70).RootDir + L"\\Bin; "));
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + BplDir() + L"KorLabelsD7Dsgn.bpl"));
  EXPECT_EQ(Run({L"check"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: the package folder " + BplDir() + L" is not on the PATH Delphi 7 loads packages from: "
                   L"Delphi will not load the library's packages. Add " + folder + L" to the PATH"));

  TRegistryKey(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Environment Variables").WriteString(L"PATH", folder);
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons,KorLabels"}), ueDone);
  EXPECT_TRUE(Said(L"OK: Delphi finds every module the registered packages need"));
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_TRUE(Said(L"OK: the package folder " + BplDir() + L" is on the PATH Delphi 7 loads packages from"));
}

// A 64-bit file of a runtime package's name where Delphi's loader looks for it: the install and
// verify name the file and why Delphi cannot load it, and the end text sends the user to the log:
// no PATH mends it.
TEST_F(Unattended, AFileDelphiCannotLoadIsNamedWithWhyItCannot) {
  const std::wstring file = machine.SystemDir() + L"vcl70.bpl";
  test::WriteBytes(file, sim::PackageModuleImage({"rtl70.bpl"}, sim::TModuleBitness::Bits64));
  const std::wstring line = L"needs vcl70.bpl, but the vcl70.bpl Delphi finds first, " + file +
                            L", is a 64-bit module, which Delphi cannot load";
  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"Warning: KorButtonsD7Dsgn.bpl " + line + L"."));
  EXPECT_EQ(lines.back(), kNotLoadedText);
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: KorButtonsD7Dsgn.bpl " + line));
  EXPECT_FALSE(Said(L"OK: Delphi finds every module"));
  // The registered package itself.
  const std::wstring design = BplDir() + L"KorButtonsD7Dsgn.bpl";
  test::WriteBytes(design, sim::PackageModuleImage({"KorButtonsD7R.bpl"}, sim::TModuleBitness::Bits64));
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: Delphi cannot load " + design + L", which is a 64-bit module"));
}

// Older copies of the runtime packages where Delphi's loader looks before the package folder: one
// in the 32-bit system folder, one in a PATH folder before it. check names them before anything is
// built; the install registers the library, warns of each and ends with the text that sends the
// user to the log; verify names them. None is deleted or moved. Once they are gone, all is well.
TEST_F(Unattended, OlderCopiesDelphiWouldLoadAreNamedByCheckTheInstallAndVerify) {
  const std::wstring systemCopy = machine.SystemDir() + L"KorCoreD7R.bpl";
  test::WriteBytes(systemCopy, sim::PackageModuleImage({"rtl70.bpl"}));
  test::AddVersionResource(systemCopy, test::VersionInfoBlock(0x00010000, 0x00000007, L"1.0"));
  test::SetLastWrite(systemCopy, 2003, 5, 14, 10, 32);
  const std::wstring earlier = machine.Folder().Make(L"Anciens paquets");
  const std::wstring pathCopy = earlier + L"KorButtonsD7R.bpl";
  test::WriteBytes(pathCopy, sim::PackageModuleImage({"KorCoreD7R.bpl", "rtl70.bpl"}));
  test::SetLastWrite(pathCopy, 2006, 11, 2, 8, 5);
  const std::string systemBytes = test::ReadBytes(systemCopy), pathBytes = test::ReadBytes(pathCopy);
  const std::wstring bpl = PathEntryOf(BplDir());
  TRegistryKey(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Environment Variables")
      .WriteString(L"PATH", PathEntryOf(earlier) + L";" + bpl + L";$(PATH)");
  const std::wstring fromSystem = L"Delphi will load KorCoreD7R.bpl from " + PathEntryOf(machine.SystemDir()) +
                                  L" (version 1.0.0.7, written 2003-05-14 10:32) in place of ";
  const std::wstring fromPath = L"Delphi will load KorButtonsD7R.bpl from " + PathEntryOf(earlier) +
                                L" (no version, written 2006-11-02 08:05) in place of ";
  const std::wstring what = L" in " + bpl + L": remove or rename the older copy";

  EXPECT_EQ(Run({L"check", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: " + fromSystem + L"the one the install will build" + what));
  EXPECT_TRUE(Said(L"PROBLEM: " + fromPath + L"the one the install will build" + what));

  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"Warning: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl: " + fromPath + L"the one just built" + what + L"."));
  // The copy's own chain is what Delphi loads next.
  EXPECT_TRUE(Said(L"Warning: KorButtonsD7R.bpl needs KorCoreD7R.bpl: " + fromSystem + L"the one just built" + what + L"."));
  EXPECT_EQ(lines.back(), kNotLoadedText);
  EXPECT_NE(SearchPath().find(machine.LibraryDir() + L"Source"), std::wstring::npos) << "the registration stays";
  EXPECT_EQ(test::ReadBytes(systemCopy), systemBytes);
  EXPECT_EQ(test::ReadBytes(pathCopy), pathBytes);

  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl: " + fromPath + L"the library's own" + what));
  EXPECT_TRUE(Said(L"PROBLEM: KorButtonsD7R.bpl needs KorCoreD7R.bpl: " + fromSystem + L"the library's own" + what));
  EXPECT_FALSE(Said(L"OK: Delphi finds every module"));

  ASSERT_TRUE(::DeleteFileW(systemCopy.c_str()));
  ASSERT_TRUE(::DeleteFileW(pathCopy.c_str()));
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueDone);
  EXPECT_EQ(Run({L"check", L"-packages", L"KorButtons"}), ueDone);
  EXPECT_TRUE(Said(L"OK: no older copy of the library's runtime packages lies where Delphi looks before " + bpl));
}

// Delphi's package folder in a folder whose writes Windows redirects: check says where the
// compiler's packages will go.
TEST_F(Unattended, CheckSaysWhenThePackageFolderIsRedirected) {
  const std::wstring store = machine.Folder().Path() + L"VirtualStore";
  loadEnvironment = machine.Machine();
  loadEnvironment->Store = TVirtualStore(store, {machine.Folder().Path() + L"Borland"});
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_TRUE(Said(L"OK: the package folder " + BplDir() + L" lies where Windows redirects the compiler's writes when "
                   L"the user may not write there: to " + loadEnvironment->Store.CopyOf(BplDir())));
  loadEnvironment.reset();
  EXPECT_EQ(Run({L"check"}), ueDone);
  EXPECT_FALSE(Said(L"redirects"));
}

// Values of the library's packages that Delphi would load beside the new ones (another folder's
// copy, the package folder's by the root macro) or keep off ("Disabled Packages"): check says the
// install will remove them, the install does and ends well, verify finds them as problems.
TEST_F(Unattended, StaleAndDisabledRegistrationsAreMendedByTheInstallAndNamedByCheckAndVerify) {
  const std::wstring base = L"Software\\Borland\\Delphi\\7.0\\";
  const std::wstring root = machine.Ide(70).RootDir + L"\\";
  ASSERT_EQ(BplDir().rfind(root, 0), 0u);
  const std::wstring design = BplDir() + L"KorButtonsD7Dsgn.bpl";
  const std::wstring byMacro = L"$(DELPHI)\\" + BplDir().substr(root.size()) + L"KorButtonsD7Dsgn.bpl";
  const std::wstring other = L"C:\\Old\\Bpl\\KorButtonsD7R.bpl";
  const auto seed = [&] {
    TRegistryKey(machine.RegistryRoot(), base + L"Known Packages").WriteString(other, L"KVCL Buttons 1.0");
    TRegistryKey(machine.RegistryRoot(), base + L"Disabled Packages").WriteString(byMacro, L"KVCL Buttons Components");
  };
  const auto seeded = [&] {
    std::wstring data;
    return ReadRegistryString(machine.RegistryRoot(), base + L"Known Packages", other, data) &&
           ReadRegistryString(machine.RegistryRoot(), base + L"Disabled Packages", byMacro, data);
  };
  seed();

  EXPECT_EQ(Run({L"check", L"-packages", L"KorButtons"}), ueDone);
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + other + L", another copy of KorButtonsD7R.bpl: it will be removed"));
  EXPECT_TRUE(Said(L"OK: \"Disabled Packages\" holds " + byMacro +
                   L", which keeps KorButtonsD7Dsgn.bpl switched off: it will be removed"));
  EXPECT_TRUE(Said(L"OK: the registry key HKEY_CURRENT_USER\\" + base + L"Disabled Packages can be written"));
  EXPECT_TRUE(seeded()) << "check changed the registry";
  // A key the install cannot mend is a problem before anything is built.
  {
    const test::TDeniedRegistryKey locked(machine.RegistryRoot(), base + L"Disabled Packages", KEY_READ);
    EXPECT_EQ(Run({L"check", L"-packages", L"KorButtons"}), ueFailed);
    EXPECT_TRUE(Said(L"PROBLEM: the registry key HKEY_CURRENT_USER\\" + base +
                     L"Disabled Packages cannot be written by this user, and the install registers the library there: "
                     L"give this user full control of the key (the registry editor's Permissions), then run the "
                     L"installer again"));
  }

  EXPECT_EQ(Run({L"install", L"-packages", L"KorButtons"}), ueDone);
  EXPECT_TRUE(Said(L"Removing 'Known Packages' Value Entry (" + other + L"): another copy of KorButtonsD7R.bpl"));
  EXPECT_TRUE(Said(L"Removing 'Disabled Packages' Value Entry (" + byMacro +
                   L"): it keeps KorButtonsD7Dsgn.bpl switched off"));
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueDone);

  // Put back, as another installer might.
  seed();
  EXPECT_EQ(Run({L"verify", L"-packages", L"KorButtons"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: \"Known Packages\" holds " + other + L", another copy of KorButtonsD7R.bpl, which "
                   L"Delphi loads in place of the one in " + BplDir().substr(0, BplDir().size() - 1) +
                   L". Run the install again, which removes that value"));
  EXPECT_TRUE(Said(L"PROBLEM: \"Disabled Packages\" holds " + byMacro +
                   L": Delphi keeps KorButtonsD7Dsgn.bpl switched off. Run the install again, which removes that value"));
  EXPECT_TRUE(Said(L"OK: \"Known Packages\" holds " + design));
}

class UnattendedWithoutCompiler : public Unattended {
protected:
  UnattendedWithoutCompiler() : Unattended(L"--no-compiler") {}
};

TEST_F(UnattendedWithoutCompiler, CheckReportsTheMissingCompiler) {
  EXPECT_EQ(Run({L"check"}), ueFailed);
  EXPECT_TRUE(Said(L"PROBLEM: the compiler " + machine.Ide(70).CompilerPath +
                   L" is missing, and the install builds the packages with it: install Delphi 7 with its command-line "
                   L"tools, or repair it"));
  EXPECT_TRUE(Said(L"OK: the resource compiler "));
}

// The lines also go to the log file, in UTF-8.
TEST_F(Unattended, TheLogFileHoldsTheSameLinesInUtf8) {
  test::TTempFolder logs{L"Logs"};
  const std::wstring file = logs.Path() + L"install.log";
  EXPECT_EQ(Run({L"check", L"-log", file}), ueDone);
  std::string expected;
  for (const std::wstring& line : lines) {
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(needed - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, bytes.data(), needed, nullptr, nullptr);
    expected += bytes + "\r\n";
  }
  EXPECT_EQ(test::ReadBytes(file), expected);
  EXPECT_NE(expected.find("Biblioth\xC3\xA8que"), std::string::npos) << "the accent of the library's folder";
  EXPECT_EQ(Run({L"check", L"-log", logs.Path() + L"no such folder\\x.log"}), uePlatformError);
}

}  // namespace
