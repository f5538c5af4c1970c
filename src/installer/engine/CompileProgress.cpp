// Following the compiler's output: lines classified by keywords in lower case, progress lines read
// as a file and a line number, and the counters shown as they change.

#include "CompileProgress.h"

#include "vcl/SysUtils.h"

#include <windows.h>

namespace {

// The ANSI code page's lower case, as the compiler's 8-bit output is read.
std::wstring Lowered(const std::wstring& line) {
  std::wstring lowered = line;
  if (!lowered.empty()) ::CharLowerBuffW(lowered.data(), static_cast<DWORD>(lowered.size()));
  return lowered;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

}  // namespace

bool ContainsAnyKeyword(const std::wstring& line, std::initializer_list<std::wstring_view> keywords) {
  const std::wstring lowered = Lowered(line);
  for (std::wstring_view keyword : keywords)
    if (lowered.find(keyword) != std::wstring::npos) return true;
  return false;
}

bool TryStrToInt(std::wstring_view text, std::int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  bool hex = false;
  if (i < text.size() && (text[i] == L'$' || text[i] == L'x' || text[i] == L'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return false;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= L'0' && text[i] <= L'9' ? text[i] - L'0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Hexadecimal takes all 32 bits (FFFFFFFF reads as -1); decimal stays within the signed range.
    if (magnitude > (hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull))) return false;
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
  return true;
}

void TCompileProgress::BeginProject(const std::wstring& projectName, bool resetCounters) {
  aborted_ = false;
  display_.ShowProject(projectName);
  if (resetCounters) {
    if (MessageSink != nullptr && ClearSinkOnBegin) MessageSink->Clear();
    hintCount_ = 0;
    errorCount_ = 0;
    warningCount_ = 0;
    totalLines_ = 0;
  }
  currentLine_ = 0;
  currentFile_.clear();
  display_.ShowCounters();
  display_.ShowStatus(kPreparingText, L"", false);
}

TCompileLineKind TCompileProgress::ClassifyLine(const std::wstring& line) {
  if (line.empty()) return clkOther;
  if (TryProgressLine(line)) return clkProgress;
  if (ContainsAnyKeyword(line, {L"hint: ", L"hinweis: ", L"suggestion: "})) {
    CountHint();
    if (MessageSink != nullptr) MessageSink->AddHint(line);
    return clkHint;
  }
  if (ContainsAnyKeyword(line, {L"warning: ", L"warnung: ", L"avertissement: "})) {
    CountWarning();
    if (MessageSink != nullptr) MessageSink->AddWarning(line);
    return clkWarning;
  }
  if (ContainsAnyKeyword(line, {L"error: ", L"fehler: ", L"erreur: "})) {
    CountError();
    aborted_ = true;
    return clkError;
  }
  if (ContainsAnyKeyword(line, {L"fatal: ", L"schwerwiegend: ", L"fatale: "})) {
    CountError();
    aborted_ = true;
    return clkFatal;
  }
  return clkOther;
}

bool TCompileProgress::TryProgressLine(const std::wstring& line) {
  const size_t open = line.rfind(L'(');
  if (open == std::wstring::npos) return false;
  if (line.find(L": ") != std::wstring::npos) return false;
  if (line.find(L'.') == std::wstring::npos) return false;
  const size_t close = line.rfind(L')');
  if (close == std::wstring::npos || close < open) return false;
  const std::wstring file = line.substr(0, open);
  if (file.empty() || file.back() <= L' ') return false;
  std::int32_t number = 0;
  if (!TryStrToInt(std::wstring_view(line).substr(open + 1, close - open - 1), number)) return false;
  EnterFile(file);
  SetCurrentLine(static_cast<std::uint32_t>(number));
  return true;
}

void TCompileProgress::EnterFile(const std::wstring& fileName) {
  if (fileName == currentFile_) return;
  currentFile_ = fileName;
  totalLines_ += currentLine_;
  SetCurrentLine(0);
  display_.ShowStatus(std::wstring(kCompilingText) + L":", vcl::ExtractFileName(fileName), false);
  display_.RaiseToTop();
  display_.ProcessMessages();
}

void TCompileProgress::EnterLinking(const std::wstring& fileName) {
  totalLines_ += currentLine_;
  SetCurrentLine(0);
  display_.ShowStatus(std::wstring(kLinkingText) + L":", vcl::ExtractFileName(fileName), false);
  display_.RaiseToTop();
  display_.ProcessMessages();
}

void TCompileProgress::SetCurrentLine(std::uint32_t line) {
  currentLine_ = line;
  display_.ShowCounters();
  display_.RaiseToTop();
  display_.ProcessMessages();
}

void TCompileProgress::CountHint() {
  ++hintCount_;
  display_.ShowCounters();
  display_.ProcessMessages();
}

void TCompileProgress::CountWarning() {
  ++warningCount_;
  display_.ShowCounters();
  display_.ProcessMessages();
}

void TCompileProgress::CountError() {
  ++errorCount_;
  display_.ShowCounters();
  display_.ProcessMessages();
}

std::wstring TCompileProgress::EndProject(const std::wstring& failureReason) {
  currentFile_.clear();
  totalLines_ += currentLine_;
  SetCurrentLine(0);
  display_.ShowFailureReason(failureReason);
  std::wstring status;
  if (aborted_) status = kAbortedText;
  else if (errorCount_ > 0) status = kThereAreErrorsText;
  else if (warningCount_ > 0) status = kThereAreWarningsText;
  else if (hintCount_ > 0) status = kThereAreHintsText;
  else status = kCompiledText;
  display_.ShowStatus(std::wstring(kDoneText) + L":", status, true);
  return status;
}
