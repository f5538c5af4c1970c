// How the install logs the compiler's output: which lines reach the process log, in which look,
// and when the linker is reported to the compile phase.

#include "InstallRecorder.h"
#include "PackageInstaller.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using vcl::clGray;
using vcl::clGreen;
using vcl::clMaroon;
using vcl::clNone;
using vcl::clRed;
using vcl::clTeal;

class CompilerLog : public testing::Test {
protected:
  CompilerLog() {
    monitor = host.CreateCompileMonitor();
    monitor->BeginProject(L"Korrin Installer", false);
    host.SetStatusText(L"Compiling");
  }
  void Log(const std::wstring& line) { installer.LogCompilerLine(line, *monitor); }

  test::TInstallRecorder host;
  TPackageInstaller installer{host};
  std::unique_ptr<ICompileMonitor> monitor;
};

TEST_F(CompilerLog, EachLineTakesTheLookOfTheFirstRuleThatFitsIt) {
  struct TCase {
    const wchar_t* Raw;
    const wchar_t* Logged;  // none: not logged
    TLogStyle Style;
    vcl::TColor Colour;     // clNone: left as the log's
    int Formats;
  };
  const TCase cases[] = {
      {L"\x01" L"Borland Delphi Version 15.0", L"Borland Delphi Version 15.0", logBold, clGray, 1},
      {L"\tC:\\Lib\\Source\\KorForms.pas", L"\tC:\\Lib\\Source\\KorForms.pas", logRegular, clGray, 1},
      {L"\tLoaded C:\\D7\\Lib\\rtl.dcp", L"\tLoaded C:\\D7\\Lib\\rtl.dcp", logRegular, clNone, 0},
      {L"\tloaded x.dcp", L"\tloaded x.dcp", logRegular, clGray, 1},  // the exception is exact in case
      {L"[Warning] KorForms.pas(12): text", L"[Warning] KorForms.pas(12): text", logBold, clNone, 1},
      {L"[Hint] a Hint: b", L"[Hint] a Hint: b", logBold, clNone, 1},  // the bracket wins over the kind
      {L"KorButtonsD7R.bpl is up to date.", L"KorButtonsD7R.bpl is up to date.", logRegular, clTeal, 1},
      {L"KorForms.pas(12) Hint: Value assigned to 'X' never used",
       L"KorForms.pas(12) Hint: Value assigned to 'X' never used", logRegular, clGreen, 1},
      {L"KorForms.pas(12) Warnung: Vergleich ergibt immer True", L"KorForms.pas(12) Warnung: Vergleich ergibt immer True",
       logRegular, clMaroon, 1},
      {L"Borland Delphi Version 15.0", L"Borland Delphi Version 15.0", logItalic, clGray, 1},
      {L"  \tcopyright (c) 1983,2002 Borland Software Corporation",
       L"  \tcopyright (c) 1983,2002 Borland Software Corporation", logItalic, clGray, 1},
      {L"CodeGear Delphi for Win32 compiler", L"CodeGear Delphi for Win32 compiler", logItalic, clGray, 1},
      {L"MAKE Version 5.2", L"MAKE Version 5.2", logItalic, clGray, 1},
      {L"Turbo Incremental Link 6.80", L"Turbo Incremental Link 6.80", logItalic, clGray, 1},
      {L"Borlandish", L"Borlandish", logRegular, clNone, 0},
      {L"12 lines, 0.05 seconds, 9420 bytes code, 1213 bytes data.",
       L"12 lines, 0.05 seconds, 9420 bytes code, 1213 bytes data.", logRegular, clNone, 0},
      {L"C:\\Lib\\Source\\KorForms.pas(120)", nullptr, logRegular, clNone, 0},  // progress
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Raw));
    const size_t before = host.Log.size();
    Log(c.Raw);
    if (c.Logged == nullptr) {
      EXPECT_EQ(host.Log.size(), before);
      continue;
    }
    ASSERT_EQ(host.Log.size(), before + 1);
    EXPECT_EQ(host.Log.back().Text, c.Logged);
    EXPECT_EQ(host.Log.back().Style, c.Style);
    EXPECT_EQ(host.Log.back().Colour, c.Colour);
    EXPECT_EQ(host.Log.back().Formats, c.Formats);
  }
  EXPECT_EQ(installer.FailureReason(), L"");
}

