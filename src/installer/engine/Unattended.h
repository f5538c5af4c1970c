#pragma once
// The installer without a window, for build machines and deployment tools:
//
//   KVCLInstall.exe -silent ACTION [-ide VERSION] [-packages NAME,NAME,...] [-log FILE]
//
// ACTION install or uninstall runs the same procedure as the wizard (same files, tool runs and
// registry result); check runs nothing and changes nothing and says whether an install could
// run; verify writes nothing and says whether the library is registered as an install leaves it
// and whether the IDE will find everything its packages need.
// The process log's lines (and the lines of this mode: the chosen IDE, what would have been a
// message box) go to standard output and to the log file; no window or box ever shows.
//
// Error policy: every outcome is an exit code (TUnattendedExit) and lines of the log; nothing is
// thrown out of RunUnattended.

#include "DelphiCompilersUtils.h"
#include "IdeModuleSearch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum TUnattendedExit : int {
  ueDone = 0,           // done; check and verify found nothing wrong
  ueFailed = 1,         // the build failed, or check or verify found a problem
  ueUsage = 2,          // unknown action, switch, IDE or package; no IDE detected, or its package folder unknown;
                        // no library to install
  ueIdeRunning = 3,     // a Delphi IDE is open, or another installer is running
  uePlatformError = 4,  // a file or registry value that cannot be written, a package that cannot be read
};

// The first argument that selects this mode.
inline constexpr wchar_t kSilentSwitch[] = L"-silent";

struct TUnattendedEnvironment {
  // The installer's folder, with a trailing backslash.
  std::wstring LibraryDir;
  TDetectionSources Detection;
  std::function<bool()> IsDelphiRunning;
  // Where the lines go besides the log file: the program's standard output.
  std::function<void(const std::wstring& line)> Output;
  // Where the IDE's loader looks for what the packages need; none: this machine.
  std::optional<TLoadEnvironment> Machine;
};

// Runs the mode with the arguments that follow -silent; returns the exit code.
int RunUnattended(const std::vector<std::wstring>& arguments, const TUnattendedEnvironment& environment);

// The usage and the exit codes, as -silent -help prints them.
std::wstring UnattendedUsage();
