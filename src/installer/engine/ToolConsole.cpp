// The shared hidden console: a command processor left waiting for input, attached to for the run,
// in a job that ends it should this process end first.

#include "ToolConsole.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// How long the keeper's console may take to be ready to attach to.
constexpr std::chrono::milliseconds kAttachWithin{3000};

std::wstring CommandProcessor() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\cmd.exe";
}

}  // namespace

TToolConsole::TToolConsole() {
  if (::GetConsoleCP() != 0) return;  // a console already: the tools inherit it
  const std::wstring program = CommandProcessor();
  if (program.empty()) return;

  // The keeper waits for a command from its console's input, which nobody gives. /d: no AutoRun
  // commands of the user's settings run in it.
  std::wstring commandLine = L"\"" + program + L"\" /d /q /k";
  std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
  command.push_back(L'\0');
  job_.Reset(::CreateJobObjectW(nullptr, nullptr));
  if (job_) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &info))
    return;
  keeper_.Reset(info.hProcess);
  keeperId_ = info.dwProcessId;
  const vcl::TKernelHandle thread(info.hThread);
  if (job_) ::AssignProcessToJobObject(job_.Get(), info.hProcess);
  ::ResumeThread(info.hThread);
}

void TToolConsole::Attach() {
  if (!keeper_ || attached_) return;
  const auto until = std::chrono::steady_clock::now() + kAttachWithin;
  while (!(attached_ = ::AttachConsole(keeperId_) != FALSE)) {
    // Denied: this process has a console after all (one the code page test did not see), which
    // the tools inherit. Anything else: the keeper's console is not ready yet.
    if (::GetLastError() == ERROR_ACCESS_DENIED) break;
    if (std::chrono::steady_clock::now() >= until || ::WaitForSingleObject(keeper_.Get(), 10) == WAIT_OBJECT_0) break;
  }
  if (attached_) {
    // A Ctrl+C or a close of that console is no business of the installer's.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
  } else {
    ::TerminateProcess(keeper_.Get(), 0);
    keeper_.Reset();
  }
}

TToolConsole::~TToolConsole() {
  if (attached_) {
    ::FreeConsole();
    ::SetConsoleCtrlHandler(nullptr, FALSE);
  }
  if (keeper_) ::TerminateProcess(keeper_.Get(), 0);
}
