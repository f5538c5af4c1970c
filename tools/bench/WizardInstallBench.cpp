// Benchmark of the whole install three ways, on the same library and simulated Delphi 7, in one
// run: the tools alone in a bare loop (start, wait, output thrown away: the floor), the program
// without a window (KVCLInstall.exe -silent install, from its start to its exit), and the wizard
// driven with the pointer as a user drives it (from the click on "Installer" to "Fermer"). Each
// of the last two includes the install's fixed one-second pause, which is also given less it.
// The floor's tools share this program's console; the installer is started without one, as from
// the desktop or by a script that reads its output through pipes.
//
//   wizard-install-bench [RUNS]
//
// Prints every run and the median of RUNS runs (default 3) of each, as seconds and as ratios, with
// the installer's own CPU time as a share of its wall time.
// Registers the simulated IDE in the user's own Borland keys, as the program reads them, and
// removes it at the end: run it while no test runs in the same Wine prefix.

#include "BenchProcess.h"
#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
      else ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

void DeleteFiles(const std::wstring& folder, const wchar_t* pattern) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((folder + entry.cFileName).c_str());
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

// A started program, ended by force if it is still running when the benchmark lets go of it.
class TProgram {
public:
  // Without this program's console, as a program started from the desktop.
  explicit TProgram(std::wstring commandLine) : commandLine_(commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                          &startup, &info))
      return;
    ::CloseHandle(info.hThread);
    process_.Reset(info.hProcess);
    id_ = info.dwProcessId;
    cpu_.emplace(process_.Get(), commandLine_);
  }
  // The CPU time it has used so far (its last reading once it has ended, under Wine).
  double CpuSeconds() { return cpu_ ? cpu_->Seconds() : 0; }
  ~TProgram() {
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(process_.Get(), 1);
  }
  DWORD Id() const { return id_; }
  bool Ended(DWORD waitMs) const { return !process_ || ::WaitForSingleObject(process_.Get(), waitMs) == WAIT_OBJECT_0; }

private:
  std::wstring commandLine_;
  vcl::TKernelHandle process_;
  DWORD id_ = 0;
  std::optional<TProcessCpu> cpu_;
};

struct TButtonSearch {
  DWORD Process;
  HWND Best = nullptr;
  LONG BestLeft = -1;
};

// Callbacks of the system's: its calling convention, which a 32-bit build tells apart from a
// lambda's; nothing in them throws.
BOOL CALLBACK MatchRightmostButton(HWND child, LPARAM data) {
  auto& found = *reinterpret_cast<TButtonSearch*>(data);
  wchar_t className[64] = {};
  ::GetClassNameW(child, className, 64);
  RECT rect{};
  ::GetWindowRect(child, &rect);
  if (std::wcscmp(className, L"TKorVISTAButton") == 0 && ::IsWindowVisible(child) && rect.left > found.BestLeft) {
    found.Best = child;
    found.BestLeft = rect.left;
  }
  return TRUE;
}

BOOL CALLBACK SearchProcessWindow(HWND top, LPARAM data) {
  auto& search = *reinterpret_cast<TButtonSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(top, &owner);
  if (owner == search.Process) ::EnumChildWindows(top, &MatchRightmostButton, data);
  return TRUE;
}

// The wizard's footer button on the right: its window text is its caption.
HWND NextButtonOf(DWORD processId) {
  TButtonSearch search{processId};
  ::EnumWindows(&SearchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.Best;
}

std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}


// Absolute coordinates run from 0 to 65535 over the primary screen; the smallest value that maps
// to a pixel lands on it.
LONG Normalized(LONG pixel, int size) { return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + size - 1) / size); }

// A click of the left button at the middle of a window, through the system's input queue; when
// the button went up. Two clicks on one spot closer than the double-click time would be a double
// click: the first waits.
Clock::time_point ClickOn(HWND window) {
  std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 150));
  RECT rect{};
  ::GetWindowRect(window, &rect);
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = Normalized((rect.left + rect.right) / 2, ::GetSystemMetrics(SM_CXSCREEN));
  move.mi.dy = Normalized((rect.top + rect.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN));
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &move, sizeof move);
  std::this_thread::sleep_for(30ms);
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, press, sizeof(INPUT));
  const Clock::time_point clicked = Clock::now();
  std::this_thread::sleep_for(120ms);
  return clicked;
}

// What a timed install took: its wall time and the installer's CPU time meanwhile.
struct TRun {
  double Seconds = -1;
  double CpuSeconds = 0;
  double CpuShare() const { return Seconds > 0 ? CpuSeconds / Seconds : 0; }
};

