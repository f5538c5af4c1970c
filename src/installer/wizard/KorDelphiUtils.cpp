// The running-IDE test: four look-ups of the IDE's window classes, the application's by exact title.

#include "KorDelphiUtils.h"

#include <windows.h>

#include <iterator>
#include <string_view>

namespace {

// A top-level window of the class whose title is exactly `title`, letter case included (FindWindow
// compares titles without regard to case).
bool TopLevelWindowWithTitle(const wchar_t* className, std::wstring_view title) {
  for (HWND window = ::FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
       window = ::FindWindowExW(nullptr, window, className, nullptr)) {
    wchar_t text[64] = {};
    ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    if (title == text) return true;
  }
  return false;
}

}  // namespace

bool TKorDelphiUtils::IsDelphiRunning() const {
  // All four look-ups are made, whatever the earlier ones found. Only the application window
  // needs its title: other programs written in Delphi have windows of that class too.
  const bool application = TopLevelWindowWithTitle(L"TApplication", L"Delphi");
  const bool alignPalette = ::FindWindowW(L"TAlignPalette", nullptr) != nullptr;
  const bool inspector = ::FindWindowW(L"TPropertyInspector", nullptr) != nullptr;
  const bool appBuilder = ::FindWindowW(L"TAppBuilder", nullptr) != nullptr;
  return application || alignPalette || inspector || appBuilder;
}
