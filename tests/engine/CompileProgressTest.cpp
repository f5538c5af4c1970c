// Following the compiler's output without a window: which line is what, the counters and line
// totals, and the status a run ends with.

#include "CompileProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what a display would show.
class TRecordingDisplay : public ICompileDisplay {
public:
  void ShowProject(const std::wstring& name) override { Project = name; }
  void ShowStatus(const std::wstring& caption, const std::wstring& text, bool bold) override {
    Statuses.push_back(caption + L"|" + text + (bold ? L"|bold" : L""));
  }
  void ShowCounters() override { ++CounterShows; }
  void ShowFailureReason(const std::wstring& reason) override { Reason = reason; }
  void RaiseToTop() override { ++Raises; }
  void ProcessMessages() override { ++Pumps; }

  std::wstring Project;
  std::vector<std::wstring> Statuses;
  std::wstring Reason = L"(not shown)";
  int CounterShows = 0;
  int Raises = 0;
  int Pumps = 0;
};

class CompileProgress : public testing::Test {
protected:
  CompileProgress() { progress.BeginProject(L"Korrin Installer", false); }
  TRecordingDisplay display;
  TCompileProgress progress{display};
};

TEST_F(CompileProgress, ClassifiesEachLineByItsFirstMatchingRule) {
  struct TCase {
    const wchar_t* Line;
    TCompileLineKind Kind;
  };
  const TCase cases[] = {
      {L"", clkOther},
      {L"C:\\Lib\\Source\\KorForms.pas(120)", clkProgress},
      {L"KorForms.pas(12) Hint: Value assigned to 'X' never used", clkHint},
      {L"KorForms.pas(12) Hinweis: Auf 'X' zugewiesener Wert wird nie benutzt", clkHint},
      {L"KorForms.pas(12) Suggestion: La valeur affect\u00e9e \u00e0 'X' n'est jamais utilis\u00e9e", clkHint},
      {L"KorForms.pas(12) Warning: Comparison always evaluates to True", clkWarning},
      {L"KorForms.pas(12) Warnung: Vergleich ergibt immer True", clkWarning},
      {L"KorForms.pas(12) AVERTISSEMENT: La comparaison est toujours vraie", clkWarning},
      {L"KorForms.pas(120) Error: Undeclared identifier: 'X'", clkError},
      {L"KorForms.pas(120) Fehler: Undefinierter Bezeichner: 'X'", clkError},
      {L"KorForms.pas(120) Erreur: Identificateur non d\u00e9clar\u00e9 : 'X'", clkError},
      {L"Fatal: File not found: 'X.dcu'", clkFatal},
      {L"KorForms.pas(3) Schwerwiegend: Datei nicht gefunden: 'X.dcu'", clkFatal},
      {L"KorForms.pas(3) Fatale: Fichier non trouv\u00e9 : 'X.dcu'", clkFatal},
      // Keywords anywhere, in any case, but only with their colon and blank.
      {L"see the HINT: below", clkHint},
      {L"Error:no blank", clkOther},
      {L"[Warning] KorForms.pas(12): text", clkOther},
      {L"KorForms.pas(1) Hint: error: both", clkHint},
      {L"KorForms.pas(1) Warning: fatal: both", clkWarning},
      {L"Fatal: error: both, the error test first", clkError},
      {L"Borland Delphi Version 15.0", clkOther},
  };
  for (const TCase& c : cases) {
    TRecordingDisplay fresh;
    TCompileProgress one(fresh);
    EXPECT_EQ(one.ClassifyLine(c.Line), c.Kind) << testing::PrintToString(std::wstring(c.Line));
  }
}

