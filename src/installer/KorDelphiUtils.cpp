#include "KorDelphiUtils.h"

#include <windows.h>

bool TKorDelphiUtils::IsDelphiRunning() const {
  // All four look-ups are made, whatever the earlier ones found. Only the application window
  // needs its title: other programs written in Delphi have windows of that class too.
  const bool application = ::FindWindowW(L"TApplication", L"Delphi") != nullptr;
  const bool alignPalette = ::FindWindowW(L"TAlignPalette", nullptr) != nullptr;
  const bool inspector = ::FindWindowW(L"TPropertyInspector", nullptr) != nullptr;
  const bool appBuilder = ::FindWindowW(L"TAppBuilder", nullptr) != nullptr;
  return application || alignPalette || inspector || appBuilder;
}
