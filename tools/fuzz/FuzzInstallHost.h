#pragma once
// The surroundings of the compiler log while the fuzzer feeds it lines: a process page that
// records every line it is given and every format, and refuses the lines holding U+007F as a full
// rich edit refuses lines; and a compile phase without a window that records what the log asked
// of it. Inputs decide where a refusal or a cancel happens, so a replay meets the same ones.

#include "CompileProgress.h"
#include "InstallHost.h"

#include <string>
#include <vector>

class TFuzzInstallHost : public IInstallHost {
public:
  struct TLine {
    std::wstring Text;
    int Formats = 0;
    bool Refused = false;
  };

  // LogLine was asked for each, refused ones included.
  std::vector<TLine> Lines;
  // Formats asked when the last line asked for was refused, or before any line.
  int StrayFormats = 0;
  // Calls a line of compiler output has no business making (a box, the end page...).
  std::vector<std::string> UnexpectedCalls;
  std::wstring Status = L"Compiling: KorButtonsD7R.dpk (3 of 37)";

  void ProcessMessages() override {}
  void ShowErrorBox(const std::wstring&) override { UnexpectedCalls.push_back("ShowErrorBox"); }
  void LogLine(const std::wstring& text) override;
  void StepProgress() override { UnexpectedCalls.push_back("StepProgress"); }
  std::vector<int> PackageGroupStates() override;
  const TDelphiCompiler* SelectedCompiler() override;
  std::wstring LibraryDir() override;
  std::wstring Caption() override;
  void FormatLastLogLine(TLogStyle style, vcl::TColor colour) override;
  void StartProgress(int) override { UnexpectedCalls.push_back("StartProgress"); }
  std::wstring StatusText() override { return Status; }
  void SetStatusText(const std::wstring&) override { UnexpectedCalls.push_back("SetStatusText"); }
  void SetEndText(const std::wstring&) override { UnexpectedCalls.push_back("SetEndText"); }
  void ShowEndPage() override { UnexpectedCalls.push_back("ShowEndPage"); }
  std::unique_ptr<ICompileMonitor> CreateCompileMonitor() override;
};

// The windowless compile phase, with the kind of the line classified last, how many lines were
// classified and every linker start. A line holding U+0018 (CANCEL) is followed by a request to
// stop, as a click on the dialog's cancel button while the line is handled.
class TRecordingMonitor : public ICompileMonitor {
public:
  void BeginProject(const std::wstring& projectName, bool resetCounters) override {
    inner_.BeginProject(projectName, resetCounters);
  }
  TCompileLineKind ClassifyLine(const std::wstring& line) override;
  void EnterLinking(const std::wstring& fileName) override;
  bool Aborted() const override { return inner_.Aborted(); }
  void EndProject(const std::wstring& failureReason) override { inner_.EndProject(failureReason); }

  int Classified = 0;
  TCompileLineKind LastKind = clkOther;
  std::vector<std::wstring> Linked;

private:
  TWindowlessCompileMonitor inner_;
};
