#pragma once
// Running the tools the benchmarks compare against (hidden, output thrown away), and the CPU time of
// a started process.

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <cstdlib>
#include <string>

// The folder of the running program, with a trailing backslash.
inline std::wstring OwnFolder() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return vcl::ExtractFilePath(path);
}

// The CPU time, user and kernel, that a process this program started has used so far.
// Windows tells it for any process. Wine tells a process only its own (another's reads as a fixed
// few milliseconds), so under Wine it is read from the Linux side: /proc/PID/stat (through drive
// Z:) of the Linux process whose command line is the one it was started with. Wine drops a
// process's /proc entry as it ends: poll Seconds() while it runs; the last reading stays.
// The CPU time, user and kernel, a process has used so far, as the system counts it; -1 when it
// cannot say.
inline double CpuSecondsOf(HANDLE process) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
  const auto ticks = [](FILETIME time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;
}

class TProcessCpu {
public:
  TProcessCpu(HANDLE process, const std::wstring& commandLine) : process_(process) {
    for (const wchar_t c : commandLine)
      if (c != L'"') commandLine_ += c;
  }

  double Seconds() {
    if (!UnderWine()) {
      if (const double seconds = CpuSecondsOf(process_); seconds >= 0) last_ = seconds;
      return last_;
    }
    if (linuxId_.empty()) linuxId_ = FindLinuxProcess();
    if (!linuxId_.empty())
      if (const double seconds = LinuxCpuSeconds(); seconds >= 0) last_ = seconds;
    return last_;
  }

private:
  static bool UnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }
  static std::string ReadAll(const std::wstring& path) {
    const vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
  }
  // Wine gives a process the command line it was started with, its arguments apart.
  std::wstring FindLinuxProcess() const {
    const std::string wanted = vcl::WideToUtf8(commandLine_);
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::wstring found;
    do {
      if (entry.cFileName[0] < L'0' || entry.cFileName[0] > L'9') continue;
      std::string line = ReadAll(std::wstring(L"Z:\\proc\\") + entry.cFileName + L"\\cmdline");
      for (char& c : line)
        if (c == '\0') c = ' ';
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line == wanted) found = entry.cFileName;
    } while (found.empty() && ::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
  }
  // User and system time, fields 14 and 15 of the stat line, in the kernel's clock ticks of 1/100 s;
  // negative when it cannot be read. Field 2, the program's name in brackets, may hold blanks;
  // field 3 is a letter, the process's state.
  double LinuxCpuSeconds() const {
    const std::string stat = ReadAll(L"Z:\\proc\\" + linuxId_ + L"\\stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 3 >= stat.size()) return -1;
    const char* field = stat.c_str() + name + 3;  // past ") S"
    double ticks = 0;
    for (int index = 4; index <= 15; ++index) {
      char* end = nullptr;
      const double value = std::strtod(field, &end);
      if (end == field) return -1;
      if (index >= 14) ticks += value;
      field = end;
    }
    return ticks / 100.0;
  }

  HANDLE process_;
  std::wstring commandLine_;
  std::wstring linuxId_;
  double last_ = 0;
};

// Starts a command hidden in `folder` (the current one when empty) with every standard handle on
// the null device, and waits for it to end; false when it cannot be started. `creationFlags`:
// DETACHED_PROCESS starts it without this program's console, as a program started from the
// desktop or by a script through pipes has none. `cpuSeconds`, when given, receives the CPU time
// the command used.
inline bool RunDiscardingOutput(std::wstring commandLine, const std::wstring& folder, DWORD creationFlags = 0,
                                double* cpuSeconds = nullptr) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  vcl::TKernelHandle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &security, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.Get();
  PROCESS_INFORMATION info{};
  const std::wstring started = commandLine;  // the system may write into the one it is given
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  if (cpuSeconds == nullptr) {
    ::WaitForSingleObject(info.hProcess, INFINITE);
  } else {
    TProcessCpu cpu(info.hProcess, started);
    while (::WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT) cpu.Seconds();
    *cpuSeconds = cpu.Seconds();
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}
