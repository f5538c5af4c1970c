// Program entry of the setup wizard.

#include "KorDelphiUtils.h"
#include "MainUnit.h"
#include "vcl/Forms.h"

#include <windows.h>

#include <memory>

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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RestrictDllSearchToSystemFolder();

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
  } catch (...) {
    // A window that cannot be built is not shown half-built: the reason is, and the program ends.
    application.HandleException();
    return 0;
  }
  application.Run();
  return 0;
}
