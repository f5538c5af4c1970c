// The input guard: handlers for unhandled exceptions and aborts, and the watch thread that reports
// a crash or a hang with the input's replay.

#include "InputGuard.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

namespace {

TInputGuard* activeGuard = nullptr;

std::string ExceptionText(DWORD code) {
  char text[64];
  std::snprintf(text, sizeof text, "crash (exception 0x%08lX)", static_cast<unsigned long>(code));
  return text;
}

}  // namespace

TInputGuard::TInputGuard(double hangSeconds, std::function<void(const TReplay&)> report)
    : hangSeconds_(hangSeconds),
      report_(std::move(report)),
      fatalEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      reportedEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      stopEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  activeGuard = this;
  // Room on the stack for the handler after a stack overflow.
  ULONG reserve = 64 * 1024;
  ::SetThreadStackGuarantee(&reserve);
  ::SetUnhandledExceptionFilter(&TInputGuard::OnUnhandledException);
  std::signal(SIGABRT, &TInputGuard::OnAbort);
  // A thread's start routine: an exception leaving it would end the fuzzer without its report.
  watch_ = std::thread([this] {
    try {
      Watch();
    } catch (...) {
      std::fprintf(stdout, "FAIL: the input guard could not report\n");
      std::fflush(stdout);
      ::SetEvent(reportedEvent_.Get());
    }
  });
}

TInputGuard::~TInputGuard() {
  ::SetEvent(stopEvent_.Get());
  watch_.join();
  std::signal(SIGABRT, SIG_DFL);
  ::SetUnhandledExceptionFilter(nullptr);
  activeGuard = nullptr;
}

void TInputGuard::Begin(const std::string& reader, std::uint64_t seed, std::uint64_t index, const std::string& input) {
  const std::lock_guard lock(mutex_);
  reader_ = reader;
  seed_ = seed;
  index_ = index;
  input_ = &input;
  started_ = std::chrono::steady_clock::now();
}

void TInputGuard::End() {
  const std::lock_guard lock(mutex_);
  input_ = nullptr;
}

void TInputGuard::ReportFatal(const std::string& what) {
  fatal_ = what;
  ::SetEvent(fatalEvent_.Get());
  ::WaitForSingleObject(reportedEvent_.Get(), 30000);
}

void TInputGuard::Watch() {
  const HANDLE events[] = {stopEvent_.Get(), fatalEvent_.Get()};
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, 100);
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_OBJECT_0 + 1) {
      // The crashed thread holds the lock only when it crashed between inputs: nothing to replay.
      std::unique_lock lock(mutex_, std::try_to_lock);
      if (lock.owns_lock() && input_ != nullptr) report_(TReplay{reader_, seed_, index_, fatal_, *input_});
      else std::fprintf(stdout, "FAIL outside any input: %s\n", fatal_.c_str());
      std::fflush(stdout);
      ::SetEvent(reportedEvent_.Get());
      return;
    }
    const std::lock_guard lock(mutex_);
    const std::chrono::duration<double> running = std::chrono::steady_clock::now() - started_;
    if (input_ != nullptr && running.count() > hangSeconds_) {
      report_(TReplay{reader_, seed_, index_, "hang (no end after " + std::to_string(static_cast<int>(hangSeconds_)) + " s)",
                      *input_});
      std::fflush(stdout);
      ::TerminateProcess(::GetCurrentProcess(), 4);
    }
  }
}

// The system and the C run-time call these as the process ends, whatever happens in them: an
// exception of the report's own is dropped there rather than let past their frames.
long __stdcall TInputGuard::OnUnhandledException(struct _EXCEPTION_POINTERS* info) {
  try {
    if (activeGuard != nullptr) activeGuard->ReportFatal(ExceptionText(info->ExceptionRecord->ExceptionCode));
  } catch (...) {
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

void TInputGuard::OnAbort(int) {
  try {
    if (activeGuard != nullptr) activeGuard->ReportFatal("crash (abort)");
  } catch (...) {
  }
}
