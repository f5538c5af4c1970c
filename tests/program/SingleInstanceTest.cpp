// One installer at a time: KVCLInstall.exe started again while it runs, as a second double-click
// or a script would, in every pairing of the wizard and the mode without a window; and the place
// freed when the first one ends, even by force.

#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kAnotherRunning[] = "Another KVCLInstall.exe is running for this user";

// The visible top-level windows of a process.
std::vector<HWND> WindowsOf(DWORD processId) {
  std::vector<HWND> windows;
  for (HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, nullptr); window != nullptr;
       window = ::FindWindowExW(nullptr, window, nullptr, nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && ::IsWindowVisible(window)) windows.push_back(window);
  }
  return windows;
}

class SingleInstance : public ::testing::Test {
protected:
  SingleInstance() : machine({L"7"}), callLog(L"KVCL_SIM_CALL_LOG", machine.CallLog()) {}

  std::wstring Installer() const { return L"\"" + machine.InstallerPath() + L"\""; }
  int RunSilent(const std::wstring& arguments) {
    return test::RunProgramReadingOutput(Installer() + L" -silent " + arguments, output);
  }
  bool WroteNothing() const {
    return machine.Calls().empty() && !vcl::FileExists(machine.LibraryDir() + L"Packages\\D7\\KorCoreD7R.cfg");
  }

  test::TUserMachine machine;
  test::TScopedEnvironment callLog;
  std::string output;
};

// A second double-click on the installer shows nothing of its own: the running wizard comes back,
// restored, and the second start ends at once.
TEST_F(SingleInstance, ASecondWizardBringsTheFirstBackAndEnds) {
  test::TWizardDriver first(machine.InstallerPath());
  ASSERT_NE(first.Window(), nullptr);
  ::ShowWindow(first.Window(), SW_MINIMIZE);
  ASSERT_TRUE(test::WaitUntil([&] { return ::IsIconic(first.Window()) != FALSE; }, 5s));

  test::TStartedProgram second(Installer());
  std::vector<HWND> secondWindows;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        for (HWND window : WindowsOf(second.Id())) secondWindows.push_back(window);
        return second.WaitForExit(0) != -1;
      },
      15s));
  EXPECT_EQ(second.WaitForExit(0), 0);
  EXPECT_TRUE(secondWindows.empty()) << "the second start showed a window";
  EXPECT_TRUE(test::WaitUntil([&] { return !::IsIconic(first.Window()); }, 5s)) << "the first stayed minimised";
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.Page(), test::TWizardPage::Welcome);
}

// A script's install while the wizard is open: one line and exit code 3, nothing written; the
// usage is still printed.
TEST_F(SingleInstance, ASilentRunBesideTheWizardSaysSoAndWritesNothing) {
  test::TWizardDriver wizard(machine.InstallerPath());
  ASSERT_NE(wizard.Window(), nullptr);
  const std::optional<std::wstring> searchPath = test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path");
  for (const wchar_t* action : {L"install -ide 7", L"uninstall", L"check", L"verify"}) {
    SCOPED_TRACE(test::Ansi(action));
    EXPECT_EQ(RunSilent(action), 3);
    EXPECT_EQ(output.rfind(kAnotherRunning, 0), 0u) << output;
    EXPECT_EQ(output.find("\r\n"), output.size() - 2) << "more than one line: " << output;
  }
  EXPECT_TRUE(WroteNothing());
  EXPECT_EQ(test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path"), searchPath);
  EXPECT_EQ(RunSilent(L"-help"), 0);
  EXPECT_NE(output.find("Exit codes:"), std::string::npos);
  EXPECT_TRUE(wizard.Running());
}

// The wizard started while a script's install compiles: it shows nothing and ends; the install
// goes on undisturbed, every tool run once.
TEST_F(SingleInstance, AWizardStartedDuringASilentInstallShowsNothing) {
  const test::TScopedEnvironment slow(L"KVCL_SIM_DCC32", L"@KorCoreD7R sleep 3000");
  test::TStartedProgram install(Installer() + L" -silent install -ide 7 -packages KorButtons");
  ASSERT_TRUE(test::WaitUntil([&] { return !machine.CompiledProjects().empty(); }, 30s)) << "the install did not start";

  test::TStartedProgram wizard(Installer());
  std::vector<HWND> wizardWindows;
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        for (HWND window : WindowsOf(wizard.Id())) wizardWindows.push_back(window);
        return wizard.WaitForExit(0) != -1;
      },
      15s));
  EXPECT_EQ(wizard.WaitForExit(0), 0);
  EXPECT_TRUE(wizardWindows.empty()) << "the second start showed a window";

  EXPECT_EQ(install.WaitForExit(120000), 0);
  EXPECT_EQ(machine.CompiledProjects(), test::ProjectsOf({L"KorCore", L"KorButtons"}, L"7"));
  EXPECT_EQ(machine.CompiledScripts().size(), 3u);
}

// The place goes with the process that held it, however it ended: a wizard ended by force locks
// nobody out.
TEST_F(SingleInstance, AnInstallerEndedByForceLeavesThePlaceFree) {
  {
    test::TWizardDriver wizard(machine.InstallerPath());
    ASSERT_NE(wizard.Window(), nullptr);
    EXPECT_EQ(RunSilent(L"check -ide 7"), 3);
  }  // ended by force (TerminateProcess) as it is still running
  EXPECT_TRUE(test::WaitUntil([&] { return RunSilent(L"check -ide 7") != 3; }, 10s)) << output;
  EXPECT_EQ(output.rfind("IDE: Delphi 7 in ", 0), 0u) << output;
}

}  // namespace
