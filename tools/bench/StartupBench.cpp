// Start-up of the wizard: the time from starting KVCLInstall.exe to its first painted window, and
// its working set once that window shows, each against bare-window.exe, a program that loads the
// same system libraries and shows one empty window of the same size and frame. Runs in the
// project's prefix like the other benchmarks; Wine's null display driver paints all the same.
//
//   startup-bench [RUNS] [PROGRAM.exe]      (default 5 runs of each; KVCLInstall.exe beside it)
//
// The wizard starts only beside a library (its Packages and Source folders): without PROGRAM, a
// copy of the KVCLInstall.exe beside the benchmark is started from a scratch library folder.
//
// "First painted window": the program's own top-level window is visible and neither it nor any
// window inside it has an update region left. Showing a window gives it an update region at once,
// and only its program's paint handling empties it (BeginPaint, or ValidateRect), so an empty
// region on a visible window means every part of it has been painted at least once since it
// showed. The benchmark polls for that every millisecond, from outside the program; the program is
// not told. On the way it notes when the program's first top-level window appeared (shown or not)
// and when it showed, so that the printout tells the program's start from the building of its
// window and the painting. After each run the window is closed (WM_CLOSE) and the benchmark waits
// for its exit. One run of each program first is not counted: it pays for loading the system
// libraries from disk.

#include "BenchProcess.h"
#include "vcl/OwnedHandle.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kShowTimeout = std::chrono::seconds(30);
constexpr DWORD kExitTimeoutMs = 10000;

// Times from the start of the process, in milliseconds: to its first top-level window (shown or
// not), to the window shown, to the window painted; and the working set then.
struct TStartup {
  double FirstWindowMs = 0;
  double ShownMs = 0;
  double PaintedMs = 0;
  double WorkingSetMB = 0;
};

// A top-level window of the process that no other window owns, the visible one if there is one;
// none when the process has no window yet.
struct TTopLevelSearch {
  DWORD ProcessId;
  HWND Found;
};

// Callbacks of the system's: its calling convention, which a 32-bit build tells apart from a
// lambda's.
BOOL CALLBACK MatchTopLevelWindow(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<TTopLevelSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != found.ProcessId || ::GetWindow(window, GW_OWNER) != nullptr) return TRUE;
  found.Found = window;
  return !::IsWindowVisible(window);
}

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM data) {
  if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(data) = false;
    return FALSE;
  }
  return TRUE;
}

HWND TopLevelWindowOf(DWORD processId) {
  TTopLevelSearch search{processId, nullptr};
  ::EnumWindows(&MatchTopLevelWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// True when no window of the tree has a part waiting to be painted. GetUpdateRect without erasing
// only reads the region: the program sees nothing of it.
bool Painted(HWND window) {
  if (::GetUpdateRect(window, nullptr, FALSE)) return false;
  bool painted = true;
  ::EnumChildWindows(window, &FindUnpaintedChild, reinterpret_cast<LPARAM>(&painted));
  return painted;
}

// One start of `program`, up to its painted window; then closes it. None when it failed to start,
// ended early or showed nothing in time.
std::optional<TStartup> MeasureStartup(const std::wstring& program) {
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const auto start = std::chrono::steady_clock::now();
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        vcl::ExtractFilePath(program).c_str(), &startup, &info)) {
    std::fwprintf(stderr, L"startup-bench: cannot start %ls (error %lu)\n", program.c_str(), ::GetLastError());
    return std::nullopt;
  }
  const vcl::TKernelHandle process(info.hProcess);
  const vcl::TKernelHandle thread(info.hThread);

  const auto sinceStart = [start] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  TStartup result;
  HWND window = nullptr;
  for (;;) {
    window = TopLevelWindowOf(info.dwProcessId);
    if (window != nullptr && result.FirstWindowMs == 0) result.FirstWindowMs = sinceStart();
    const bool shown = window != nullptr && ::IsWindowVisible(window);
    if (shown && result.ShownMs == 0) result.ShownMs = sinceStart();
    if (shown && Painted(window)) break;
    if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) {
      std::fwprintf(stderr, L"startup-bench: %ls ended before it showed a window\n", program.c_str());
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() - start > kShowTimeout) {
      std::fwprintf(stderr, L"startup-bench: %ls showed no painted window in time\n", program.c_str());
      ::TerminateProcess(process.Get(), 1);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  result.PaintedMs = sinceStart();
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (::GetProcessMemoryInfo(process.Get(), &memory, sizeof memory))
    result.WorkingSetMB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);

  ::PostMessageW(window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.Get(), kExitTimeoutMs) != WAIT_OBJECT_0) {
    std::fwprintf(stderr, L"startup-bench: %ls did not end after WM_CLOSE\n", program.c_str());
    ::TerminateProcess(process.Get(), 1);
    ::WaitForSingleObject(process.Get(), kExitTimeoutMs);
  }
  return result;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct TFigures {
  std::vector<double> FirstWindowMs;
  std::vector<double> ShownMs;
  std::vector<double> PaintedMs;
  std::vector<double> WorkingSetMB;
};