TEST_F(CompileProgress, ProgressLinesNeedFileBracketsAndACompleteNumber) {
  struct TCase {
    const wchar_t* Line;
    bool Progress;
    std::uint32_t Number;
  };
  const TCase cases[] = {
      {L"KorForms.pas(120)", true, 120},
      {L"KorForms.pas($1F)", true, 31},
      {L"KorForms.pas(0x10)", true, 16},
      {L"KorForms.pas(X10)", true, 16},
      {L"KorForms.pas(  +12)", true, 12},
      {L"KorForms.pas(-3)", true, 0xFFFFFFFDu},      // shown as the unsigned counter holds it
      {L"KorForms.pas($FFFFFFFF)", true, 0xFFFFFFFFu},
      {L"a.b(x)(7)", true, 7},                       // the last brackets count
      {L"C:\\Lib\\KorForms.pas (12)", false, 0},     // blank before the bracket
      {L"KorForms.pas\t(12)", false, 0},
      {L"KorForms.pas(abc)", false, 0},
      {L"KorForms.pas()", false, 0},
      {L"KorForms.pas(12 )", false, 0},
      {L"KorForms.pas(2147483648)", false, 0},      // beyond the integer range
      {L"KorForms.pas($100000000)", false, 0},
      {L"KorForms.pas(0x)", false, 0},
      {L"Unit(12)", false, 0},                       // no dot
      {L"(12).pas", false, 0},                       // nothing before the bracket
      {L"KorForms.pas)12(", false, 0},
      {L"KorForms.pas(12", false, 0},
      {L"KorForms.pas(12): x", false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Line)));
    TRecordingDisplay fresh;
    TCompileProgress one(fresh);
    EXPECT_EQ(one.TryProgressLine(c.Line), c.Progress);
    EXPECT_EQ(one.CurrentLine(), c.Number);
    EXPECT_EQ(one.CurrentFile(), c.Progress ? std::wstring(c.Line).substr(0, std::wstring(c.Line).rfind(L'(')) : L"");
  }
}

TEST_F(CompileProgress, TotalsAddEachFinishedFilesLastLineAndTheLinkingStep) {
  display.Statuses.clear();
  EXPECT_EQ(progress.ClassifyLine(L"C:\\Lib\\Source\\KorForms.pas(120)"), clkProgress);
  EXPECT_EQ(display.Statuses.back(), L"Compiling:|KorForms.pas");
  progress.ClassifyLine(L"C:\\Lib\\Source\\KorForms.pas(300)");
  EXPECT_EQ(progress.CurrentLine(), 300u);
  EXPECT_EQ(progress.TotalLines(), 0u);
  EXPECT_EQ(progress.ShownTotalLines(), 300u);
  EXPECT_EQ(display.Statuses.size(), 1u) << "the same file again only moves the line";

  progress.ClassifyLine(L"C:\\Lib\\Source\\KorApp.pas(10)");
  EXPECT_EQ(progress.TotalLines(), 300u);
  EXPECT_EQ(progress.ShownTotalLines(), 310u);
  // The file name compares exactly: another spelling is another file.
  progress.ClassifyLine(L"C:\\Lib\\Source\\korapp.pas(5)");
  EXPECT_EQ(progress.TotalLines(), 310u);

  progress.EnterLinking(L"C:\\Out\\KorAppD7R.bpl");
  EXPECT_EQ(display.Statuses.back(), L"Linking:|KorAppD7R.bpl");
  EXPECT_EQ(progress.TotalLines(), 315u);
  EXPECT_EQ(progress.CurrentLine(), 0u);
  EXPECT_EQ(progress.CurrentFile(), L"C:\\Lib\\Source\\korapp.pas");

  progress.ClassifyLine(L"C:\\Lib\\Source\\KorCore.pas(7)");
  EXPECT_EQ(progress.EndProject(L""), kCompiledText);
  EXPECT_EQ(progress.TotalLines(), 322u);
  EXPECT_EQ(progress.CurrentLine(), 0u);
  EXPECT_EQ(progress.CurrentFile(), L"");
  EXPECT_EQ(display.Statuses.back(), L"Done:|compiled.|bold");
  EXPECT_EQ(display.Reason, L"");
}

