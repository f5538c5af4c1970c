#include "CommandRunner.h"

#include "vcl/OwnedHandle.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using vcl::TKernelHandle;

constexpr DWORD kChunkSize = 16;

// A failed read may be a passing fault, so reading goes on; a pipe whose every read has failed
// for this long will not recover.
constexpr std::chrono::milliseconds kGiveUpAfter{1000};
// The pause between tries of a failing read, and the longest the host waits for a pump while the
// runner waits for the command to end: short enough that the window stays responsive.
constexpr DWORD kPauseMs = 50;

// An anonymous pipe whose two ends the child may inherit.
bool CreateInheritablePipe(TKernelHandle& readEnd, TKernelHandle& writeEnd, SECURITY_ATTRIBUTES& security) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &security, 0)) return false;
  readEnd.Reset(read);
  writeEnd.Reset(write);
  return true;
}

TKernelHandle Duplicate(const TKernelHandle& handle, bool inheritable) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, handle.Get(), self, &copy, 0, inheritable ? TRUE : FALSE, DUPLICATE_SAME_ACCESS))
    return {};
  return TKernelHandle(copy);
}

// The runner's own ends of the pipes, and the child's ends until the child has them.
struct TPipes {
  TKernelHandle OutputRead;   // ours, not inheritable
  TKernelHandle OutputWrite;  // the child's standard output
  TKernelHandle ErrorWrite;   // the child's standard error: the same pipe, a second handle
  TKernelHandle InputRead;    // the child's standard input
  TKernelHandle InputWrite;   // ours, not inheritable, kept open and never written
};

bool CreatePipes(TPipes& pipes, SECURITY_ATTRIBUTES& security) {
  TKernelHandle inheritableOutputRead;
  TKernelHandle inheritableInputWrite;
  if (!CreateInheritablePipe(inheritableOutputRead, pipes.OutputWrite, security)) return false;
  pipes.ErrorWrite = Duplicate(pipes.OutputWrite, true);
  if (!CreateInheritablePipe(pipes.InputRead, inheritableInputWrite, security)) return false;
  // The child must not inherit our ends: an inherited read end would never let the pipe break.
  pipes.OutputRead = Duplicate(inheritableOutputRead, false);
  pipes.InputWrite = Duplicate(inheritableInputWrite, false);
  return pipes.ErrorWrite && pipes.OutputRead && pipes.InputWrite;
}

// Starts the child with the pipes as its standard handles; false when it cannot be started.
bool StartHidden(const std::wstring& commandLine, const std::wstring& workingFolder, TPipes& pipes,
                 SECURITY_ATTRIBUTES& security, TKernelHandle& process, TKernelHandle& thread) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = pipes.InputRead.Get();
  startup.hStdOutput = pipes.OutputWrite.Get();
  startup.hStdError = pipes.ErrorWrite.Get();

  // The system may write into the command line buffer.
  std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
  command.push_back(L'\0');
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), &security, &security, TRUE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
    return false;
  process.Reset(info.hProcess);
  thread.Reset(info.hThread);
  return true;
}

DWORD ReadPipe(HANDLE pipe, char* buffer, DWORD size, DWORD& got) {
  return ::ReadFile(pipe, buffer, size, &got, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

// Waits a short while, less when a window message arrives, then lets the host handle messages.
void PauseAndPump(ICommandRunnerHost& host) {
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPauseMs, QS_ALLINPUT);
  host.ProcessMessages();
}

// Waits for the process to end while the host keeps handling messages.
void WaitForEndPumping(HANDLE process, ICommandRunnerHost& host) {
  for (;;) {
    const DWORD result = ::MsgWaitForMultipleObjects(1, &process, FALSE, kPauseMs, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0 || result == WAIT_FAILED) return;
    host.ProcessMessages();
  }
}

}  // namespace

std::string RunAndCapture(const std::wstring& commandLine, const std::wstring& workingFolder,
                          ICommandRunnerHost& host, const TPipeReadFunction& read) {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof security;
  security.lpSecurityDescriptor = nullptr;
  security.bInheritHandle = TRUE;

  TPipes pipes;
  TKernelHandle process;
  TKernelHandle thread;
  const bool started = commandLine.size() <= kMaxCommandLine && CreatePipes(pipes, security) &&
                       StartHidden(commandLine, workingFolder, pipes, security, process, thread);
  if (!started) host.ShowErrorBox(kCannotExecuteMessage);

  // Only the child (and what it starts) may hold the write ends now, so the pipe breaks when
  // the last of them has finished.
  pipes.OutputWrite.Reset();
  pipes.ErrorWrite.Reset();
  pipes.InputRead.Reset();

  host.ProcessMessages();

  std::string output;
  if (!pipes.OutputRead) return output;
  const TPipeReadFunction readChunk = read ? read : TPipeReadFunction(ReadPipe);
  char buffer[kChunkSize + 1];
  bool errorShown = false;
  bool failing = false;  // every read since failingSince has failed
  std::chrono::steady_clock::time_point failingSince;
  for (;;) {
    DWORD got = 0;
    const DWORD error = readChunk(pipes.OutputRead.Get(), buffer, kChunkSize, got);
    if (error == ERROR_BROKEN_PIPE) break;
    if (error != ERROR_SUCCESS) {
      if (!errorShown) host.ShowErrorBox(kPipeReadErrorMessage);
      errorShown = true;
      // Timed from after the box: the user may have left it open for any length of time.
      const auto now = std::chrono::steady_clock::now();
      if (!failing) failingSince = now;
      failing = true;
      if (now - failingSince >= kGiveUpAfter) {
        // Without our read end the command's writes fail instead of blocking on a full pipe.
        pipes.OutputRead.Reset();
        if (process) WaitForEndPumping(process.Get(), host);
        break;
      }
      PauseAndPump(host);
      continue;
    }
    failing = false;
    // A successful read of no bytes comes from a zero-length write and is no error.
    buffer[got] = '\0';
    output.append(buffer, ::strlen(buffer));
    host.ProcessMessages();
  }
  return output;
}
