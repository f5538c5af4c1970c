// One installer at a time: KVCLInstall.exe started again while it runs, as a second double-click
// or a script would, in every pairing of the wizard and the mode without a window, and beside an
// installer of the user's other session; the place freed when the first one ends, even by force,
// and never held by a start that found it taken, nor by someone else who took its name first.

#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kAnotherRunning[] = "Another KVCLInstall.exe is running for this user";
constexpr wchar_t kAnotherInstallation[] =
    L"Une autre installation de KorrinVCL est en cours. Attendez qu'elle soit termin\u00e9e, puis relancez "
    L"l'installation.";

// The user this test runs as, the installer's too, as a SID's text.
std::wstring UserSid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  const vcl::TKernelHandle owned(token);
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  wchar_t* text = nullptr;
  if (!::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) ||
      !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    ADD_FAILURE() << "no user SID";
    return {};
  }
  const std::wstring sid = text;
  ::LocalFree(text);
  return sid;
}

// The installer's place in the user's global namespace, taken by this test (the mutex made with
// the security `rules`, as SDDL, and owned by the test's thread).
HANDLE TakeGlobalPlace(const std::wstring& rules) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE mutex =
      ::CreateMutexW(&attributes, TRUE, (L"Global\\KorrinVCL.Installer." + UserSid() + L".Lock").c_str());
  ::LocalFree(descriptor);
  return mutex;
}

void ExpectAnotherInstallationBox(const test::TShownBox& box) {
  EXPECT_EQ(box.Title, L"Korrin Installer");
  EXPECT_EQ(box.Texts, std::vector<std::wstring>{kAnotherInstallation});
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
        for (HWND window : test::TopLevelWindows(second.Id(), nullptr, nullptr)) secondWindows.push_back(window);
        return second.WaitForExit(0) != -1;
      },
      15s));
  EXPECT_EQ(second.WaitForExit(0), 0);
  EXPECT_TRUE(secondWindows.empty()) << "the second start showed a window";
  EXPECT_TRUE(test::WaitUntil([&] { return !::IsIconic(first.Window()); }, 5s)) << "the first stayed minimised";
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.Page(), test::TWizardPage::Welcome);
}

