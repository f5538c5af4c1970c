// KVCLInstall.exe -silent run as a build machine's script runs it: its own process, its standard
// output a pipe the script reads, its exit code the script's verdict, on simulated IDEs registered
// in the user's own Borland keys.

#include "LoadVerdict.h"
#include "PackageModule.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "VersionFixture.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

class UnattendedProgram : public test::TSilentProgramTest {
protected:
  UnattendedProgram() : machine({L"7"}), callLog(L"KVCL_SIM_CALL_LOG", machine.CallLog()) {}

  std::wstring InstallerPath() const override { return machine.InstallerPath(); }
  bool Said(const std::string& utf8) const { return output.find(utf8) != std::string::npos; }
  std::optional<std::wstring> SearchPath() const {
    return test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path");
  }

  test::TUserMachine machine;
  test::TScopedEnvironment callLog;
};

std::string Utf8(const std::wstring& text) { return vcl::WideToUtf8(text); }

// The usage, the exit codes and the lines reach a script through a redirected handle, in UTF-8
// with CRLF line ends; -log writes the same bytes to its file.
TEST_F(UnattendedProgram, AScriptReadsTheLinesAndTheExitCodes) {
  EXPECT_EQ(Run(L"-help"), 0);
  EXPECT_TRUE(Said("Exit codes:\r\n"));
  EXPECT_EQ(Run(L""), 2);
  EXPECT_TRUE(Said("Usage: KVCLInstall.exe -silent ACTION"));
  EXPECT_EQ(Run(L"install -ide 2009"), 2);
  EXPECT_EQ(Run(L"install -packages KorNothing"), 2);
  EXPECT_TRUE(machine.Calls().empty()) << "a usage error ran a tool";

  const std::wstring logFile = machine.LibraryDir() + L"Journal d'installation \u00e9t\u00e9.txt";
  const std::optional<std::wstring> searchPathBefore = SearchPath();
  ASSERT_EQ(Run(L"install -ide 7 -packages KorButtons -log \"" + logFile + L"\""), 0);
  EXPECT_EQ(output.rfind(Utf8(L"IDE: Delphi 7 in " + machine.RootDir(L"7").substr(0, machine.RootDir(L"7").size() - 1)) + "\r\n", 0), 0u);
  EXPECT_TRUE(Said("\r\nBRCC32> Compiling KorCoreD7R.RC...\r\n"));
  EXPECT_EQ(test::ReadBytes(logFile), output);
  EXPECT_EQ(machine.CompiledProjects(), test::ProjectsOf({L"KorCore", L"KorButtons"}, L"7"));
  EXPECT_EQ(SearchPath(), searchPathBefore.value_or(L"") + L";" + machine.LibraryDir() + L"Source");

  EXPECT_EQ(Run(L"verify -packages KorButtons"), 0);
  EXPECT_FALSE(Said("PROBLEM: "));
  EXPECT_EQ(Run(L"uninstall"), 0);
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 1);
  EXPECT_TRUE(Said(Utf8(L"PROBLEM: \"Search Path\" does not hold " + machine.LibraryDir() +
                        L"Source: Delphi 7 does not find the library's units; run the install")));
}

