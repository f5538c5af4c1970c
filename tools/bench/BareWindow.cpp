// The least a program showing the wizard's window could do: the same system libraries loaded
// (common controls 6 through the manifest, rich edit), one empty window of the wizard's size and
// frame, centred on the screen, painted in the dialog colour. startup-bench measures the wizard
// against it.

#include "vcl/OwnedHandle.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {

constexpr wchar_t kClassName[] = L"BareWindow";
constexpr int kClientWidth = 643;
constexpr int kClientHeight = 406;
// The wizard's frame: a dialog border with a caption and a system menu.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

// A system library, loaded for the program's life from the system folder only, as the wizard
// loads its rich edit.
vcl::TModuleHandle LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return vcl::TModuleHandle();
  return vcl::TModuleHandle(::LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str()));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The rich edit; and the wizard's other imports, which a window alone does not need.
  const vcl::TModuleHandle richEdit = LoadSystemLibrary(L"msftedit.dll");
  const vcl::TModuleHandle shell = LoadSystemLibrary(L"shell32.dll");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) return 1;

  RECT frame{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  const HWND window = ::CreateWindowExW(kExStyle, kClassName, L"Bare Window", kStyle, left, top, width, height,
                                        nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