TEST_F(CompileProgress, EndStatusNamesTheWorstOutcome) {
  struct TCase {
    const char* Name;
    std::vector<const wchar_t*> Lines;
    bool Cancel;
    const wchar_t* Status;
    std::uint32_t Hints, Warnings, Errors;
  };
  const TCase cases[] = {
      {"nothing", {}, false, kCompiledText, 0, 0, 0},
      {"hints", {L"a.pas(1) Hint: h"}, false, kThereAreHintsText, 1, 0, 0},
      {"warnings", {L"a.pas(1) Hint: h", L"a.pas(2) Warning: w", L"a.pas(3) Warning: w"}, false,
       kThereAreWarningsText, 1, 2, 0},
      {"errors", {L"a.pas(1) Warning: w", L"a.pas(2) Error: e", L"Fatal: f"}, false, kAbortedText, 0, 1, 2},
      {"cancel", {L"a.pas(1) Hint: h"}, true, kAbortedText, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingDisplay fresh;
    TCompileProgress one(fresh);
    one.BeginProject(L"P", false);
    for (const wchar_t* line : c.Lines) one.ClassifyLine(line);
    if (c.Cancel) one.Abort();
    EXPECT_EQ(one.Aborted(), c.Cancel || c.Errors > 0);
    EXPECT_EQ(one.EndProject(c.Cancel ? L"" : L"Erreur"), c.Status);
    EXPECT_EQ(one.HintCount(), c.Hints);
    EXPECT_EQ(one.WarningCount(), c.Warnings);
    EXPECT_EQ(one.ErrorCount(), c.Errors);
    EXPECT_EQ(fresh.Statuses.back(), std::wstring(L"Done:|") + c.Status + L"|bold");
  }

  // Errors of an earlier run that are not reset, without an abort in this one.
  progress.ClassifyLine(L"a.pas(2) Error: e");
  progress.BeginProject(L"P", false);
  EXPECT_FALSE(progress.Aborted());
  EXPECT_EQ(progress.EndProject(L""), kThereAreErrorsText);
  progress.BeginProject(L"P", true);
  EXPECT_EQ(progress.ErrorCount(), 0u);
  EXPECT_EQ(progress.EndProject(L""), kCompiledText);
}

TEST_F(CompileProgress, BeginShowsTheProjectAndPreparingAndEveryChangeIsPumped) {
  EXPECT_EQ(display.Project, L"Korrin Installer");
  EXPECT_EQ(display.Statuses.back(), L"Preparing...|");
  const int pumps = display.Pumps;
  progress.ClassifyLine(L"KorForms.pas(1)");  // a new file and its line
  progress.ClassifyLine(L"KorForms.pas(2)");  // a new line
  progress.ClassifyLine(L"x.pas(3) Hint: h");  // not a progress line: a hint
  EXPECT_EQ(display.Pumps - pumps, 5);  // line 0 of the file, the file, line 1, line 2, the hint
}

// A sink hears of hints and warnings, and of the reset when asked to be cleared.
TEST_F(CompileProgress, MessageSinkGetsHintsWarningsAndTheReset) {
  class TSink : public ICompileMessages {
  public:
    void Clear() override { Calls.push_back(L"clear"); }
    void AddHint(const std::wstring& line) override { Calls.push_back(L"hint " + line); }
    void AddWarning(const std::wstring& line) override { Calls.push_back(L"warning " + line); }
    void AddError(const std::wstring& line) override { Calls.push_back(L"error " + line); }
    void AddFatal(const std::wstring& line) override { Calls.push_back(L"fatal " + line); }
    void AddOther(const std::wstring& line) override { Calls.push_back(L"other " + line); }
    std::vector<std::wstring> Calls;
  } sink;
  progress.MessageSink = &sink;
  progress.BeginProject(L"P", true);
  progress.ClassifyLine(L"a Hint: h");
  progress.ClassifyLine(L"a Warning: w");
  progress.ClassifyLine(L"a Error: e");
  progress.ClearSinkOnBegin = true;
  progress.BeginProject(L"P", true);
  EXPECT_EQ(sink.Calls, (std::vector<std::wstring>{L"hint a Hint: h", L"warning a Warning: w", L"clear"}));
}

}  // namespace
