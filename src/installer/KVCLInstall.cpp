// Program entry of the setup wizard.

#include "KorDelphiUtils.h"
#include "MainUnit.h"
#include "Unattended.h"
#include "vcl/Forms.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kApplicationTitle[] = L"Korrin Installer";
constexpr wchar_t kCloseDelphiFirst[] = L"Vous devez fermer Delphi avant toute op\u00e9ration.";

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

int RunWithoutWindow(const std::vector<std::wstring>& arguments) {
  const TStandardOutput output;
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
  if (!arguments.empty() && arguments[0] == kSilentSwitch) return RunWithoutWindow(arguments);

  vcl::TApplication application;
  application.Title = kApplicationTitle;
  const vcl::TUniqueComponent<TKorDelphiUtils> delphiUtils(new TKorDelphiUtils(nullptr));
  if (delphiUtils->IsDelphiRunning()) {
    // An open IDE writes its settings back when it closes and would undo the install.
    ::MessageBoxW(nullptr, kCloseDelphiFirst, kApplicationTitle, MB_OK);
    application.Terminate();
    return 0;
  }
  try {
    application.CreateForm<TMainForm>();
    // Every window of the wizard is made now, before any of it shows: one that cannot be made
    // (a system control's library missing, the system out of resources) ends the program here.
    application.MainForm()->HandleNeeded();
  } catch (...) {
    // A window that cannot be built is not shown half-built: the reason is, and the program ends.
    application.HandleException();
    return 0;
  }
  application.Run();
  return 0;
}