// A copy of a library package registered from another folder, and one the IDE switched off: check
// says the install will remove them, the install does (exit code 0), verify finds them when they
// come back, and the uninstall removes them with the rest; another library's values stay.
TEST_F(UnattendedProgram, StaleAndDisabledRegistrationsAreNamedMendedAndRemoved) {
  const std::wstring known = test::BorlandKey(L"7") + L"Known Packages";
  const std::wstring disabled = test::BorlandKey(L"7") + L"Disabled Packages";
  const std::wstring oldCopy = L"C:\\Old\\Bpl\\KorButtonsD7R.bpl";
  const std::wstring switchedOff = machine.BplDir(L"7") + L"KorButtonsD7Dsgn.bpl";
  const std::wstring otherLibrary = L"C:\\Autres\\AutreD7.bpl";
  const auto seed = [&] {
    test::SetUserValue(known, oldCopy, L"KVCL Buttons 1.0");
    test::SetUserValue(disabled, switchedOff, L"KVCL Buttons Components");
  };
  seed();
  test::SetUserValue(known, otherLibrary, L"Une autre librairie");
  test::SetUserValue(disabled, otherLibrary, L"Une autre librairie");

  EXPECT_EQ(Run(L"check -packages KorButtons"), 0);
  EXPECT_TRUE(Said(Utf8(L"OK: \"Known Packages\" holds " + oldCopy + L", another copy of KorButtonsD7R.bpl: it will be "
                        L"removed\r\n")));
  EXPECT_TRUE(Said(Utf8(L"OK: \"Disabled Packages\" holds " + switchedOff +
                        L", which keeps KorButtonsD7Dsgn.bpl switched off: it will be removed\r\n")));
  EXPECT_EQ(Run(L"install -packages KorButtons"), 0);
  EXPECT_TRUE(Said(Utf8(L"Removing 'Known Packages' Value Entry (" + oldCopy + L"): another copy of KorButtonsD7R.bpl\r\n")));
  EXPECT_TRUE(Said(Utf8(L"Removing 'Disabled Packages' Value Entry (" + switchedOff +
                        L"): it keeps KorButtonsD7Dsgn.bpl switched off\r\n")));
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 0);

  seed();
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 1);
  EXPECT_TRUE(Said(Utf8(L"PROBLEM: \"Disabled Packages\" holds " + switchedOff +
                        L": Delphi keeps KorButtonsD7Dsgn.bpl switched off. Run the install again, which removes that value\r\n")));
  EXPECT_TRUE(Said(Utf8(L"PROBLEM: \"Known Packages\" holds " + oldCopy + L", another copy of KorButtonsD7R.bpl")));
  EXPECT_EQ(Run(L"uninstall"), 0);
  EXPECT_TRUE(Said(Utf8(L"Deleting 'Known Packages' Value Entry (" + oldCopy + L")...\r\n")));
  EXPECT_TRUE(Said(Utf8(L"Deleting 'Disabled Packages' Value Entry (" + switchedOff + L")...\r\n")));
  const std::map<std::wstring, std::wstring> other{{otherLibrary, L"Une autre librairie"}};
  EXPECT_EQ(test::UserValues(known), other);
  EXPECT_EQ(test::UserValues(disabled), other);
}

// An IDE's main window on the desktop stops the install before anything runs.
TEST_F(UnattendedProgram, AnOpenIdeWindowIsExitCodeThree) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TAppBuilder";
  ::RegisterClassW(&windowClass);
  const HWND ide = ::CreateWindowExW(0, L"TAppBuilder", L"Delphi 7", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                     nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(ide, nullptr);
  EXPECT_EQ(Run(L"install"), 3);
  EXPECT_TRUE(Said(Utf8(L"Vous devez fermer Delphi avant toute op\u00e9ration.\r\n")));
  EXPECT_TRUE(machine.Calls().empty());
  ::DestroyWindow(ide);
  EXPECT_EQ(Run(L"check"), 0) << "the IDE's window is closed";
}

