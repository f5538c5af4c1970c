// The installer program started as a separate process, as a user starts it.

#include "TestSupport.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::wstring InstallerPath() { return test::BinFolder() + L"KVCLInstall.exe"; }

// The installer started as its own process. One a failed test leaves running is ended with the
// test: while it runs, every later start of the installer would only bring it to the front.
class TInstallerProcess {
public:
  explicit TInstallerProcess(const std::wstring& program) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(test::StartProcess(command, false, L"", startup, info));
    ::CloseHandle(info.hThread);
    process_.Reset(info.hProcess);
  }
  ~TInstallerProcess() {
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.Get(), 99);
      ::WaitForSingleObject(process_.Get(), 10000);
    }
  }
  HANDLE Get() const { return process_.Get(); }

private:
  vcl::TKernelHandle process_;
};

TInstallerProcess StartInstaller(const std::wstring& program = InstallerPath()) { return TInstallerProcess(program); }

// A copy of the installer named `name` in `folder` (with its trailing backslash), beside the
// library's folders, without which the wizard does not start.
std::wstring InstallerBesideALibrary(const std::wstring& folder, const std::wstring& name = L"KVCLInstall.exe") {
  for (const wchar_t* library : {L"Packages", L"Source"}) ::CreateDirectoryW((folder + library).c_str(), nullptr);
  EXPECT_TRUE(::CopyFileW(InstallerPath().c_str(), (folder + name).c_str(), FALSE));
  return folder + name;
}

// The first top-level dialog box of the process, waited for up to `timeout`.
HWND WaitForDialogOf(DWORD processId, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      if (owner == processId && ::IsWindowVisible(window)) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// The texts of a dialog's static controls.
std::vector<std::wstring> StaticTextsOf(HWND dialog) {
  std::vector<std::wstring> texts;
  for (HWND child = ::FindWindowExW(dialog, nullptr, L"Static", nullptr); child != nullptr;
       child = ::FindWindowExW(dialog, child, L"Static", nullptr))
    if (!TextOf(child).empty()) texts.push_back(TextOf(child));
  return texts;
}

DWORD WaitForExit(const TInstallerProcess& process) {
  EXPECT_EQ(::WaitForSingleObject(process.Get(), 20000), WAIT_OBJECT_0) << "the installer did not end";
  DWORD code = 1234;
  ::GetExitCodeProcess(process.Get(), &code);
  return code;
}

TEST(Startup, ManifestAsksForNoElevationAndCommonControls6) {
  const vcl::TModuleHandle program(
      ::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(program);
  const HRSRC resource = ::FindResourceW(program.Get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr) << "no application manifest";
  const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(program.Get(), resource))),
                             ::SizeofResource(program.Get(), resource));
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(Startup, OpenIdeGetsTheFrenchMessageAndTheProgramEnds) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TAppBuilder";
  ::RegisterClassW(&windowClass);
  const HWND ide = ::CreateWindowExW(0, L"TAppBuilder", L"Delphi 7 - Project1", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                     nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(ide, nullptr);

  const TInstallerProcess installer = StartInstaller();
  const HWND box = WaitForDialogOf(::GetProcessId(installer.Get()), std::chrono::seconds(20));
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(TextOf(box), L"Korrin Installer");
  EXPECT_EQ(StaticTextsOf(box), std::vector<std::wstring>{L"Vous devez fermer Delphi avant toute op\u00e9ration."});
  // The only way on is the OK button; the program then ends without showing anything else.
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForExit(installer), 0u);
  ::DestroyWindow(ide);
}

// The visible top-level window of the process with that title, waited for up to `timeout`.
HWND WaitForWindowOf(DWORD processId, const wchar_t* title, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, title); window != nullptr;
         window = ::FindWindowExW(nullptr, window, nullptr, title)) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      if (owner == processId && ::IsWindowVisible(window)) return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

TEST(Startup, WithoutIdeShowsTheWizardAndNoMessage) {
  const test::TTempFolder folder{L"Library"};
  const TInstallerProcess installer = StartInstaller(InstallerBesideALibrary(folder.Path()));
  const DWORD processId = ::GetProcessId(installer.Get());
  const HWND window = WaitForWindowOf(processId, L"Korrin Installer", std::chrono::seconds(20));
  ASSERT_NE(window, nullptr) << "no main window";
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 643);
  EXPECT_EQ(client.bottom, 406);
  EXPECT_EQ(WaitForDialogOf(processId, std::chrono::milliseconds(0)), nullptr);
  // Closed on its first page, as a user closes it: the program ends with 0.
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(installer), 0u);
}

// A window that cannot be made (here: the rich edit's libraries kept from loading, for a copy of
// the program under a name of its own) is reported by the error box, nothing half-built shows, and
// the program ends normally.
TEST(Startup, AWindowThatCannotBeMadeIsReportedAndTheProgramEnds) {
  const test::TTempFolder folder{L"NoRichEdit"};
  const std::wstring program = InstallerBesideALibrary(folder.Path(), L"KVCLInstallNoRichEdit.exe");
  const std::wstring overrides = L"Software\\Wine\\AppDefaults\\KVCLInstallNoRichEdit.exe\\DllOverrides";
  vcl::TRegKeyHandle key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, overrides.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                              nullptr),
            ERROR_SUCCESS);
  for (const wchar_t* library : {L"riched20", L"msftedit"})
    ::RegSetValueExW(key.Get(), library, 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
  struct TRemoveKey {
    ~TRemoveKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\KVCLInstallNoRichEdit.exe"); }
  } removeKey;

  const TInstallerProcess installer = StartInstaller(program);
  const DWORD processId = ::GetProcessId(installer.Get());
  const HWND box = WaitForDialogOf(processId, std::chrono::seconds(20));
  ASSERT_NE(box, nullptr) << "no error box";
  const std::vector<std::wstring> texts = StaticTextsOf(box);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(L"dition enrichie"), std::wstring::npos) << test::Ansi(texts[0]);
  // The box is the process's only visible window.
  for (HWND window = ::GetTopWindow(nullptr); window != nullptr; window = ::GetWindow(window, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && ::IsWindowVisible(window)) {
      EXPECT_EQ(window, box);
    }
  }
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(WaitForExit(installer), 0u);
}

}  // namespace
