#pragma once
// One hidden console that every tool of a run shares. A console program started by a program that
// has no console (the wizard, or -silent run by a script through pipes) gets a console of its own,
// made for it and torn down after it: on Windows a console host process for every tool, under Wine
// about 180 ms a start, a quarter of a simulated compile. Starting the tools with no console at all
// would avoid that, but a tool started so may behave otherwise than from a command prompt, where
// the IDE's tools always run. So a run without a console gets one, hidden, that all its tools
// inherit: a console kept by a system command processor started without a window, which this
// process attaches to for the run.
//
// Error policy: nothing throws. When no console can be had, the tools get one each, as before.

#include "vcl/OwnedHandle.h"

class TToolConsole {
public:
  // Attaches this process to a hidden console when it has none; does nothing when it has one.
  TToolConsole();
  // Detaches and ends the console's keeper.
  ~TToolConsole();
  TToolConsole(const TToolConsole&) = delete;
  TToolConsole& operator=(const TToolConsole&) = delete;

  // Whether this run made and attached a console of its own.
  bool Attached() const { return attached_; }

private:
  vcl::TKernelHandle job_;     // ends the keeper with this process, however it ends
  vcl::TKernelHandle keeper_;
  bool attached_ = false;
};
