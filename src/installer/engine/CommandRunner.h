#pragma once
// Runs one outside command-line tool hidden in a working folder and captures what it writes.

#include "EngineHost.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

inline constexpr wchar_t kCannotExecuteMessage[] = L"Fatal error: I could not execute the compiler !";
inline constexpr wchar_t kPipeReadErrorMessage[] = L"Pipe read error, could not execute file !";
// The longest command line the system starts; Windows refuses a longer one, Wine cuts it.
inline constexpr size_t kMaxCommandLine = 32766;

// One read from the output pipe: at most `size` bytes into `buffer`, their count in `got`.
// Returns ERROR_SUCCESS, or the system error code of a failed read (ERROR_BROKEN_PIPE once every
// writer has closed the pipe).
using TPipeReadFunction = std::function<DWORD(HANDLE pipe, char* buffer, DWORD size, DWORD& got)>;

// The runner's own read: it waits for output and for window messages at once, and lets `host`
// handle the messages that arrive while the command is silent, so that the window repaints and
// takes clicks however long the command prints nothing.
TPipeReadFunction PumpingPipeRead(ICommandRunnerHost& host);

// Starts `commandLine` (program path first) hidden in `workingFolder` with an empty standard
// input, and returns every byte it wrote to standard output and standard error, in the order
// written, as 8-bit text of the system code page. Returns when every writer of the output has
// closed it (a process the command started and that inherited the output counts too); there is no
// time-out. Reads at most 16 bytes at a time and lets `host` pump messages after each chunk, and
// whenever messages arrive while it waits for the next.
// A zero byte cuts the text of the chunk it is in.
//
// A command that cannot be started gets the error box kCannotExecuteMessage and an empty output;
// so does a command line longer than kMaxCommandLine, which is never started.
// A read that fails for another reason than the end of the output gets kPipeReadErrorMessage,
// once per call, and reading goes on after a short pause in which `host` pumps messages, so
// that no output is lost to a passing fault. Only when reads have kept failing for about a
// second, without a successful read in between, does the runner give up: it closes its end of
// the output, waits (pumping) for the command's process to end, so that the caller never runs
// beside a command that is still working, and returns what it had read.
//
// `read` replaces the pipe read, so tests can make reads fail; empty means PumpingPipeRead.
// `exitCode`, when given, receives the command's exit code once it has ended (the runner then
// waits for its end, pumping), or none when it did not start (or, should the system fail to say,
// its end cannot be told). Every DWORD is a code a program can end with: exit(-1) gives 0xFFFFFFFF.
std::string RunAndCapture(const std::wstring& commandLine, const std::wstring& workingFolder,
                          ICommandRunnerHost& host, const TPipeReadFunction& read = {},
                          std::optional<DWORD>* exitCode = nullptr);

// Whether an exit code is the system's report of a process it ended abnormally, not a code the
// program chose: one of its error statuses (0xC0000000 to 0xC0FFFFFF: an access violation, a stack
// overflow...) or of the first debug exceptions (0x80000001 to 0x80000004: a guard page, a
// misaligned datum, a breakpoint, a single step).
inline bool EndedAbnormally(DWORD exitCode) {
  return (exitCode >= 0xC0000000u && exitCode <= 0xC0FFFFFFu) || (exitCode >= 0x80000001u && exitCode <= 0x80000004u);
}