// The installer copied into a scratch folder with the library's folders beside it, removed again
// at the end: it refuses to start without them.
class TScratchLibrary {
public:
  TScratchLibrary() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    folder_ = std::wstring(temp) + L"kvcl-startup-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    for (const wchar_t* name : kFolders) ::CreateDirectoryW((folder_ + name).c_str(), nullptr);
    ::CopyFileW((OwnFolder() + L"KVCLInstall.exe").c_str(), Installer().c_str(), FALSE);
  }
  ~TScratchLibrary() {
    ::DeleteFileW(Installer().c_str());
    for (const wchar_t* name : kFolders) ::RemoveDirectoryW((folder_ + name).c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  TScratchLibrary(const TScratchLibrary&) = delete;
  TScratchLibrary& operator=(const TScratchLibrary&) = delete;
  std::wstring Installer() const { return folder_ + L"KVCLInstall.exe"; }

private:
  static constexpr const wchar_t* kFolders[] = {L"Packages", L"Source"};
  std::wstring folder_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  std::optional<TScratchLibrary> library;
  if (argc <= 2) library.emplace();
  const std::wstring wizard = argc > 2 ? std::wstring(argv[2]) : library->Installer();
  const std::wstring bare = OwnFolder() + L"bare-window.exe";

  // Turn about, so that a slow spell of the machine falls on both alike.
  TFigures wizardFigures;
  TFigures bareFigures;
  for (int run = 0; run <= runs; ++run) {
    for (auto [program, figures] : {std::pair{&bare, &bareFigures}, std::pair{&wizard, &wizardFigures}}) {
      const std::optional<TStartup> startup = MeasureStartup(*program);
      if (!startup) return 1;
      if (run == 0) continue;  // the warm-up
      figures->FirstWindowMs.push_back(startup->FirstWindowMs);
      figures->ShownMs.push_back(startup->ShownMs);
      figures->PaintedMs.push_back(startup->PaintedMs);
      figures->WorkingSetMB.push_back(startup->WorkingSetMB);
    }
  }

  const double bareTime = Median(bareFigures.PaintedMs);
  const double wizardTime = Median(wizardFigures.PaintedMs);
  const double bareMemory = Median(bareFigures.WorkingSetMB);
  const double wizardMemory = Median(wizardFigures.WorkingSetMB);
  std::printf("Start-up to the first painted window, median of %d runs each:\n", runs);
  std::printf("  bare window:     %8.1f ms   (first window at %.1f ms, shown at %.1f ms)\n", bareTime,
              Median(bareFigures.FirstWindowMs), Median(bareFigures.ShownMs));
  std::printf("  KVCLInstall.exe: %8.1f ms   (first window at %.1f ms, shown at %.1f ms)   ratio %.2f\n", wizardTime,
              Median(wizardFigures.FirstWindowMs), Median(wizardFigures.ShownMs), wizardTime / bareTime);
  std::printf("Working set once the window shows, median of %d runs each:\n", runs);
  std::printf("  bare window:     %8.1f MB\n", bareMemory);
  std::printf("  KVCLInstall.exe: %8.1f MB   ratio %.2f, %+.1f MB\n", wizardMemory, wizardMemory / bareMemory,
              wizardMemory - bareMemory);
  return 0;
}
