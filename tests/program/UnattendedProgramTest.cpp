// KVCLInstall.exe -silent run as a build machine's script runs it: its own process, its standard
// output a pipe the script reads, its exit code the script's verdict, on simulated IDEs registered
// in the user's own Borland keys.

#include "PackageModule.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class UnattendedProgram : public ::testing::Test {
protected:
  UnattendedProgram() : machine({L"7"}), callLog(L"KVCL_SIM_CALL_LOG", machine.CallLog()) {}

  int Run(const std::wstring& arguments) {
    const int code = test::RunProgramReadingOutput(L"\"" + machine.InstallerPath() + L"\" -silent " + arguments, output);
    outputs += "> -silent " + test::Ansi(arguments) + "\n" + output;
    return code;
  }
  bool Said(const std::string& utf8) const { return output.find(utf8) != std::string::npos; }
  std::optional<std::wstring> SearchPath() const {
    return test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path");
  }
  void TearDown() override {
    if (HasFailure()) std::printf("%s\n", outputs.c_str());
  }

  test::TUserMachine machine;
  test::TScopedEnvironment callLog;
  std::string output;
  std::string outputs;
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
  EXPECT_TRUE(Said(Utf8(L"PROBLEM: \"Search Path\" holds " + machine.LibraryDir() + L"Source")));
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
