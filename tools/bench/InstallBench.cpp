// Benchmark of the install: all 19 packages for Delphi 7 with the simulated IDE, driven through the
// install's seam with nothing shown, against the same tool command lines run one after the other
// by a bare loop (start, wait, output thrown away). The difference is the installer's own cost:
// capturing and pumping, classifying, logging, writing the files and the registry.
//
//   install-bench [RUNS]
//
// Prints the median of RUNS runs (default 3) of each, the install less its fixed one-second
// pause, and their ratio, and the installer's own CPU time as a share of its wall time. Works in a
// scratch folder and a scratch registry key, removed at the end.

#include "BenchProcess.h"
#include "PackageInstaller.h"
#include "TextFiles.h"
#include "WindowlessHost.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void DeleteFolderFiles(const std::wstring& folder, const wchar_t* pattern) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((folder + entry.cFileName).c_str());
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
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

// The CPU time this process has used so far, user and kernel: a process's own count is right under
// Wine too.
double OwnCpuSeconds() { return CpuSecondsOf(::GetCurrentProcess()); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;

  // A scratch machine: the demo library and a simulated Delphi 7 registered in a scratch key.
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring scratch = std::wstring(temp) + L"kvcl-install-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  const std::wstring registryBase = L"Software\\KVCLBench\\" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(scratch.c_str(), nullptr);
  const std::wstring library = scratch + L"KorrinVCL\\";
  const std::wstring idesim = L"\"" + OwnFolder() + L"IDESIM.EXE\"";
  RunDiscardingOutput(idesim + L" library \"" + scratch + L"KorrinVCL\"", L"");
  RunDiscardingOutput(idesim + L" register --root-base \"" + scratch + L"Borland\" --registry-base \"" + registryBase +
                          L"\" 7",
                      L"");

  HKEY root = nullptr;
  ::RegOpenKeyExW(HKEY_CURRENT_USER, registryBase.c_str(), 0, KEY_ALL_ACCESS, &root);
  TDetectionSources sources;
  sources.Root = root;
  const TDelphiCompilers compilers(sources);
  if (compilers.Count() != 1) {
    std::fprintf(stderr, "install-bench: the simulated Delphi 7 was not found\n");
    return 1;
  }
  const TDelphiCompiler& ide = compilers.Items(0);
  const std::wstring callLog = scratch + L"calls.txt";
  ::SetEnvironmentVariableW(L"KVCL_SIM_CALL_LOG", callLog.c_str());

  // Both sides compile everything: the compiler would find packages built by the other side up to
  // date and skip them.
  const auto removeBuiltPackages = [&] {
    DeleteFolderFiles(ide.BplDir, L"*.bpl");
    DeleteFolderFiles(ide.BplDir, L"*.dcp");
    DeleteFolderFiles(library + L"Packages\\D7\\dcu\\", L"*.dcu");
  };

  std::vector<double> installTimes;
  std::vector<double> cpuShares;  // the installer's CPU time over its wall time, pause included
  std::vector<double> bareTimes;
  std::vector<std::string> calls;
  long long logLines = 0;
  for (int run = 0; run < runs; ++run) {
    removeBuiltPackages();
    ::DeleteFileW(callLog.c_str());
    // Nothing shown: the log is counted, the classification is real.
    long long lines = 0;
    TWindowlessHost host(
        ide, library, std::vector<int>(18, kCheckedGroupState), [&lines](const std::wstring&) { ++lines; },
        [](const std::wstring& text) { std::fwprintf(stderr, L"error box: %ls\n", text.c_str()); });
    TPackageInstaller installer(host);
    const auto start = Clock::now();
    const double cpuBefore = OwnCpuSeconds();
    installer.InstallPackages();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    installTimes.push_back(wall - 1.0);
    cpuShares.push_back((OwnCpuSeconds() - cpuBefore) / wall);
    if (!host.EndText.empty()) std::fwprintf(stderr, L"install ended with: %ls\n", host.EndText.c_str());
    logLines = lines;
    if (const auto bytes = ReadFileBytes(callLog)) calls = SplitLines(*bytes);

    removeBuiltPackages();
    const auto bareStart = Clock::now();
    for (const std::string& call : calls) {
      const size_t tab = call.find('\t');
      RunDiscardingOutput(vcl::AnsiToWide(call.substr(tab + 1)), vcl::AnsiToWide(call.substr(0, tab)));
    }
    bareTimes.push_back(std::chrono::duration<double>(Clock::now() - bareStart).count());
  }

  const double install = Median(installTimes);
  const double bare = Median(bareTimes);
  std::printf("Install of 19 packages for Delphi 7 (%zu tool runs, %lld log lines), median of %d:\n", calls.size(),
              logLines, runs);
  std::printf("  InstallPackages less its 1 s pause: %8.2f s\n", install);
  std::printf("  the same tool runs, bare loop:      %8.2f s\n", bare);
  std::printf("  ratio: %.3f (installer's own share: %.1f %%)\n", install / bare, 100.0 * (install - bare) / bare);
  std::printf("  the installer's CPU time: %.1f %% of its wall time (its pause included)\n", 100.0 * Median(cpuShares));

  ::RegCloseKey(root);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, registryBase.c_str());
  RemoveTree(scratch);
  return 0;
}
