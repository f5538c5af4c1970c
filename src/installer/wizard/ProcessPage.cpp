// The process page: what the procedures reach of the log, the progress bar and the boxes, over-long
// log lines cut, and the compile dialog over the main window.

#include "ProcessPage.h"

#include "CompileUnit.h"

using namespace vcl;

std::wstring LogLineShown(const std::wstring& text) {
  if (text.size() <= kMaxShownLogLine) return text;
  return text.substr(0, kMaxShownLogLine) + L" [... " + std::to_wstring(text.size() - kMaxShownLogLine) +
         L" more characters]";
}

void TProcessPage::ProcessMessages() {
  if (Application != nullptr) Application->ProcessMessagesRepaintingEvery(kRepaintInterval);
}

TMessageWait TProcessPage::MessageWait() {
  if (Application == nullptr) return {};
  const TApplication::TIdleWait wait = Application->IdleWaitRepaintingEvery(kRepaintInterval);
  return {wait.WakeMask, wait.TimeoutMs};
}

void TProcessPage::ShowErrorBox(const std::wstring& text) {
  if (Application != nullptr) Application->MessageBox(text, Application->Title, MB_OK | MB_ICONERROR);
}

void TProcessPage::LogLine(const std::wstring& text) {
  try {
    controls_.Log->AppendLine(LogLineShown(text));
  } catch (const ERichEditOutOfResources& error) {
    throw ELogLineRefused(error.Message());
  }
}

void TProcessPage::StartProgress(int maximum) {
  controls_.Progress->SetMax(maximum);
  controls_.Progress->SetPosition(0);
}

void TProcessPage::StepProgress() { controls_.Progress->SetPosition(controls_.Progress->Position() + 1); }

void TProcessPage::FormatLastLogLine(TLogStyle style, TColor colour) {
  TFontStyles styles = 0;
  if (style & logBold) styles |= fsBold;
  if (style & logItalic) styles |= fsItalic;
  controls_.Log->FormatLastLine(styles, colour);
}

std::unique_ptr<ICompileMonitor> TProcessPage::CreateCompileMonitor() {
  return CreateCompileDialog(controls_.MainForm);
}
