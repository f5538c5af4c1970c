// Program entry of the setup wizard.

#include "KorDelphiUtils.h"
#include "LibraryFolders.h"
#include "MainUnit.h"
#include "SingleInstance.h"
#include "Unattended.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kApplicationTitle[] = L"Korrin Installer";
constexpr wchar_t kCloseDelphiFirst[] = L"Vous devez fermer Delphi avant toute op\u00e9ration.";
constexpr wchar_t kAnotherInstallerRunning[] =
    L"Another KVCLInstall.exe is running for this user: wait until it has ended, then run this again.";
constexpr wchar_t kAnotherInstallationRunning[] =
    L"Une autre installation de KorrinVCL est en cours. Attendez qu'elle soit termin\u00e9e, puis relancez "
    L"l'installation.";
// How long a second start waits for the window of a wizard that is itself still starting.
constexpr DWORD kWaitForRunningWindowMs = 5000;

// The installer runs from a folder full of other people's files (the library's tree, a download
// folder): DLLs are loaded from the system folder only, never from the program's or the current
// folder.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  // Present from Windows 8 on, and on Windows 7 with its security update; looked up so that an
  // older system still starts.
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::SetDllDirectoryW(L"");  // takes the current folder out of the search on every system
}

// Where the lines of the mode without a window go: the standard output the program was given (a
// pipe or a file), or the console of the command prompt it was started from. A window program
// has no console of its own.
class TStandardOutput {
public:
  TStandardOutput() {
    handle_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if ((handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
      console_.Reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
      handle_ = console_.Get();
    }
    DWORD mode = 0;
    isConsole_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
  }

  void Line(const std::wstring& text) const {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return;
    const std::wstring line = text + L"\r\n";
    DWORD written = 0;
    if (isConsole_) {
      ::WriteConsoleW(handle_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      return;
    }
    const std::string bytes = vcl::WideToUtf8(line);
    ::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

private:
  HANDLE handle_ = nullptr;
  vcl::TKernelHandle console_;
  bool isConsole_ = false;
};

// The running wizard's window brought to the user: restored when minimised, and its dialog or
// message box in front when one is up. Asynchronous: that wizard may be busy for a moment.
void BringToFront(HWND window) {
  if (window == nullptr) return;
  if (::IsIconic(window)) ::ShowWindowAsync(window, SW_RESTORE);
  const HWND popup = ::GetLastActivePopup(window);
  ::SetForegroundWindow(popup != nullptr && ::IsWindowVisible(popup) ? popup : window);
}

int RunWithoutWindow(const std::vector<std::wstring>& arguments, const TSingleInstance& instance) {
  const TStandardOutput output;
  // The usage is no installer's business: it is printed whatever runs.
  const bool helpOnly = std::find(arguments.begin(), arguments.end(), L"-help") != arguments.end();
  if (!instance.First() && !helpOnly) {
    output.Line(kAnotherInstallerRunning);
    return ueIdeRunning;
  }
  TUnattendedEnvironment environment;
  environment.LibraryDir = vcl::ProgramFolder();
  environment.IsDelphiRunning = [] { return TKorDelphiUtils(nullptr).IsDelphiRunning(); };
  environment.Output = [&output](const std::wstring& line) { output.Line(line); };
  return RunUnattended(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()), environment);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RestrictDllSearchToSystemFolder();

  // Build machines run the installer without a window; any other first argument keeps the wizard.
  const std::vector<std::wstring> arguments = vcl::CommandLineArguments();
  const bool silent = !arguments.empty() && arguments[0] == kSilentSwitch;
  // Before anything else: one installer at a time.
  TSingleInstance instance(silent ? TSingleInstance::TKind::Silent : TSingleInstance::TKind::Wizard);
  if (silent) return RunWithoutWindow(arguments, instance);
  if (!instance.First()) {
    // The user started it again: the running wizard is what they want to see, nothing of this
    // one. With no wizard to show (a run without a window, an installer in another of the user's
    // sessions, a wizard whose window does not come), a box says why nothing else happens.
    const HWND running = instance.RunningWindow(kWaitForRunningWindowMs);
    if (running != nullptr) BringToFront(running);
    else ::MessageBoxW(nullptr, kAnotherInstallationRunning, kApplicationTitle, MB_OK | MB_ICONINFORMATION);
    return 0;
  }

  vcl::TApplication application;
  application.Title = kApplicationTitle;
  const vcl::TUniqueComponent<TKorDelphiUtils> delphiUtils(new TKorDelphiUtils(nullptr));
  if (delphiUtils->IsDelphiRunning()) {
    // An open IDE writes its settings back when it closes and would undo the install.
    ::MessageBoxW(nullptr, kCloseDelphiFirst, kApplicationTitle, MB_OK);
    application.Terminate();
    return 0;
  }
  // A program extracted alone from the archive has no library to install: said before the first
  // page rather than after five. The uninstall needs none, so that a deleted library can still be
  // removed.
  const bool uninstallMode = !arguments.empty() && arguments[0] == L"-uninst";
  if (const std::vector<std::wstring> missing = MissingLibraryFolders(vcl::ProgramFolder());
      !missing.empty() && !uninstallMode) {
    ::MessageBoxW(nullptr, LibraryMissingText(vcl::ProgramFolder(), missing).c_str(), kApplicationTitle,
                  MB_OK | MB_ICONERROR);
    return 0;
  }
  try {
    application.CreateForm<TMainForm>();
    // The window is made now, before any of it shows: one that cannot be made (the system out of
    // resources) ends the program here. The pages not shown yet get their windows when first
    // shown, but the one system control whose library may be missing, the process log, is
    // checked now too.
    application.MainForm()->HandleNeeded();
    vcl::TRichEdit::CheckLibrary();
    instance.PublishWindow(application.MainForm()->Handle());
  } catch (...) {
    // A window that cannot be built is not shown half-built: the reason is, and the program ends.
    application.HandleException();
    return 0;
  }
  application.Run();
  return 0;
}
