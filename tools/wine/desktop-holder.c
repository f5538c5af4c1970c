/* Keeps the Wine desktop open while tests run. The desktop process that draws windows ends a
   moment after the last program with a window has ended, and a program that starts it anew is
   held up by it; with many short test programs that is most of them. This program owns a hidden
   window as long as programs keep starting: wine-run touches the file ".desktop-holder-alive"
   beside it at every start, and it ends a minute after the last touch. */
#include <windows.h>

#include <wchar.h>

static wchar_t alive_path[MAX_PATH * 2];

/* Seconds since wine-run last touched the file, or a large number when it is gone. */
static ULONGLONG seconds_since_touch(void) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME now_time;
  ULARGE_INTEGER now, touched;
  if (!GetFileAttributesExW(alive_path, GetFileExInfoStandard, &data)) return 1000000;
  GetSystemTimeAsFileTime(&now_time);
  now.LowPart = now_time.dwLowDateTime;
  now.HighPart = now_time.dwHighDateTime;
  touched.LowPart = data.ftLastWriteTime.dwLowDateTime;
  touched.HighPart = data.ftLastWriteTime.dwHighDateTime;
  return now.QuadPart > touched.QuadPart ? (now.QuadPart - touched.QuadPart) / 10000000ull : 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  HWND window;
  MSG message;
  wchar_t* cut;
  (void)previous;
  (void)command;
  (void)show;
  GetModuleFileNameW(NULL, alive_path, MAX_PATH);
  cut = wcsrchr(alive_path, L'\\');
  if (cut == NULL) return 1;
  wcscpy(cut + 1, L".desktop-holder-alive");
  window = CreateWindowExW(0, L"STATIC", L"desktop holder", WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL);
  SetTimer(window, 1, 5000, NULL);
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    if (message.message == WM_TIMER && seconds_since_touch() > 60) break;
    DispatchMessageW(&message);
  }
  DestroyWindow(window);
  return 0;
}
