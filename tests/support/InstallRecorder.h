#pragma once
// Stands in for the wizard's process page while the install or the uninstall runs: records every
// log line with its look, the progress bar, the status label, the end page, the boxes shown and
// what the compile phase was asked, in order; the compile classification is the real one.

#include "InstallHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

// One line of the process log as the procedure left it.
struct TLoggedLine {
  std::wstring Text;
  TLogStyle Style = logRegular;
  vcl::TColor Colour = vcl::clNone;  // clNone: the log's default colour
  int Formats = 0;                   // how often the line was formatted
};

class TInstallRecorder : public IInstallHost {
public:
  TInstallRecorder();

  void ProcessMessages() override;
  void ShowErrorBox(const std::wstring& text) override;
  void LogLine(const std::wstring& text) override;
  void StepProgress() override;
  std::vector<int> PackageGroupStates() override { return Groups; }
  const TDelphiCompiler* SelectedCompiler() override { return Compiler ? &*Compiler : nullptr; }
  std::wstring LibraryDir() override { return Library; }
  std::wstring Caption() override { return WindowCaption; }
  void FormatLastLogLine(TLogStyle style, vcl::TColor colour) override;
  void StartProgress(int maximum) override {
    ProgressMax = maximum;
    Position = 0;
  }
  std::wstring StatusText() override { return Status; }
  void SetStatusText(const std::wstring& text) override;
  void SetEndText(const std::wstring& text) override { EndText = text; }
  void ShowEndPage() override;
  std::unique_ptr<ICompileMonitor> CreateCompileMonitor() override;

  // The log's texts, line by line.
  std::vector<std::wstring> LogTexts() const;
  // Asks the running compile phase to stop, as a click on the dialog's cancel button does.
  void Cancel();

  // What the procedure reads.
  std::vector<int> Groups;  // all 18 groups checked unless a test says otherwise
  std::optional<TDelphiCompiler> Compiler;
  std::wstring Library;
  std::wstring WindowCaption = L"Korrin Installer";
  // Lines the log refuses (by text), as a full rich edit does.
  std::vector<std::wstring> RefusedLines;
  // Called on every pump, while the compiler runs too: a test's user clicks there.
  std::function<void()> OnPump;

  // What the procedure did.
  std::vector<TLoggedLine> Log;
  int ProgressMax = -1;
  int Position = 0;
  std::wstring Status;
  std::vector<std::wstring> Statuses;
  std::wstring EndText = L"(success text)";
  bool EndPageShown = false;
  int Pumps = 0;
  std::vector<std::wstring> ErrorBoxes;
  // The compile phase and the steps around it, in order: "begin NAME", "linking NAME",
  // "end REASON|STATUS", "destroyed", "box TEXT", "status TEXT", "end page", "step N".
  std::vector<std::wstring> Events;
  // The compile phase's counters when it ended.
  std::uint32_t Hints = 0, Warnings = 0, Errors = 0;

private:
  class TMonitor;
  TMonitor* monitor_ = nullptr;
};

}  // namespace test
