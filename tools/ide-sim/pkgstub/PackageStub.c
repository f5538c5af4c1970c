/* The module every simulated package is made from: a 32-bit DLL, as a real IDE's packages are,
   that does nothing when loaded. The simulated compiler adds the package's resources to a copy of
   it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