// The wizard from its start to its process page, then timed from the click on "Installer" to
// "Fermer"; a negative time when it did not get there.
TRun RunWizard(const std::wstring& installer) {
  TProgram wizard(L"\"" + installer + L"\"");
  HWND next = nullptr;
  if (!WaitUntil([&] { return (next = NextButtonOf(wizard.Id())) != nullptr; }, 30s)) {
    std::fprintf(stderr, "wizard-install-bench: the wizard's window did not show\n");
    return {};
  }
  ::SetForegroundWindow(::GetAncestor(next, GA_ROOT));
  // Welcome, task, target, packages: four clicks to the process page.
  for (int page = 0; page < 4; ++page) ClickOn(next);
  if (!WaitUntil([&] { return TextOf(next) == L"Installer"; }, 10s)) {
    std::fprintf(stderr, "wizard-install-bench: the process page did not come (the button reads \"%ls\")\n",
                 TextOf(next).c_str());
    return {};
  }
  const double cpuBefore = wizard.CpuSeconds();
  const auto start = ClickOn(next);
  if (!WaitUntil(
          [&] {
            wizard.CpuSeconds();
            return TextOf(next) == L"Fermer";
          },
          600s)) {
    std::fprintf(stderr, "wizard-install-bench: the install did not end\n");
    return {};
  }
  TRun run;
  run.Seconds = Seconds(Clock::now() - start);
  run.CpuSeconds = wizard.CpuSeconds() - cpuBefore;
  ClickOn(next);
  wizard.Ended(30000);
  return run;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;

  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring scratch = std::wstring(temp) + L"kvcl-wizard-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(scratch.c_str(), nullptr);
  const std::wstring library = scratch + L"KorrinVCL\\";
  const std::wstring installer = library + L"KVCLInstall.exe";
  const std::wstring idesim = L"\"" + OwnFolder() + L"IDESIM.EXE\"";
  RunDiscardingOutput(idesim + L" library \"" + scratch + L"KorrinVCL\"", L"");
  ::CopyFileW((OwnFolder() + L"KVCLInstall.exe").c_str(), installer.c_str(), FALSE);
  RunDiscardingOutput(idesim + L" register --root-base \"" + scratch + L"Borland\" 7", L"");
  const std::wstring bplDir = scratch + L"Borland\\Delphi7\\Projects\\Bpl\\";
  const auto removeBuiltPackages = [&] {
    DeleteFiles(bplDir, L"*.bpl");
    DeleteFiles(bplDir, L"*.dcp");
    DeleteFiles(library + L"Packages\\D7\\dcu\\", L"*.dcu");
  };
  const std::wstring silent = L"\"" + installer + L"\" -silent ";

  // One install first, untimed, for the tools' command lines the floor runs.
  const std::wstring callLog = scratch + L"calls.txt";
  ::SetEnvironmentVariableW(L"KVCL_SIM_CALL_LOG", callLog.c_str());
  RunDiscardingOutput(silent + L"install -ide 7", L"");
  ::SetEnvironmentVariableW(L"KVCL_SIM_CALL_LOG", nullptr);
  std::vector<std::string> calls;
  if (const auto bytes = ReadFileBytes(callLog)) calls = SplitLines(*bytes);
  if (calls.empty()) {
    std::fprintf(stderr, "wizard-install-bench: the first install ran no tool\n");
    return 1;
  }

  std::vector<double> floorTimes, silentTimes, wizardTimes, silentCpuShares, wizardCpuShares;
  for (int run = 0; run < runs; ++run) {
    removeBuiltPackages();
    auto start = Clock::now();
    for (const std::string& call : calls) {
      const size_t tab = call.find('\t');
      RunDiscardingOutput(vcl::AnsiToWide(call.substr(tab + 1)), vcl::AnsiToWide(call.substr(0, tab)));
    }
    floorTimes.push_back(Seconds(Clock::now() - start));

    RunDiscardingOutput(silent + L"uninstall -ide 7", L"");
    removeBuiltPackages();
    start = Clock::now();
    double silentCpu = 0;
    RunDiscardingOutput(silent + L"install -ide 7", L"", DETACHED_PROCESS, &silentCpu);
    silentTimes.push_back(Seconds(Clock::now() - start));
    silentCpuShares.push_back(silentCpu / silentTimes.back());

    RunDiscardingOutput(silent + L"uninstall -ide 7", L"");
    removeBuiltPackages();
    const TRun wizardRun = RunWizard(installer);
    wizardTimes.push_back(wizardRun.Seconds);
    wizardCpuShares.push_back(wizardRun.CpuShare());
    std::printf("run %d: floor %.2f s, -silent %.2f s (CPU %.2f s, %.1f %%), wizard %.2f s (CPU %.2f s, %.1f %%)\n",
                run + 1, floorTimes.back(), silentTimes.back(), silentCpu, 100 * silentCpuShares.back(),
                wizardRun.Seconds, wizardRun.CpuSeconds, 100 * wizardRun.CpuShare());
    std::fflush(stdout);
  }

  const double floor = Median(floorTimes), silentTime = Median(silentTimes), wizard = Median(wizardTimes);
  std::printf("Install of 19 packages for Delphi 7 (%zu tool runs), median of %d:\n", calls.size(), runs);
  std::printf("  the tools, bare loop (floor):        %7.2f s   1.000\n", floor);
  std::printf("  -silent install, start to exit:      %7.2f s   %.3f   (less its 1 s pause: %.2f s, %.3f)\n", silentTime,
              silentTime / floor, silentTime - 1.0, (silentTime - 1.0) / floor);
  std::printf("  wizard, \"Installer\" to \"Fermer\":     %7.2f s   %.3f   (less its 1 s pause: %.2f s, %.3f)\n", wizard,
              wizard / floor, wizard - 1.0, (wizard - 1.0) / floor);
  std::printf("  wizard / -silent:                              %.3f\n", wizard / silentTime);
  std::printf("  the installer's CPU time, share of its wall time: -silent %.1f %%, wizard %.1f %%\n",
              100 * Median(silentCpuShares), 100 * Median(wizardCpuShares));

  RunDiscardingOutput(silent + L"uninstall -ide 7", L"");
  RunDiscardingOutput(idesim + L" unregister", L"");
  RemoveTree(scratch);
  return 0;
}
