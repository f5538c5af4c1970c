// The readers of the compiler's output: its splitting into lines, the classification of each line
// with the counters it moves, and the process log's rules for each line.

#include "CompileProgress.h"
#include "CompilerOutputCorpus.h"
#include "FuzzInstallHost.h"
#include "FuzzText.h"
#include "PackageInstaller.h"
#include "Readers.h"
#include "TextFiles.h"
#include "vcl/SysUtils.h"

#include <string_view>

namespace {

using namespace std::string_literals;

std::string LineName(std::size_t index) { return "line " + std::to_string(index + 1); }

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// No line holds a break, and the lines with the breaks between and after them are the input:
// CR LF is one break, and a break at the very end adds no empty line.
TCheckResult CheckLines(const std::string& input) {
  const std::vector<std::string> lines = SplitLines(input);
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_of("\r\n") != std::string::npos)
      return Fail("no line holds CR or LF", LineName(i) + " is " + Printable(line));
    if (input.compare(at, line.size(), line) != 0)
      return Fail("the lines are the input", LineName(i) + " is " + Printable(line) + ", the input has " +
                                                 Printable(std::string_view(input).substr(at, line.size())));
    at += line.size();
    if (at == input.size()) {
      if (i + 1 != lines.size()) return Fail("no line after the input's end", LineName(i + 1) + " follows");
      break;
    }
    if (!IsBreak(input[at]))
      return Fail("a break ends every line but the last", LineName(i) + " is followed by " +
                                                              Printable(std::string_view(input).substr(at, 8)));
    at += input.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  if (at != input.size())
    return Fail("the lines are the input", "the input goes on after the last line: " +
                                               Printable(std::string_view(input).substr(at)));
  return std::nullopt;
}

// The compiler's output as the install reads it: split into lines, each from the ANSI code page.
std::vector<std::wstring> OutputLines(const std::string& input) {
  std::vector<std::wstring> lines;
  for (const std::string& line : SplitLines(input)) lines.push_back(vcl::AnsiToWide(line));
  return lines;
}

bool StopsTheBuild(TCompileLineKind kind) { return kind == clkError || kind == clkFatal; }

TCheckResult CheckClassification(const std::string& input) {
  TWindowlessCompileMonitor monitor;
  TCompileProgress& progress = monitor.Progress();
  progress.BeginProject(L"Korrin Installer", true);
  // The progress test on a progress of its own decides alone whether a line is a progress line:
  // what it answers does not hang on what it saw before.
  TWindowlessCompileMonitor other;
  bool stopped = false;
  const std::vector<std::wstring> lines = OutputLines(input);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    // Made only for a failure: the time limit is the reader's, not the check's.
    const auto where = [&] { return LineName(i) + " " + Printable(line); };
    const std::uint32_t hints = progress.HintCount(), warnings = progress.WarningCount(),
                        errors = progress.ErrorCount();
    const TCompileLineKind kind = progress.ClassifyLine(line);
    if (kind > clkFatal) return Fail("one kind per line", where() + " has kind " + std::to_string(kind));
    if (other.Progress().TryProgressLine(line) != (kind == clkProgress))
      return Fail("a line is a progress line exactly when the progress test says so",
                  where() + " has kind " + std::to_string(kind));
    if (line.empty() && kind != clkOther) return Fail("an empty line is of no kind", where());
    const std::uint32_t wantHints = hints + (kind == clkHint ? 1 : 0);
    const std::uint32_t wantWarnings = warnings + (kind == clkWarning ? 1 : 0);
    const std::uint32_t wantErrors = errors + (StopsTheBuild(kind) ? 1 : 0);
    if (progress.HintCount() != wantHints || progress.WarningCount() != wantWarnings ||
        progress.ErrorCount() != wantErrors)
      return Fail("the counters move by what the kind says",
                  where() + " of kind " + std::to_string(kind) + ": hints " + std::to_string(hints) + " -> " +
                      std::to_string(progress.HintCount()) + ", warnings " + std::to_string(warnings) + " -> " +
                      std::to_string(progress.WarningCount()) + ", errors " + std::to_string(errors) + " -> " +
                      std::to_string(progress.ErrorCount()));
    stopped = stopped || StopsTheBuild(kind);
    if (progress.Aborted() != stopped)
      return Fail("aborted exactly when an error or fatal line was seen",
                  where() + (stopped ? ": not aborted" : ": aborted without one"));
  }
  const std::uint32_t hints = progress.HintCount(), warnings = progress.WarningCount(), errors = progress.ErrorCount();
  const std::wstring status = progress.EndProject(L"");
  const std::wstring expected = stopped        ? kAbortedText
                                : errors > 0   ? kThereAreErrorsText
                                : warnings > 0 ? kThereAreWarningsText
                                : hints > 0    ? kThereAreHintsText
                                               : kCompiledText;
  if (status != expected)
    return Fail("the end status is the fixed text of the counters", "status " + Printable(status) + ", expected " +
                                                                        Printable(expected));
  if (progress.HintCount() != hints || progress.WarningCount() != warnings || progress.ErrorCount() != errors)
    return Fail("the end leaves the counters as they are");
  return std::nullopt;
}

