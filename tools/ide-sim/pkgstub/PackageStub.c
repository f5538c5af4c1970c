/* The module every simulated package is made from: a DLL that does nothing when loaded. The
   simulated compiler adds the package's resources to a copy of it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
