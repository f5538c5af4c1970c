#pragma once
// Runs one outside command-line tool hidden in a working folder and captures what it writes.

#include "EngineHost.h"

#include <string>

inline constexpr wchar_t kCannotExecuteMessage[] = L"Fatal error: I could not execute the compiler !";
inline constexpr wchar_t kPipeReadErrorMessage[] = L"Pipe read error, could not execute file !";

// Starts `commandLine` (program path first) hidden in `workingFolder` with an empty standard
// input, and returns every byte it wrote to standard output and standard error, in the order
// written, as 8-bit text of the system code page. Returns when every writer of the output has
// closed it (a process the command started and that inherited the output counts too); there is no
// time-out. Reads at most 16 bytes at a time and lets `host` pump messages after each chunk.
// A zero byte cuts the text of the chunk it is in.
//
// A command that cannot be started gets the error box kCannotExecuteMessage and an empty output.
// A read that fails for another reason than the end of the output gets kPipeReadErrorMessage once
// and ends the capture with what was read so far.
std::string RunAndCapture(const std::wstring& commandLine, const std::wstring& workingFolder,
                          ICommandRunnerHost& host);
