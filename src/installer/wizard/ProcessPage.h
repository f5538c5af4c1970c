#pragma once
// The wizard's process page as the install and the uninstall see it (IInstallHost): the rich-text
// log, the progress bar, the status label above it, the end page's text and the compile dialog,
// over the main window. What the page does not hold (the package tree's choice, the target IDE,
// the library folder, bringing the end page into view) it asks the window through callbacks.
//
// Error policy: a line the log refuses becomes ELogLineRefused; the runner's boxes are modal
// boxes of the application.

#include "InstallHost.h"
#include "KorVISTAProgressBar.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The longest line the log shows whole. A compiler may print lines of many kilobytes (messages on
// generated code): nobody reads those in a log 457 pixels wide, and wrapping each costs the log
// about a second of layout, while the window stops answering.
inline constexpr size_t kMaxShownLogLine = 1000;
// How often the windows repaint while the install lets messages through after every few bytes of
// a tool's output: often enough that the log and the counters follow the compile as it goes.
inline constexpr std::chrono::milliseconds kRepaintInterval{40};
// The line as the log shows it: a longer one cut there, with how much was left out.
std::wstring LogLineShown(const std::wstring& text);

class TProcessPage : public IInstallHost {
public:
  struct TControls {
    vcl::TCustomForm* MainForm = nullptr;  // the compile dialog's owner; its caption names the project
    vcl::TRichEdit* Log = nullptr;
    TKorVISTAProgressBar* Progress = nullptr;
    vcl::TLabel* Status = nullptr;
    vcl::TLabel* EndText = nullptr;
  };
  struct TWindow {
    std::function<std::vector<int>()> PackageGroupStates;
    std::function<const TDelphiCompiler*()> SelectedCompiler;
    std::function<std::wstring()> LibraryDir;
    std::function<void()> ShowEndPage;
  };
  TProcessPage(TControls controls, TWindow window) : controls_(controls), window_(std::move(window)) {}

  void ProcessMessages() override;
  TMessageWait MessageWait() override;
  void ShowErrorBox(const std::wstring& text) override;
  void LogLine(const std::wstring& text) override;
  void StepProgress() override;
  std::vector<int> PackageGroupStates() override { return window_.PackageGroupStates(); }
  const TDelphiCompiler* SelectedCompiler() override { return window_.SelectedCompiler(); }
  std::wstring LibraryDir() override { return window_.LibraryDir(); }
  std::wstring Caption() override { return controls_.MainForm->Caption(); }
  void FormatLastLogLine(TLogStyle style, vcl::TColor colour) override;
  void StartProgress(int maximum) override;
  std::wstring StatusText() override { return controls_.Status->Caption(); }
  void SetStatusText(const std::wstring& text) override { controls_.Status->SetCaption(text); }
  void SetEndText(const std::wstring& text) override { controls_.EndText->SetCaption(text); }
  void ShowEndPage() override { window_.ShowEndPage(); }
  std::unique_ptr<ICompileMonitor> CreateCompileMonitor() override;

private:
  TControls controls_;
  TWindow window_;
};
