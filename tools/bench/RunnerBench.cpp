// Benchmark of the command runner: capturing about 1 MB of compiler output in 16-byte chunks with
// a message pump pass after each, against the same command with its output thrown away.
//
//   runner-bench [BYTES] [RUNS]
//
// Prints the median of RUNS runs (default 5) of each, and their ratio.

#include "BenchProcess.h"
#include "CommandRunner.h"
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

// The wizard's situation: pump the queue after each chunk, with nothing to show.
class TPumpingHost : public ICommandRunnerHost {
public:
  void ProcessMessages() override {
    ++Pumps;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  void ShowErrorBox(const std::wstring& text) override { std::fwprintf(stderr, L"error box: %ls\n", text.c_str()); }
  long long Pumps = 0;
};

// The same capture without the pump passes: tells the reads' share from the pump's.
class TSilentHost : public ICommandRunnerHost {
public:
  void ProcessMessages() override {}
  void ShowErrorBox(const std::wstring&) override {}
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}


}  // namespace

int wmain(int argc, wchar_t** argv) {
  const long long bytes = argc > 1 ? std::wcstoll(argv[1], nullptr, 10) : 1000000;
  const int runs = argc > 2 ? _wtoi(argv[2]) : 5;

  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring folder = std::wstring(temp) + L"kvcl-runner-bench";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::string project = "package Bench;\r\n//SIM: silent\r\n//SIM: flood " + std::to_string(bytes) +
                              "\r\n//SIM: exit 0\r\nend.\r\n";
  {
    vcl::TKernelHandle file(::CreateFileW((folder + L"\\Bench.dpk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.Get(), project.data(), static_cast<DWORD>(project.size()), &written, nullptr);
  }
  const std::wstring command = L"\"" + OwnFolder() + L"DCC32.EXE\" Bench.dpk";

  std::vector<double> captured;
  std::vector<double> discarded;
  std::vector<double> unpumped;
  size_t capturedBytes = 0;
  long long pumps = 0;
  for (int run = 0; run < runs; ++run) {
    TPumpingHost host;
    auto start = Clock::now();
    capturedBytes = RunAndCapture(command, folder, host).size();
    captured.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    pumps = host.Pumps;

    TSilentHost silent;
    start = Clock::now();
    RunAndCapture(command, folder, silent);
    unpumped.push_back(std::chrono::duration<double>(Clock::now() - start).count());

    start = Clock::now();
    if (!RunDiscardingOutput(command, folder)) {
      std::fprintf(stderr, "cannot start the compiler\n");
      std::exit(1);
    }
    discarded.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  ::DeleteFileW((folder + L"\\Bench.dpk").c_str());
  ::RemoveDirectoryW(folder.c_str());

  const double capture = Median(captured);
  const double discard = Median(discarded);
  std::printf("output captured:          %zu bytes in %lld pump passes\n", capturedBytes, pumps);
  std::printf("RunAndCapture:            %.3f s (median of %d), %.2f MB/s\n", capture, runs,
              capturedBytes / capture / 1e6);
  std::printf("no pump passes:           %.3f s (median of %d)\n", Median(unpumped), runs);
  std::printf("output thrown away:       %.3f s (median of %d)\n", discard, runs);
  std::printf("ratio capture / discard:  %.1f\n", capture / discard);
  return 0;
}
