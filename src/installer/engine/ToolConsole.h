#pragma once
// One hidden console that every tool of a run shares. A console program started by a program that
// has no console (the wizard, or -silent run by a script through pipes) gets a console of its own,
// made for it and torn down after it: on Windows a console host process for every tool, under Wine
// about 180 ms a start, a quarter of a simulated compile. Starting the tools with no console at all
// would avoid that, but a tool started so may behave otherwise than from a command prompt, where
// the IDE's tools always run. So a run without a console gets one, hidden, that all its tools
// inherit: a console kept by a system command processor started without a window, which this
// process attaches to for the run. The keeper never outlives this process: it runs in a job that
// ends it when this process ends, however it ends; a keeper that cannot be put in such a job is
// ended at once.
//
// Error policy: nothing throws. When no console can be had, the tools get one each, as before.

#include "vcl/OwnedHandle.h"

class TToolConsole {
public:
  // Starts the hidden console's keeper when this process has no console; does nothing when it has
  // one. Returns at once: the keeper gets ready while the caller writes its files.
  TToolConsole();
  // Detaches and ends the console's keeper.
  ~TToolConsole();
  TToolConsole(const TToolConsole&) = delete;
  TToolConsole& operator=(const TToolConsole&) = delete;

  // Attaches this process to the keeper's console, waiting until it is ready (at most 3 s); call it
  // before the first tool starts. Does nothing when there is no keeper or already attached.
  void Attach();

  // Whether this run made and attached a console of its own.
  bool Attached() const { return attached_; }

  // The keeper's process id, for the tests that end this process by force; 0 when there is none.
  DWORD KeeperId() const { return keeper_ ? keeperId_ : 0; }

private:
  vcl::TKernelHandle job_;     // ends the keeper with this process, however it ends
  vcl::TKernelHandle keeper_;
  DWORD keeperId_ = 0;
  bool attached_ = false;
};
