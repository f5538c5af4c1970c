#pragma once
// Running the tools the benchmarks compare against: hidden, output thrown away.

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <string>

// The folder of the running program, with a trailing backslash.
inline std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return vcl::ExtractFilePath(path);
}

// Starts a command hidden in `folder` (the current one when empty) with every standard handle on
// the null device, and waits for it to end; false when it cannot be started. `creationFlags`:
// DETACHED_PROCESS starts it without this program's console, as a program started from the
// desktop or by a script through pipes has none.
inline bool RunDiscardingOutput(std::wstring commandLine, const std::wstring& folder, DWORD creationFlags = 0) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  vcl::TKernelHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &security, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  ::WaitForSingleObject(info.hProcess, INFINITE);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}
