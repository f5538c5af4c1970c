// KVCLInstall.exe -silent run as a build machine's script runs it: its own process, its standard
// output a pipe the script reads, its exit code the script's verdict, on simulated IDEs registered
// in the user's own Borland keys.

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

}  // namespace
