#pragma once
// What the installer's long-running steps need from the window they run under. The wizard's
// process page implements it; tests put a recorder in its place, so no step blocks on a message
// box or needs a window.

#include <windows.h>

#include <string>

// How the runner waits for a command's output: the kinds of window message (QS_ flags) that end
// the wait for a pump pass, and the longest wait before the host wants its next pass anyway.
struct TMessageWait {
  DWORD WakeMask = QS_ALLINPUT;
  DWORD TimeoutMs = INFINITE;
};

// The command runner's needs: a message pump pass and its modal error box.
class ICommandRunnerHost {
public:
  virtual ~ICommandRunnerHost() = default;
  // Lets the application handle its pending window messages once.
  virtual void ProcessMessages() = 0;
  // Asked each time the runner is about to wait for the command: a host that handles some messages
  // only now and then (repaints) must not be woken by the others meanwhile, or the wait would spin.
  virtual TMessageWait MessageWait() { return {}; }
  // Shows a modal error box with an OK button; returns when the user closed it.
  virtual void ShowErrorBox(const std::wstring& text) = 0;
};

// The build steps' needs beyond the runner's: the process log and the progress bar.
class IBuildHost : public ICommandRunnerHost {
public:
  // Appends one line to the process log in the log's default style.
  virtual void LogLine(const std::wstring& text) = 0;
  // Advances the install progress bar by one position.
  virtual void StepProgress() = 0;
};