TCheckResult CheckCompilerLog(const std::string& input) {
  TFuzzInstallHost host;
  TRecordingMonitor monitor;
  TPackageInstaller installer(host);
  monitor.BeginProject(L"Korrin Installer", true);
  const std::vector<std::wstring> lines = OutputLines(input);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& raw = lines[i];
    const auto where = [&] { return LineName(i) + " " + Printable(raw); };
    const std::size_t linesBefore = host.Lines.size();
    const int lastFormatsBefore = host.Lines.empty() ? 0 : host.Lines.back().Formats;
    const int strayBefore = host.StrayFormats;
    const int classifiedBefore = monitor.Classified;
    const std::size_t linkedBefore = monitor.Linked.size();

    installer.LogCompilerLine(raw, monitor);

    const TCompileLineKind kind = monitor.LastKind;
    const std::size_t asked = host.Lines.size() - linesBefore;
    if (monitor.Classified != classifiedBefore + 1)
      return Fail("each line is classified once", where() + " classified " +
                                                      std::to_string(monitor.Classified - classifiedBefore) + " times");
    if (asked > 1) return Fail("at most one log line per compiler line", where() + " gave " + std::to_string(asked));
    if (kind == clkProgress && asked != 0) return Fail("a progress line is never logged", where());
    if (monitor.Aborted() && !StopsTheBuild(kind) && asked != 0)
      return Fail("after the run stopped only error and fatal lines are logged",
                  where() + " of kind " + std::to_string(kind) + " was logged");
    if (monitor.Aborted() && installer.FailureReason() != kFailureReasonText)
      return Fail("a stopped run has its failure reason", where());
    const std::wstring text = !raw.empty() && raw[0] == L'\x01' ? raw.substr(1) : raw;
    if (asked == 1 && host.Lines.back().Text != text)
      return Fail("a logged line is the raw line less a leading code 1",
                  where() + " was logged as " + Printable(host.Lines.back().Text));
    if (host.StrayFormats != strayBefore) return Fail("only an appended line is formatted", where());
    if (asked == 0 && !host.Lines.empty() && host.Lines.back().Formats != lastFormatsBefore)
      return Fail("only an appended line is formatted", where() + " formatted the line before it");
    if (asked == 1 && host.Lines.back().Formats > 1)
      return Fail("at most one format per appended line",
                  where() + " was formatted " + std::to_string(host.Lines.back().Formats) + " times");
    for (std::size_t k = linkedBefore; k < monitor.Linked.size(); ++k) {
      if (text.find(L"Turbo Incremental Link") == std::wstring::npos)
        return Fail("the linker starts only on its own line", where());
      if (host.Status.find(monitor.Linked[k]) == std::wstring::npos)
        return Fail("the linker is told what the status names", where() + " linked " + Printable(monitor.Linked[k]));
    }
    if (!host.UnexpectedCalls.empty())
      return Fail("a compiler line only logs", where() + " called " + host.UnexpectedCalls.front());
  }
  return std::nullopt;
}

}  // namespace

TFuzzReader LinesReader() {
  TFuzzReader reader;
  reader.Name = "lines";
  reader.Summary = "compiler output split into lines (SplitLines)";
  reader.Corpus = CompilerOutputCorpus();
  reader.Tokens = {"\r", "\n", "\r\n", "\r\r\n", "\n\n"};
  reader.Check = CheckLines;
  return reader;
}

TFuzzReader ClassifyReader() {
  TFuzzReader reader;
  reader.Name = "classify";
  reader.Summary = "each output line classified and counted (TCompileProgress)";
  reader.Corpus = CompilerOutputCorpus();
  reader.Tokens = {"hint: ", "warning: ", "HINWEIS: ", "avertissement: ", "schwerwiegend: ", "fatale: ", "(1)",
                   "($1F)", "(0x7FFFFFFF)", "(-0)", "(x)", "(\0)"s, ".pas", ".dpk", "\xC9RREUR: ", "\xC8"};
  reader.Check = CheckClassification;
  return reader;
}

TFuzzReader CompilerLogReader() {
  TFuzzReader reader;
  reader.Name = "compiler-log";
  reader.Summary = "the process log's rules for each output line (TPackageInstaller::LogCompilerLine)";
  reader.Corpus = CompilerOutputCorpus();
  reader.Tokens = {"\x01", "\t", "\tLoaded ", "[", ".bpl is up to date.", "Turbo Incremental Link 5.69",
                   "MAKE version", "CodeGear ", "\x7F", "\x18", "(", ")"};
  reader.Check = CheckCompilerLog;
  return reader;
}
