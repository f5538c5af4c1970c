#pragma once
// What the install and the uninstall need from the window they run under, and nothing more: the
// wizard's process page implements it with its log, progress bar, status label, end page and the
// compile dialog; tests implement it with a form of real controls or a recorder; a front end
// without windows implements it with a log.

#include "CompileProgress.h"
#include "DelphiCompilersUtils.h"
#include "EngineHost.h"
#include "vcl/SysUtils.h"
#include "vcl/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Styles of a process log line.
enum TLogStyle : std::uint8_t { logRegular = 0, logBold = 1, logItalic = 2 };

// The process log refused a line (the rich edit ran out of resources): the line is lost, the
// procedure goes on.
class ELogLineRefused : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

// The state index of a checked group in the package tree.
inline constexpr int kCheckedGroupState = 2;

class IInstallHost : public IBuildHost {
public:
  // The state indexes of the package tree's groups (its top-level nodes), in tree order.
  virtual std::vector<int> PackageGroupStates() = 0;
  // The target IDE chosen by the user; none when no IDE was detected or none is chosen.
  virtual const TDelphiCompiler* SelectedCompiler() = 0;
  // The installer's own folder, with a trailing backslash.
  virtual std::wstring LibraryDir() = 0;
  // The main window's caption, from which the compile dialog's project name is taken.
  virtual std::wstring Caption() = 0;

  // LogLine (IBuildHost) appends a line to the process log, or throws ELogLineRefused; this
  // formats exactly the text of the line appended last. clNone leaves its colour.
  virtual void FormatLastLogLine(TLogStyle style, vcl::TColor colour) = 0;
  // A run's progress begins: the bar's maximum, and the bar back at its start (the wizard lets the
  // user run again after an error).
  virtual void StartProgress(int maximum) = 0;
  // The status label above the progress bar.
  virtual std::wstring StatusText() = 0;
  virtual void SetStatusText(const std::wstring& text) = 0;
  // The text of the end page, and the end page brought into view.
  virtual void SetEndText(const std::wstring& text) = 0;
  virtual void ShowEndPage() = 0;
  // What follows the compile phase (the compile dialog, centred on the main window); the compile
  // phase ends when it is destroyed.
  virtual std::unique_ptr<ICompileMonitor> CreateCompileMonitor() = 0;
};
