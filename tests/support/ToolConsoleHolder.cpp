// A program that makes the tools' console as the installer does, says which process keeps it and
// waits to be ended: the tool console's tests start it without a console, from folders of their
// choosing and inside jobs of theirs, and end it by force as a crash would.

#include "ToolConsole.h"

#include <windows.h>

#include <string>

int wmain() {
  // Taken before the console is attached: the line goes to the pipe the test reads.
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  TToolConsole console;
  console.Attach();
  const std::string line = "keeper " + std::to_string(console.KeeperId()) + (console.Attached() ? " attached" : "") + "\r\n";
  DWORD written = 0;
  ::WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::Sleep(INFINITE);
  return 0;
}
