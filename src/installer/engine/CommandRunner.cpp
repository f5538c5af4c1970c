// The command runner: the output pipe read overlapped, 16 bytes a read, with the window's messages
// let through meanwhile.

#include "CommandRunner.h"

#include "vcl/OwnedHandle.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using vcl::TKernelHandle;

constexpr DWORD kChunkSize = 16;
// What the output pipe holds before the child's writes wait for the runner: the system's usual
// size for an anonymous pipe.
constexpr DWORD kPipeBufferSize = 4096;

// A failed read may be a passing fault, so reading goes on; a pipe whose every read has failed
// for this long will not recover.
constexpr std::chrono::milliseconds kGiveUpAfter{1000};
// The pause between tries of a failing read (a start that Wine failed, too): short enough that the
// window stays responsive.
constexpr DWORD kPauseMs = 50;

// The output pipe's name: one of this process's own, never used before.
std::wstring NewOutputPipeName() {
  static LONG counter = 0;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return L"\\\\.\\pipe\\KVCLInstall.output." + std::to_wstring(::GetCurrentProcessId()) + L"." +
         std::to_wstring(::InterlockedIncrement(&counter)) + L"." + std::to_wstring(now.QuadPart);
}

// The output pipe: our read end, which reads overlapped so that the runner can wait for output and
// for window messages at once (an anonymous pipe only reads blocking), and the child's write end,
// which is an ordinary handle the child may inherit. Only this process can have made the pipe
// (first instance), and only one client can open it: ours, at once.
bool CreateOutputPipe(TKernelHandle& readEnd, TKernelHandle& writeEnd, SECURITY_ATTRIBUTES& security) {
  const std::wstring name = NewOutputPipeName();
  readEnd.Reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   0, kPipeBufferSize, 0, nullptr));
  if (!readEnd) return false;
  writeEnd.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(writeEnd);
}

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
  TKernelHandle OutputRead;   // ours, not inheritable, read overlapped
  TKernelHandle OutputWrite;  // the child's standard output
  TKernelHandle ErrorWrite;   // the child's standard error: the same pipe, a second handle
  TKernelHandle InputRead;    // the child's standard input
  TKernelHandle InputWrite;   // ours, not inheritable, kept open and never written
};

bool CreatePipes(TPipes& pipes, SECURITY_ATTRIBUTES& security) {
  TKernelHandle inheritableInputWrite;
  if (!CreateOutputPipe(pipes.OutputRead, pipes.OutputWrite, security)) return false;
  pipes.ErrorWrite = Duplicate(pipes.OutputWrite, true);
  if (!CreateInheritablePipe(pipes.InputRead, inheritableInputWrite, security)) return false;
  // The child must not inherit our end of its input.
  pipes.InputWrite = Duplicate(inheritableInputWrite, false);
  return pipes.ErrorWrite && pipes.InputWrite;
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

  PROCESS_INFORMATION info{};
  for (int attempt = 1;; ++attempt) {
    // The system may write into the command line buffer.
    std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
    command.push_back(L'\0');
    if (::CreateProcessW(nullptr, command.data(), &security, &security, TRUE, 0, nullptr,
                         workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
      break;
    // Wine now and then fails a start it makes a moment later (some users run the IDE under
    // Wine); a missing program or folder fails with another error and is not tried again.
    if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 2) return false;
    ::Sleep(kPauseMs);
  }
  process.Reset(info.hProcess);
  thread.Reset(info.hThread);
  return true;
}

// Waits until `object` is signalled (none: only for the host), a message the host wants arrives or
// the host's next pass is due, whichever comes first; at most `limitMs`. MWMO_INPUTAVAILABLE: a
// message already in the queue ends the wait too, not only one that arrives during it.
DWORD WaitForObjectOrHost(HANDLE object, ICommandRunnerHost& host, DWORD limitMs = INFINITE) {
  const TMessageWait wait = host.MessageWait();
  return ::MsgWaitForMultipleObjectsEx(object != nullptr ? 1 : 0, object != nullptr ? &object : nullptr,
                                       std::min(wait.TimeoutMs, limitMs), wait.WakeMask, MWMO_INPUTAVAILABLE);
}

// Waits a short while, less when the host wants a pass, then lets it handle its messages.
void PauseAndPump(ICommandRunnerHost& host) {
  WaitForObjectOrHost(nullptr, host, kPauseMs);
  host.ProcessMessages();
}

// Waits for the process to end while the host keeps handling messages.
void WaitForEndPumping(HANDLE process, ICommandRunnerHost& host) {
  for (;;) {
    const DWORD result = WaitForObjectOrHost(process, host);
    if (result == WAIT_OBJECT_0 || result == WAIT_FAILED) return;
    host.ProcessMessages();
  }
}

}  // namespace

TPipeReadFunction PumpingPipeRead(ICommandRunnerHost& host) {
  // One event for every read of the run: a read is short, and making an event per 16 bytes is not.
  auto done = std::make_shared<TKernelHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return [done, &host](HANDLE pipe, char* buffer, DWORD size, DWORD& got) -> DWORD {
    got = 0;
    if (!*done) return ERROR_NOT_ENOUGH_MEMORY;  // no event could be made for the run
    // ReadFile itself resets the event as the read begins.
    OVERLAPPED overlapped{};
    overlapped.hEvent = done->Get();
    if (!::ReadFile(pipe, buffer, size, nullptr, &overlapped)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_IO_PENDING) return error;
      // The buffer and the record belong to the system until the read has ended, also when a
      // handler run by the pump throws.
      struct TPendingRead {
        HANDLE Pipe;
        OVERLAPPED* Read;
        bool Ended = false;
        ~TPendingRead() {
          if (Ended) return;
          DWORD ignored = 0;
          ::CancelIoEx(Pipe, Read);
          ::GetOverlappedResult(Pipe, Read, &ignored, TRUE);
        }
      } pending{pipe, &overlapped};
      for (;;) {
        const DWORD woken = WaitForObjectOrHost(overlapped.hEvent, host);
        if (woken == WAIT_OBJECT_0) break;
        if (woken != WAIT_OBJECT_0 + 1 && woken != WAIT_TIMEOUT) {
          const DWORD waitError = ::GetLastError();
          return waitError != ERROR_SUCCESS ? waitError : ERROR_INVALID_HANDLE;
        }
        // While the command is silent the window still repaints and takes clicks.
        host.ProcessMessages();
      }
      pending.Ended = true;
    }
    return ::GetOverlappedResult(pipe, &overlapped, &got, FALSE) ? ERROR_SUCCESS : ::GetLastError();
  };
}

std::string RunAndCapture(const std::wstring& commandLine, const std::wstring& workingFolder,
                          ICommandRunnerHost& host, const TPipeReadFunction& read, std::optional<DWORD>* exitCode) {
  if (exitCode != nullptr) exitCode->reset();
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
  const TPipeReadFunction readChunk = read ? read : PumpingPipeRead(host);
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
  if (exitCode != nullptr && process) {
    // The output breaks as the command ends; its exit code follows a moment later.
    WaitForEndPumping(process.Get(), host);
    // Only an ended process's code is its exit code: STILL_ACTIVE (259) is one a program may choose.
    DWORD code = 0;
    if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process.Get(), &code))
      *exitCode = code;
  }
  return output;
}
