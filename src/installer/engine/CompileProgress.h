#pragma once
// Following the package compiler's output: each line is classified (progress, hint, warning,
// error, fatal, other) by keywords in English, German and French, counted, and the current file
// and line numbers are kept. TCompileProgress does this without a window; the compile dialog
// wraps it and shows what it keeps, and a front end without windows uses it as it is.
//
// Error policy: nothing here fails; a display's exceptions pass through.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

enum TCompileLineKind : std::uint8_t { clkOther = 0, clkProgress = 1, clkHint = 2, clkWarning = 3, clkError = 4, clkFatal = 5 };

// The dialog's own texts.
inline constexpr wchar_t kPreparingText[] = L"Preparing...";
inline constexpr wchar_t kCompilingText[] = L"Compiling";
inline constexpr wchar_t kLinkingText[] = L"Linking";
inline constexpr wchar_t kDoneText[] = L"Done";
inline constexpr wchar_t kAbortedText[] = L"Aborted.";
inline constexpr wchar_t kThereAreErrorsText[] = L"There are errors.";
inline constexpr wchar_t kThereAreWarningsText[] = L"There are warnings.";
inline constexpr wchar_t kThereAreHintsText[] = L"There are hints.";
inline constexpr wchar_t kCompiledText[] = L"compiled.";

// What the install procedure asks of whatever follows its compile phase: the compile dialog in
// the wizard, a log without a window elsewhere.
class ICompileMonitor {
public:
  virtual ~ICompileMonitor() = default;
  // Once, before the first compile.
  virtual void BeginProject(const std::wstring& projectName, bool resetCounters) = 0;
  // Every output line of every compile, in order.
  virtual TCompileLineKind ClassifyLine(const std::wstring& line) = 0;
  // The linker has started.
  virtual void EnterLinking(const std::wstring& fileName) = 0;
  // An error or fatal line was seen, or the user asked to cancel: the install stops after the
  // current project.
  virtual bool Aborted() const = 0;
  // Once, after the last compile or after a stop; an empty reason means none. A failed or
  // cancelled run may wait here until the user has seen the outcome.
  virtual void EndProject(const std::wstring& failureReason) = 0;
};

// Where the hint and warning lines may also go; nothing in the installer sets one.
class ICompileMessages {
public:
  // {C932390B-8DB6-4CAE-89D0-7BAB8A2E640B}
  static constexpr wchar_t kInterfaceId[] = L"{C932390B-8DB6-4CAE-89D0-7BAB8A2E640B}";
  virtual ~ICompileMessages() = default;
  // A run begins with its counters reset.
  virtual void Clear() = 0;
  virtual void AddHint(const std::wstring& line) = 0;
  virtual void AddWarning(const std::wstring& line) = 0;
  // Not called by the compile progress; for a sink that also collects errors and other lines.
  virtual void AddError(const std::wstring& line) = 0;
  virtual void AddFatal(const std::wstring& line) = 0;
  virtual void AddOther(const std::wstring& line) = 0;
};

// What shows the compile progress: told after each change, in the order the dialog shows them.
class ICompileDisplay {
public:
  virtual ~ICompileDisplay() = default;
  // BeginProject: the project's name.
  virtual void ShowProject(const std::wstring& name) = 0;
  // The status row: its caption ("Compiling:"), its text (a file name) and whether both are bold.
  virtual void ShowStatus(const std::wstring& caption, const std::wstring& text, bool bold) = 0;
  // One of the counters or line numbers changed; read them from the progress.
  virtual void ShowCounters() = 0;
  // EndProject: the failure reason, shown when not empty.
  virtual void ShowFailureReason(const std::wstring& reason) = 0;
  // In front of the other windows of the application, without taking the focus.
  virtual void RaiseToTop() = 0;
  // Lets the application handle its pending messages.
  virtual void ProcessMessages() = 0;
};

class TCompileProgress {
public:
  explicit TCompileProgress(ICompileDisplay& display) : display_(display) {}

  // Starts a run: nothing aborted; the counters back to zero when asked; status "Preparing...".
  void BeginProject(const std::wstring& projectName, bool resetCounters);
  TCompileLineKind ClassifyLine(const std::wstring& line);
  // A progress line (file name, "(", line number, ")"): enters that file at that line.
  bool TryProgressLine(const std::wstring& line);
  void EnterFile(const std::wstring& fileName);
  void EnterLinking(const std::wstring& fileName);
  void SetCurrentLine(std::uint32_t line);
  // Ends the run: the final status, which EndProject also returns.
  std::wstring EndProject(const std::wstring& failureReason);
  // A cancel asked by the user: the install stops after the current project.
  void Abort() { aborted_ = true; }

  bool Aborted() const { return aborted_; }
  std::uint32_t HintCount() const { return hintCount_; }
  std::uint32_t WarningCount() const { return warningCount_; }
  std::uint32_t ErrorCount() const { return errorCount_; }
  std::uint32_t CurrentLine() const { return currentLine_; }
  std::uint32_t TotalLines() const { return totalLines_; }
  // What the dialog shows as "Total lines": the finished files' lines and the current line.
  std::uint32_t ShownTotalLines() const { return totalLines_ + currentLine_; }
  const std::wstring& CurrentFile() const { return currentFile_; }

  ICompileMessages* MessageSink = nullptr;
  bool ClearSinkOnBegin = false;

private:
  void CountHint();
  void CountWarning();
  void CountError();

  ICompileDisplay& display_;
  bool aborted_ = false;
  std::uint32_t hintCount_ = 0;
  std::uint32_t warningCount_ = 0;
  std::uint32_t errorCount_ = 0;
  std::uint32_t currentLine_ = 0;
  std::uint32_t totalLines_ = 0;
  std::wstring currentFile_;
};

// Whether the lower-cased line holds one of the keywords anywhere.
bool ContainsAnyKeyword(const std::wstring& line, std::initializer_list<std::wstring_view> keywords);

// The integer of a text as the platform's standard conversion reads it: leading blanks, a sign,
// decimal or hexadecimal ("$1F", "0x1F", "x1F"); false unless the whole text is the number.
bool TryStrToInt(std::wstring_view text, std::int32_t& value);

// The compile phase without a window: the classification and the counters of TCompileProgress,
// shown nowhere; `pump` lets the application handle its messages where the dialog would.
class TWindowlessCompileMonitor : public ICompileMonitor, private ICompileDisplay {
public:
  explicit TWindowlessCompileMonitor(std::function<void()> pump = {}) : pump_(std::move(pump)), progress_(*this) {}

  void BeginProject(const std::wstring& projectName, bool resetCounters) override {
    progress_.BeginProject(projectName, resetCounters);
  }
  TCompileLineKind ClassifyLine(const std::wstring& line) override { return progress_.ClassifyLine(line); }
  void EnterLinking(const std::wstring& fileName) override { progress_.EnterLinking(fileName); }
  bool Aborted() const override { return progress_.Aborted(); }
  void EndProject(const std::wstring& failureReason) override { Status = progress_.EndProject(failureReason); }

  TCompileProgress& Progress() { return progress_; }
  // The final status of the run, once it has ended ("compiled.", "Aborted." ...).
  std::wstring Status;

private:
  void ShowProject(const std::wstring&) override {}
  void ShowStatus(const std::wstring&, const std::wstring&, bool) override {}
  void ShowCounters() override {}
  void ShowFailureReason(const std::wstring&) override {}
  void RaiseToTop() override {}
  void ProcessMessages() override {
    if (pump_) pump_();
  }

  std::function<void()> pump_;
  TCompileProgress progress_;
};