// Older copies where Delphi's loader looks before the package folder: the core's runtime package in
// the machine's 32-bit system folder, the buttons' in a folder the IDE's PATH names first. A script
// hears of each from check, the install (exit code 1, the registration kept) and verify; the copies
// stay where they are.
TEST_F(UnattendedProgram, OlderCopiesDelphiWouldLoadAreExitCodeOne) {
  // The copies as an older release built them, the core's with a version resource.
  const test::TSystemFolderFile systemCopy(L"KorCoreD7R.bpl", sim::PackageModuleImage({"rtl70.bpl", "vcl70.bpl"}));
  const std::string module = sim::PackageModuleImage({"KorCoreD7R.bpl", "rtl70.bpl", "vcl70.bpl"});
  test::AddVersionResource(systemCopy.Path(), test::VersionInfoBlock(0x00020000, 0x00010000, L"2.0.1"));
  const std::wstring earlier = machine.LibraryDir() + L"Anciens paquets\\";
  ASSERT_TRUE(::CreateDirectoryW(earlier.c_str(), nullptr));
  test::WriteBytes(earlier + L"KorButtonsD7R.bpl", module);
  const std::wstring environment = test::BorlandKey(L"7") + L"Environment Variables";
  test::SetUserValue(environment, L"PATH", earlier.substr(0, earlier.size() - 1) + L";" +
                                               test::UserValue(environment, L"PATH").value_or(L"$(PATH)"));
  const std::wstring bpl = machine.BplDir(L"7").substr(0, machine.BplDir(L"7").size() - 1);
  const std::string fromSystem = Utf8(L"Delphi will load KorCoreD7R.bpl from " + systemCopy.Folder() + L" (version 2.0.1.0, written ");
  const std::string fromPath =
      Utf8(L"Delphi will load KorButtonsD7R.bpl from " + earlier.substr(0, earlier.size() - 1) + L" (no version, written ");
  const std::string what = Utf8(L" in " + bpl + L": remove or rename the older copy");

  EXPECT_EQ(Run(L"check -ide 7 -packages KorButtons"), 1);
  EXPECT_TRUE(Said("PROBLEM: " + fromSystem));
  EXPECT_TRUE(Said("PROBLEM: " + fromPath));
  EXPECT_TRUE(Said("the one the install will build" + what + "\r\n"));

  EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 1);
  EXPECT_TRUE(Said("\r\nWarning: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl: " + fromPath));
  EXPECT_TRUE(Said("\r\nWarning: KorButtonsD7R.bpl needs KorCoreD7R.bpl: " + fromSystem));
  EXPECT_TRUE(Said("the one just built" + what + ".\r\n"));
  EXPECT_TRUE(output.ends_with(Utf8(kNotLoadedText) + "\r\n"));
  EXPECT_NE(SearchPath().value_or(L"").find(machine.LibraryDir() + L"Source"), std::wstring::npos) << "the registration stays";
  EXPECT_EQ(test::ReadBytes(earlier + L"KorButtonsD7R.bpl"), module);

  EXPECT_EQ(Run(L"verify -ide 7 -packages KorButtons"), 1);
  EXPECT_TRUE(Said("PROBLEM: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl: " + fromPath));
  EXPECT_TRUE(Said("PROBLEM: KorButtonsD7R.bpl needs KorCoreD7R.bpl: " + fromSystem));
}

// Another library's package registered beside ours: one that holds one of our units makes the install
// and verify exit with 1 and name it; one that holds it only weakly, or cannot be read, changes
// nothing.
TEST_F(UnattendedProgram, AnotherLibrarysPackageHoldingOneOfOurUnitsIsExitCodeOne) {
  const test::TTempFolder otherLibrary(L"Autre biblioth\u00e8que");
  const std::wstring other = otherLibrary.Path() + L"OldButtons70.bpl";
  const auto writeOther = [&](unsigned char flags) {
    const std::optional<std::string> package = sim::ModuleWithResources(
        sim::PackageModuleImage({"rtl70.bpl", "kernel32.dll"}),
        {{L"PACKAGEINFO", sim::PackageInfoData({0x4C000000, {"rtl"}, {{"OldButtons70", 1}, {"KorButtons", flags}}, ""})}});
    ASSERT_TRUE(package.has_value());
    test::WriteBytes(other, *package);
  };
  writeOther(2);
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", other, L"Old Buttons");
  const std::wstring conflict = L"KorButtonsD7R.bpl contains the unit KorButtons, which " + other +
                                L" (Old Buttons) contains too: Delphi will refuse to load KorButtonsD7R.bpl until " + other +
                                L" is removed from its package list";
  EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 1);
  EXPECT_TRUE(Said(Utf8(L"\r\nWarning: " + conflict + L".\r\n")));
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 1);
  EXPECT_TRUE(Said(Utf8(L"\r\nPROBLEM: " + conflict + L"\r\n")));

  writeOther(2 | 4);  // a weak package unit
  EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 0);
  EXPECT_FALSE(Said("contains the unit"));
  test::WriteBytes(other, "MZ, and nothing else of a package that holds KorButtons");
  EXPECT_EQ(Run(L"verify -packages KorButtons"), 0);
  EXPECT_FALSE(Said("PROBLEM: "));
}

}  // namespace
