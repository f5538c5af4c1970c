// The fuzzer's host and monitor: lines holding U+007F refused, U+0018 cancelling, and every call a
// compiler line has no business making recorded.

#include "FuzzInstallHost.h"

void TFuzzInstallHost::LogLine(const std::wstring& text) {
  Lines.push_back({text});
  if (text.find(L'\x7F') != std::wstring::npos) {
    Lines.back().Refused = true;
    throw ELogLineRefused(L"Le journal est plein.");
  }
}

void TFuzzInstallHost::FormatLastLogLine(TLogStyle, vcl::TColor) {
  if (Lines.empty() || Lines.back().Refused) ++StrayFormats;
  else ++Lines.back().Formats;
}

std::vector<int> TFuzzInstallHost::PackageGroupStates() {
  UnexpectedCalls.push_back("PackageGroupStates");
  return {};
}

const TDelphiCompiler* TFuzzInstallHost::SelectedCompiler() {
  UnexpectedCalls.push_back("SelectedCompiler");
  return nullptr;
}

std::wstring TFuzzInstallHost::LibraryDir() {
  UnexpectedCalls.push_back("LibraryDir");
  return {};
}

std::wstring TFuzzInstallHost::Caption() {
  UnexpectedCalls.push_back("Caption");
  return {};
}

std::unique_ptr<ICompileMonitor> TFuzzInstallHost::CreateCompileMonitor() {
  UnexpectedCalls.push_back("CreateCompileMonitor");
  return std::make_unique<TRecordingMonitor>();
}

TCompileLineKind TRecordingMonitor::ClassifyLine(const std::wstring& line) {
  ++Classified;
  LastKind = inner_.ClassifyLine(line);
  if (line.find(L'\x18') != std::wstring::npos) inner_.Progress().Abort();
  return LastKind;
}

void TRecordingMonitor::EnterLinking(const std::wstring& fileName) {
  Linked.push_back(fileName);
  inner_.EnterLinking(fileName);
}