TEST_F(CompilerLog, EmptyLinesAreDroppedAtTheStartAndCollapsedInARun) {
  for (const wchar_t* line : {L"", L"", L"first", L"", L"", L"second", L"", L"C:\\a.pas(1)", L""}) Log(line);
  EXPECT_EQ(host.LogTexts(), (std::vector<std::wstring>{L"first", L"", L"second", L""}));
  EXPECT_EQ(installer.LastLogLine(), L"");
}

// The lines that stop the build are shown, in red; nothing else of the run is, once it stopped.
TEST_F(CompilerLog, AfterAnErrorOnlyTheFailingLinesAreLogged) {
  Log(L"KorForms.pas(12) Warning: w");
  Log(L"KorForms.pas(120) Erreur: Identificateur non d\u00e9clar\u00e9 : 'X'");
  Log(L"KorForms.pas(121) Hint: h");
  Log(L"more output");
  Log(L"KorForms.pas(300) Fatal: Could not compile used unit 'KorForms.pas'");
  ASSERT_EQ(host.Log.size(), 3u);
  EXPECT_EQ(host.Log[1].Text, L"KorForms.pas(120) Erreur: Identificateur non d\u00e9clar\u00e9 : 'X'");
  EXPECT_EQ(host.Log[1].Style, logRegular);
  EXPECT_EQ(host.Log[1].Colour, clRed);
  EXPECT_EQ(host.Log[2].Style, logBold);
  EXPECT_EQ(host.Log[2].Colour, clRed);
  EXPECT_EQ(installer.FailureReason(), kFailureReasonText);
  EXPECT_TRUE(monitor->Aborted());
}

TEST_F(CompilerLog, AfterACancelTheRunsLinesAreNotLoggedButItsErrorsAre) {
  Log(L"before the click");
  host.Cancel();
  Log(L"after the click");
  Log(L"a.pas(1) Hint: h");
  Log(L"a.pas(2) Error: e");
  EXPECT_EQ(host.LogTexts(), (std::vector<std::wstring>{L"before the click", L"a.pas(2) Error: e"}));
  EXPECT_EQ(installer.FailureReason(), kFailureReasonText);
}

TEST_F(CompilerLog, TheLinkerLineReportsWhatTheStatusLabelNames) {
  struct TCase {
    const wchar_t* Status;
    const wchar_t* Linked;
  };
  const TCase cases[] = {
      {L"Compiling", L"Compiling"},
      {L"Compiling: KorButtonsD7R.dpk (3 of 37)", L"KorButtonsD7R.dpk"},
      {L"  Linking :  a:b  ", L"a:b"},
  };
  for (const TCase& c : cases) {
    host.SetStatusText(c.Status);
    host.Events.clear();
    Log(L"Turbo Incremental Link 6.80");
    EXPECT_EQ(host.Events, std::vector<std::wstring>{std::wstring(L"linking ") + c.Linked});
  }
  // Not for lines decided by an earlier rule.
  host.Events.clear();
  Log(L"[Turbo Incremental Link 6.80]");
  Log(L"\tTurbo Incremental Link 6.80");
  EXPECT_TRUE(host.Events.empty());
}

TEST_F(CompilerLog, ALineTheLogRefusesIsLostAndNothingElseIsFormatted) {
  Log(L"kept");
  host.RefusedLines = {L"Borland Delphi Version 15.0"};
  Log(L"Borland Delphi Version 15.0");
  EXPECT_EQ(host.LogTexts(), std::vector<std::wstring>{L"kept"});
  EXPECT_EQ(host.Log[0].Formats, 0);
}

}  // namespace