// The library ships the 32-bit installer and a machine without 32-bit support runs the 64-bit one:
// both of the user's see one claim and one record of it, whichever started first. A script's run
// of the other is kept out; a second wizard finds the first's window and brings it back.
TEST_F(SingleInstance, InstallersOfBothBitnessesSeeOneClaim) {
  const std::wstring otherBin = test::OtherBitnessBinFolder(L"KVCLInstall.exe");
  if (otherBin.empty()) GTEST_SKIP() << "no " << test::kOtherBitness << " KVCLInstall.exe beside this build";
  const std::wstring other = machine.LibraryDir() + L"KVCLInstall-" + test::FromUtf8(test::kOtherBitness) + L".exe";
  ASSERT_TRUE(::CopyFileW((otherBin + L"KVCLInstall.exe").c_str(), other.c_str(), FALSE));
  for (const bool otherFirst : {false, true}) {
    SCOPED_TRACE(otherFirst ? std::string("the ") + test::kOtherBitness + " wizard first" : "this build's wizard first");
    const std::wstring first = otherFirst ? other : machine.InstallerPath();
    const std::wstring second = L"\"" + (otherFirst ? machine.InstallerPath() : other) + L"\"";
    test::TWizardDriver wizard(first);
    ASSERT_NE(wizard.Window(), nullptr);
    EXPECT_EQ(test::RunProgramReadingOutput(second + L" -silent check -ide 7", output), 3);
    EXPECT_EQ(output.rfind(kAnotherRunning, 0), 0u) << output;

    ::ShowWindow(wizard.Window(), SW_MINIMIZE);
    ASSERT_TRUE(test::WaitUntil([&] { return ::IsIconic(wizard.Window()) != FALSE; }, 5s));
    test::TStartedProgram secondWizard(second);
    // Without the first's window from the record, it would wait for one, then show its box.
    EXPECT_EQ(secondWizard.WaitForExit(10000), 0);
    EXPECT_TRUE(test::WaitUntil([&] { return !::IsIconic(wizard.Window()); }, 5s)) << "the first stayed minimised";
    EXPECT_TRUE(wizard.Running());
  }
  EXPECT_TRUE(WroteNothing());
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

// The wizard started while a script's install compiles: at once, a box says that another
// installation is running, and nothing else; it ends when the box is closed, and the install
// goes on undisturbed, every tool run once.
TEST_F(SingleInstance, AWizardStartedDuringASilentInstallSaysSoAtOnce) {
  const test::TScopedEnvironment slow(L"KVCL_SIM_DCC32", L"@KorCoreD7R sleep 3000");
  test::TStartedProgram install(Installer() + L" -silent install -ide 7 -packages KorButtons");
  ASSERT_TRUE(test::WaitUntil([&] { return !machine.CompiledProjects().empty(); }, 30s)) << "the install did not start";

  const auto started = std::chrono::steady_clock::now();
  test::TStartedProgram wizard(Installer());
  test::TShownBox box;
  ASSERT_TRUE(test::WaitForMessageBoxOf(wizard.Id(), box, 15s)) << "no box";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the box came only after a wait for a wizard window";
  ExpectAnotherInstallationBox(box);
  EXPECT_EQ(test::TopLevelWindows(wizard.Id(), nullptr, nullptr), std::vector<HWND>{box.Window})
      << "the second start showed more than its box";
  EXPECT_TRUE(test::ClickBoxButtonOf(box, L"OK"));
  EXPECT_EQ(wizard.WaitForExit(10000), 0);

  EXPECT_EQ(install.WaitForExit(120000), 0);
  EXPECT_EQ(machine.CompiledProjects(), test::ProjectsOf({L"KorCore", L"KorButtons"}, L"7"));
  EXPECT_EQ(machine.CompiledScripts().size(), 3u);
}

// A second start that is still up, its box waiting for the user, claims nothing: once the
// installer it found running has ended (here by force), the next start is the first.
TEST_F(SingleInstance, AStartShowingItsBoxKeepsNoClaim) {
  const test::TScopedEnvironment slow(L"KVCL_SIM_DCC32", L"@KorCoreD7R sleep 8000");
  test::TStartedProgram install(Installer() + L" -silent install -ide 7 -packages KorButtons");
  ASSERT_TRUE(test::WaitUntil([&] { return !machine.CompiledProjects().empty(); }, 30s)) << "the install did not start";
  test::TStartedProgram wizard(Installer());
  test::TShownBox box;
  ASSERT_TRUE(test::WaitForMessageBoxOf(wizard.Id(), box, 15s)) << "no box";

  install.Kill();
  EXPECT_EQ(RunSilent(L"check -ide 7"), 0) << output;
  EXPECT_EQ(output.rfind("IDE: Delphi 7 in ", 0), 0u) << output;
  EXPECT_TRUE(test::ClickBoxButtonOf(box, L"OK"));
  EXPECT_EQ(wizard.WaitForExit(10000), 0);
}

// The user's installer in another of the user's sessions (its place taken in the global namespace,
// no record of it in this session): a wizard says so in its box, a script's run in its line.
TEST_F(SingleInstance, AnInstallerInAnotherSessionOfTheUserKeepsThisOneOut) {
  const vcl::TKernelHandle otherSession(
      TakeGlobalPlace(L"O:" + UserSid() + L"D:P(A;;GA;;;" + UserSid() + L")"));
  ASSERT_TRUE(otherSession);

  test::TStartedProgram wizard(Installer());
  test::TShownBox box;
  ASSERT_TRUE(test::WaitForMessageBoxOf(wizard.Id(), box, 15s)) << "no box";
  ExpectAnotherInstallationBox(box);
  EXPECT_TRUE(test::ClickBoxButtonOf(box, L"OK"));
  EXPECT_EQ(wizard.WaitForExit(10000), 0);
  EXPECT_EQ(RunSilent(L"check -ide 7"), 3) << output;
  EXPECT_EQ(output.rfind(kAnotherRunning, 0), 0u) << output;
  EXPECT_TRUE(WroteNothing());
}

// The global name taken first by an object of someone else's (another user's, made to lock this
// user out): it is ignored, and the session's own name still keeps one installer at a time.
TEST_F(SingleInstance, AGlobalNameTakenByAnotherOwnerIsIgnored) {
  // Wine lets any owner be given; on Windows only a privileged user could make this one.
  const vcl::TKernelHandle squatter(TakeGlobalPlace(L"O:SYD:P(A;;GA;;;WD)"));
  ASSERT_TRUE(squatter);

  test::TWizardDriver wizard(machine.InstallerPath());
  ASSERT_NE(wizard.Window(), nullptr) << "the wizard did not start";
  EXPECT_EQ(RunSilent(L"check -ide 7"), 3) << output;
  EXPECT_EQ(output.rfind(kAnotherRunning, 0), 0u) << output;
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
