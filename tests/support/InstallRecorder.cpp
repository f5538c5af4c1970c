// The install recorder: every call of the procedures kept in order, with the real compile
// classification behind a monitor that shows nothing.

#include "InstallRecorder.h"

#include <windows.h>

namespace test {

// The compile phase: the real classification, with nothing to show, and its steps recorded.
class TInstallRecorder::TMonitor : public ICompileMonitor {
public:
  explicit TMonitor(TInstallRecorder& host) : host_(host), monitor_([&host] { host.ProcessMessages(); }) {}
  ~TMonitor() override {
    host_.Events.push_back(L"destroyed");
    host_.monitor_ = nullptr;
  }

  void BeginProject(const std::wstring& projectName, bool resetCounters) override {
    host_.Events.push_back(L"begin " + projectName + (resetCounters ? L" (reset)" : L""));
    monitor_.BeginProject(projectName, resetCounters);
  }
  TCompileLineKind ClassifyLine(const std::wstring& line) override { return monitor_.ClassifyLine(line); }
  void EnterLinking(const std::wstring& fileName) override {
    host_.Events.push_back(L"linking " + fileName);
    monitor_.EnterLinking(fileName);
  }
  bool Aborted() const override { return monitor_.Aborted(); }
  void EndProject(const std::wstring& failureReason) override {
    monitor_.EndProject(failureReason);
    host_.Events.push_back(L"end " + failureReason + L"|" + monitor_.Status);
    host_.Hints = monitor_.Progress().HintCount();
    host_.Warnings = monitor_.Progress().WarningCount();
    host_.Errors = monitor_.Progress().ErrorCount();
  }
  void Abort() { monitor_.Progress().Abort(); }

private:
  TInstallRecorder& host_;
  TWindowlessCompileMonitor monitor_;
};

TInstallRecorder::TInstallRecorder() : Groups(18, kCheckedGroupState) {}

void TInstallRecorder::ProcessMessages() {
  ++Pumps;
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (OnPump) OnPump();
}

void TInstallRecorder::ShowErrorBox(const std::wstring& text) {
  ErrorBoxes.push_back(text);
  Events.push_back(L"box " + text);
}

void TInstallRecorder::LogLine(const std::wstring& text) {
  for (const std::wstring& refused : RefusedLines)
    if (text == refused) throw ELogLineRefused(L"Ressources insuffisantes");
  Log.push_back(TLoggedLine{text});
}

void TInstallRecorder::StepProgress() {
  ++Position;
  Events.push_back(L"step " + std::to_wstring(Position));
}

void TInstallRecorder::FormatLastLogLine(TLogStyle style, vcl::TColor colour) {
  if (Log.empty()) return;
  Log.back().Style = style;
  if (colour != vcl::clNone) Log.back().Colour = colour;
  ++Log.back().Formats;
}

void TInstallRecorder::SetStatusText(const std::wstring& text) {
  Status = text;
  Statuses.push_back(text);
  Events.push_back(L"status " + text);
}

void TInstallRecorder::ShowEndPage() {
  EndPageShown = true;
  Events.push_back(L"end page");
}

std::unique_ptr<ICompileMonitor> TInstallRecorder::CreateCompileMonitor() {
  auto monitor = std::make_unique<TMonitor>(*this);
  monitor_ = monitor.get();
  return monitor;
}

std::vector<std::wstring> TInstallRecorder::LogTexts() const {
  std::vector<std::wstring> texts;
  for (const TLoggedLine& line : Log) texts.push_back(line.Text);
  return texts;
}

void TInstallRecorder::Cancel() {
  if (monitor_ != nullptr) monitor_->Abort();
}

}  // namespace test
