// KVCLInstall.exe -silent meeting the faults a user's machine has: a compiler that crashes or
// fails without an error line, an IDE's registry key that cannot be opened or written, the
// installer ended by force in the middle of the registration. After each, the IDE's registry
// settings and package folder are read back.

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "UserMachine.h"
#include "WizardDriver.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class ProgramFaults : public test::TSilentProgramTest {
protected:
  ProgramFaults() : machine({L"7"}), callLog(L"KVCL_SIM_CALL_LOG", machine.CallLog()) {}

  std::wstring InstallerPath() const override { return machine.InstallerPath(); }
  std::wstring Installer() const { return L"\"" + machine.InstallerPath() + L"\""; }
  bool Said(const std::wstring& text) const { return output.find(vcl::WideToUtf8(text)) != std::string::npos; }
  // Everything Delphi 7 keeps in the user's registry.
  std::vector<std::wstring> Settings() const { return test::UserSettings(test::BorlandKey(L"7")); }
  std::wstring SearchPath() const {
    return test::UserValue(test::BorlandKey(L"7") + L"Library", L"Search Path").value_or(L"(absent)");
  }
  std::map<std::wstring, std::wstring> KnownPackages() const {
    return test::UserValues(test::BorlandKey(L"7") + L"Known Packages");
  }

  test::TUserMachine machine;
  test::TScopedEnvironment callLog;
};

// A compiler that crashes half-way through a line of output, without an error line: the build
// stops there and registers nothing, also over a library installed before, whose older packages
// must not be taken for new ones.
TEST_F(ProgramFaults, ACompilerThatCrashesHalfWayThroughALineFailsTheBuild) {
  machine.SeedInstalledLibrary(L"7");
  const std::vector<std::wstring> before = Settings();
  const test::TScopedEnvironment crash(L"KVCL_SIM_DCC32",
                                       L"@KorButtonsD7R raw KorButtons.pas(50)\\r\\nCompiling KorButt\n"
                                       L"@KorButtonsD7R exit 0xC0000005");
  EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 1);
  EXPECT_TRUE(Said(L"\r\nCompiling KorButt\r\n"));
  EXPECT_TRUE(Said(L"\r\nFatal: DCC32.EXE ended abnormally (exit code 0xC0000005) while compiling KorButtonsD7R.dpk\r\n"));
  EXPECT_TRUE(Said(L"Erreur lors de l'installation. Veuillez renouveler l'op\u00e9ration.\r\n"));
  EXPECT_EQ(machine.CompiledProjects(), (std::vector<std::wstring>{L"KorCoreD7R.dpk", L"KorButtonsD7R.dpk"}));
  EXPECT_EQ(Settings(), before);
}

// A compiler that ends without an error line but failed all the same, over a library installed
// before: with a Delphi run-time error's exit code, or with 0 having written nothing (an IDE
// edition that cannot compile from the command line). The build stops there, exit code 1.
TEST_F(ProgramFaults, ACompilerThatFailsWithoutAnErrorLineFailsTheBuild) {
  machine.SeedInstalledLibrary(L"7");
  const std::vector<std::wstring> before = Settings();
  struct TCase {
    const wchar_t* Script;
    std::wstring Line;
  };
  const TCase cases[] = {
      {L"@KorButtonsD7R line Runtime error 217 at 0040A1B2\n@KorButtonsD7R exit 217",
       L"Fatal: DCC32.EXE ended with exit code 217 while compiling KorButtonsD7R.dpk"},
      {L"@KorButtonsD7R line This edition cannot compile from the command line.\n@KorButtonsD7R exit 0",
       L"Fatal: DCC32.EXE ended without writing " + machine.BplDir(L"7") + L"KorButtonsD7R.bpl while compiling "
       L"KorButtonsD7R.dpk"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Line));
    ::DeleteFileW(machine.CallLog().c_str());
    const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", c.Script);
    EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 1);
    EXPECT_TRUE(Said(L"\r\n" + c.Line + L"\r\nErreur lors de l'installation. Veuillez renouveler l'op\u00e9ration.\r\n"));
    EXPECT_EQ(machine.CompiledProjects(), (std::vector<std::wstring>{L"KorCoreD7R.dpk", L"KorButtonsD7R.dpk"}));
    EXPECT_EQ(Settings(), before);
  }
}

// The IDE's "Known Packages" key that cannot be opened at all, or only read: the search path is put
// back, nothing is registered, and the run ends with exit code 4.
TEST_F(ProgramFaults, AKnownPackagesKeyThatCannotBeWrittenLeavesTheRegistryAsItWas) {
  const std::wstring known = test::BorlandKey(L"7") + L"Known Packages";
  test::SetUserValue(known, L"C:\\Delphi7\\Bin\\dclstd70.bpl", L"Borland Standard Components");
  for (const DWORD allowed : {DWORD{0}, DWORD{KEY_READ}}) {
    SCOPED_TRACE(allowed == 0 ? "no access" : "read only");
    const std::vector<std::wstring> before = Settings();
    {
      const test::TDeniedRegistryKey locked(HKEY_CURRENT_USER, known, allowed);
      EXPECT_EQ(Run(L"install -ide 7 -packages KorButtons"), 4);
      EXPECT_TRUE(Said(L"Echec \u00e0 la d\u00e9finition des donn\u00e9es pour '" + machine.BplDir(L"7") +
                       L"KorButtonsD7Dsgn.bpl'\r\n"));
    }
    EXPECT_EQ(Settings(), before);
  }
}

// The installer ended by force while it registers the library: an uninstall then leaves the IDE's
// settings exactly as they were before, and a new install leaves what one clean install leaves.
TEST_F(ProgramFaults, AnInstallEndedByForceDuringTheRegistrationIsUndoneByAnUninstall) {
  // A real IDE lists its own packages.
  test::SetUserValue(test::BorlandKey(L"7") + L"Known Packages", L"C:\\Delphi7\\Bin\\dclstd70.bpl",
                     L"Borland Standard Components");
  const std::vector<std::wstring> before = Settings();
  const std::wstring searchPathBefore = SearchPath();
  const std::wstring entry = L";" + machine.LibraryDir() + L"Source";
  {
    // The registration begins with the search path: the installer is ended the moment it changes.
    vcl::TRegKeyHandle library;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (test::BorlandKey(L"7") + L"Library").c_str(), 0, KEY_NOTIFY,
                              library.Receive()),
              ERROR_SUCCESS);
    const vcl::TKernelHandle changed(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_EQ(::RegNotifyChangeKeyValue(library.Get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.Get(), TRUE),
              ERROR_SUCCESS);
    test::TStartedProgram install(Installer() + L" -silent install -ide 7");
    const HANDLE waited[] = {changed.Get(), install.Process()};
    ASSERT_EQ(::WaitForMultipleObjects(2, waited, FALSE, 300000), WAIT_OBJECT_0) << "the install ended first";
    install.Kill();
    EXPECT_EQ(install.WaitForExit(0), 99) << "the install ended by itself before the test could end it";
  }
  EXPECT_NE(SearchPath().find(entry), std::wstring::npos);

  EXPECT_EQ(Run(L"uninstall -ide 7"), 0);
  EXPECT_EQ(Settings(), before);

  EXPECT_EQ(Run(L"install -ide 7"), 0);
  EXPECT_EQ(SearchPath(), searchPathBefore + entry);
  const std::map<std::wstring, std::wstring> known = KnownPackages();
  EXPECT_EQ(known.size(), 1u + 18u);
  EXPECT_EQ(Run(L"verify -ide 7"), 0);
}

}  // namespace
