#pragma once
// The process page without a window, for the installer's front ends that show nothing: log lines
// and boxes go to the caller's functions, and what only a window shows (progress, status, looks,
// the end page) is dropped. The compile progress is followed without a dialog.

#include "InstallHost.h"

#include <functional>
#include <string>
#include <vector>

class TWindowlessHost : public IInstallHost {
public:
  using TTextSink = std::function<void(const std::wstring&)>;

  TWindowlessHost(const TDelphiCompiler& compiler, std::wstring libraryDir, std::vector<int> groups,
                  TTextSink logLine, TTextSink errorBox);

  void ProcessMessages() override;
  void ShowErrorBox(const std::wstring& text) override { errorBox_(text); }
  void LogLine(const std::wstring& text) override { logLine_(text); }
  void StepProgress() override {}
  std::vector<int> PackageGroupStates() override { return groups_; }
  const TDelphiCompiler* SelectedCompiler() override { return &compiler_; }
  std::wstring LibraryDir() override { return libraryDir_; }
  std::wstring Caption() override { return L"Korrin Installer"; }
  void FormatLastLogLine(TLogStyle, vcl::TColor) override {}
  void StartProgress(int) override {}
  std::wstring StatusText() override { return status_; }
  void SetStatusText(const std::wstring& text) override { status_ = text; }
  void SetEndText(const std::wstring& text) override { EndText = text; }
  void ShowEndPage() override {}
  std::unique_ptr<ICompileMonitor> CreateCompileMonitor() override;

  // The end page's text when the procedure set one: the build failed.
  std::wstring EndText;

private:
  TDelphiCompiler compiler_;
  std::wstring libraryDir_;
  std::vector<int> groups_;
  TTextSink logLine_;
  TTextSink errorBox_;
  std::wstring status_;
};
