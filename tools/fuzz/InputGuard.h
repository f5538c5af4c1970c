#pragma once
// Watches the input being checked, for the failures the check cannot report itself: a crash (an
// access violation, a stack overflow, an abort) and a hang. Either way the input is written to its
// replay file and reported before the process ends, from a thread of the guard's own, so a broken
// stack or a stuck reader does not stop the report.

#include "ReplayFile.h"

#include "vcl/OwnedHandle.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TInputGuard {
public:
  // `report` writes the replay and prints the failure; `hangSeconds`: how long one input may run.
  TInputGuard(double hangSeconds, std::function<void(const TReplay& replay)> report);
  ~TInputGuard();
  TInputGuard(const TInputGuard&) = delete;
  TInputGuard& operator=(const TInputGuard&) = delete;

  // Around the check of one input, which must stay unchanged until End.
  void Begin(const std::string& reader, std::uint64_t seed, std::uint64_t index, const std::string& input);
  void End();

private:
  // The process is ending on `what`: reports the input being checked, if any, from the watch.
  void ReportFatal(const std::string& what);
  void Watch();
  static long __stdcall OnUnhandledException(struct _EXCEPTION_POINTERS* info);
  static void OnAbort(int);

  double hangSeconds_;
  std::function<void(const TReplay&)> report_;
  std::mutex mutex_;
  // The input being checked; none between inputs.
  const std::string* input_ = nullptr;
  std::string reader_;
  std::uint64_t seed_ = 0, index_ = 0;
  std::chrono::steady_clock::time_point started_;
  // Set by the crashing thread, read by the watch.
  std::string fatal_;
  vcl::TKernelHandle fatalEvent_, reportedEvent_, stopEvent_;
  std::thread watch_;
};
