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

// The system's own command processor, by its full path: a program started by its bare name is
// looked for in this program's folder and the current folder first, and the installer runs from
// a folder full of other people's files.
std::wstring CommandProcessor() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\cmd.exe";
}

// A job that ends every process in it when its last handle closes, which the system does when
// the process holding it ends; none when such a job cannot be had.
vcl::TKernelHandle MakeKillOnCloseJob() {
  vcl::TKernelHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.Reset();
  return job;
}

// Starts the keeper suspended. A process started inside a job (a build service's, a scheduler's)
// is in that job too, and before Windows 8 a process in a job cannot join another: so the keeper
// breaks away from this process's job when that job lets it. Whether it does is learnt by trying:
// the job's limits read through a null handle say nothing under Wine, and a refused breakaway
// costs one failed start.
bool StartKeeper(const std::wstring& program, PROCESS_INFORMATION& info) {
  // The keeper waits for a command from its console's input, which nobody gives. /d: no AutoRun
  // commands of the user's settings run in it.
  const std::wstring commandLine = L"\"" + program + L"\" /d /q /k";
  const auto start = [&](DWORD breakaway) {
    std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
    command.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW | CREATE_SUSPENDED | breakaway, nullptr, nullptr, &startup, &info) != FALSE;
  };
  BOOL inJob = FALSE;
  if (::IsProcessInJob(::GetCurrentProcess(), nullptr, &inJob) && inJob && start(CREATE_BREAKAWAY_FROM_JOB)) return true;
  return start(0);
}

}  // namespace

TToolConsole::TToolConsole() {
  if (::GetConsoleCP() != 0) return;  // a console already: the tools inherit it
  const std::wstring program = CommandProcessor();
  if (program.empty()) return;
  job_ = MakeKillOnCloseJob();
  if (!job_) return;
  PROCESS_INFORMATION info{};
  if (!StartKeeper(program, info)) return;
  keeper_.Reset(info.hProcess);
  keeperId_ = info.dwProcessId;
  const vcl::TKernelHandle thread(info.hThread);
  if (!::AssignProcessToJobObject(job_.Get(), info.hProcess)) {
    // Outside the job it would survive a crash of the installer: the tools do without it.
    ::TerminateProcess(info.hProcess, 0);
    keeper_.Reset();
    return;
  }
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
