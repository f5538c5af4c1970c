// The rich edit log: lines appended at the end, each formatted on its own characters alone, read
// back character by character from the real control; a thousand lines at a pace a user accepts.

#include "GuiSupport.h"
#include "vcl/ComCtrls.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace vcl;

namespace {

class RichEdit : public testing::Test {
protected:
  void SetUp() override {
    log = new TRichEdit(&host.Form());
    log->SetParent(&host.Form());
    log->SetBounds(10, 10, 400, 200);
    log->Font().SetColor(clBlack);
    test::PumpMessages();
  }

  // Every character of line `line` is drawn with `expected`.
  void ExpectLineDrawnAs(int line, TTextAttributes expected) {
    const std::wstring text = log->Lines()[line];
    for (int column = 0; column < static_cast<int>(text.size()); ++column) {
      const TTextAttributes actual = log->CharAttributes(line, column);
      EXPECT_EQ(test::ColorText(actual.Color), test::ColorText(expected.Color)) << "line " << line << ", column " << column;
      EXPECT_EQ(actual.Style, expected.Style) << "line " << line << ", column " << column;
    }
  }

  std::vector<std::wstring> AllLines() {
    std::vector<std::wstring> lines;
    for (int i = 0; i < log->Lines().Count(); ++i) lines.push_back(log->Lines()[i]);
    return lines;
  }

  // Where the control draws character `position` of its text, from its client area's corner.
  POINTL PlaceOf(int position) {
    POINTL point{};
    ::SendMessageW(log->Handle(), EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    return point;
  }
  // The text position of a line's first character: the lines before it, each with its break.
  int StartOf(int line) {
    int position = 0;
    for (int i = 0; i < line; ++i) position += static_cast<int>(log->Lines()[i].size()) + 1;
    return position;
  }
  // Whether the first character of the last line lies inside the control's client area.
  bool LastLineInView() {
    const POINTL point = PlaceOf(StartOf(log->Lines().Count() - 1));
    RECT client{};
    ::GetClientRect(log->Handle(), &client);
    return point.y >= 0 && point.y < client.bottom;
  }

  test::THostForm host;
  TRichEdit* log = nullptr;
};

TEST_F(RichEdit, FormatsEachLineOnItsOwnCharactersOnly) {
  log->AppendLine(L"Compiling KorCore.dpk");
  log->FormatLastLine(fsBold, clRed);
  log->AppendLine(L"Warning: unit is deprecated");
  log->FormatLastLine(fsItalic, clNone);
  log->AppendLine(L"Success");
  log->FormatLastLine(fsBold | fsItalic, clBlue);
  log->AppendLine(L"plain");  // not formatted: it must not take the line before's format

  EXPECT_EQ(AllLines(), (std::vector<std::wstring>{L"Compiling KorCore.dpk", L"Warning: unit is deprecated",
                                                   L"Success", L"plain"}));
  ExpectLineDrawnAs(0, {clRed, fsBold});
  ExpectLineDrawnAs(1, {clBlack, fsItalic});
  ExpectLineDrawnAs(2, {clBlue, static_cast<TFontStyles>(fsBold | fsItalic)});
  ExpectLineDrawnAs(3, {clBlack, 0});

  // The control itself holds exactly that text, one break between lines and none before the first.
  GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
  EXPECT_EQ(::SendMessageW(log->Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0), 21 + 1 + 27 + 1 + 7 + 1 + 5);
  // The break before the italic line is not part of it.
  CHARRANGE lineBreak{21, 22};
  ::SendMessageW(log->Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&lineBreak));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  ::SendMessageW(log->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_FALSE(format.dwEffects & CFE_ITALIC);
}

TEST_F(RichEdit, ALineBreakInsideTheTextStartsAnotherLine) {
  log->AppendLine(L"one\r\ntwo\nthree\rfour");
  log->FormatLastLine(fsBold, clGreen);
  log->AppendLine(L"");
  log->AppendLine(L"after an empty line");
  EXPECT_EQ(AllLines(), (std::vector<std::wstring>{L"one", L"two", L"three", L"four", L"", L"after an empty line"}));
  ExpectLineDrawnAs(0, {clGreen, fsBold});
  ExpectLineDrawnAs(3, {clGreen, fsBold});
  ExpectLineDrawnAs(5, {clBlack, 0});
}

TEST_F(RichEdit, IsReadOnlyForTheUserAndLetsTabAndEnterGoToTheForm) {
  log->AppendLine(L"kept");
  EXPECT_TRUE(::GetWindowLongPtrW(log->Handle(), GWL_STYLE) & ES_READONLY);
  ::SendMessageW(log->Handle(), WM_CHAR, L'x', 1);
  EXPECT_EQ(AllLines(), std::vector<std::wstring>{L"kept"});
  const LRESULT wanted = ::SendMessageW(log->Handle(), WM_GETDLGCODE, VK_TAB, 0);
  EXPECT_FALSE(wanted & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE));
}

TEST_F(RichEdit, ClearEmptiesTheLogAndTheNextLineIsTheFirstAgain) {
  for (int i = 0; i < 50; ++i) {
    log->AppendLine(L"line " + std::to_wstring(i));
    log->FormatLastLine(fsBold, clMaroon);
  }
  log->Clear();
  EXPECT_EQ(log->Lines().Count(), 0);
  EXPECT_EQ(::GetWindowTextLengthW(log->Handle()), 0);
  log->AppendLine(L"fresh");
  EXPECT_EQ(AllLines(), std::vector<std::wstring>{L"fresh"});
  ExpectLineDrawnAs(0, {clBlack, 0});
  EXPECT_TRUE(::GetWindowLongPtrW(log->Handle(), GWL_STYLE) & ES_READONLY);
}

// A control out of memory takes none of the text it is given, or only its beginning: the test
// stands in front of the control's procedure and hands it nothing, or the first three characters.
TEST_F(RichEdit, ALineTheControlRefusesRaisesAndLeavesTheLogWhole) {
  log->AppendLine(L"before");
  const auto control = log->WindowProc;
  size_t taken = 0;
  log->WindowProc = [&](TMessage& message) {
    std::wstring part;
    if (message.Msg == EM_REPLACESEL && message.LParam != 0) {
      part.assign(reinterpret_cast<const wchar_t*>(message.LParam));
      part.resize(std::min(part.size(), taken));
      message.LParam = reinterpret_cast<LPARAM>(part.c_str());
    }
    control(message);
  };
  for (const size_t characters : {size_t{0}, size_t{3}}) {
    taken = characters;
    EXPECT_THROW(log->AppendLine(L"refused"), ERichEditOutOfResources) << characters;
    EXPECT_EQ(AllLines(), std::vector<std::wstring>{L"before"}) << characters;
    EXPECT_EQ(::GetWindowTextLengthW(log->Handle()), 6) << characters;
    // A caller that goes on without the line formats nothing (not the line before).
    log->FormatLastLine(fsBold, clRed);
    ExpectLineDrawnAs(0, {clBlack, 0});
  }
  log->WindowProc = control;
  log->AppendLine(L"after");
  EXPECT_EQ(AllLines(), (std::vector<std::wstring>{L"before", L"after"}));
}

TEST_F(RichEdit, ALongLineWrapsAndEveryLineKeepsItsBeginningInView) {
  // The process log's size and font, and what a failed compile leaves in it: a banner, an error
  // with its full path, and short lines after it.
  log->SetBounds(8, 104, 457, 249);
  log->Font().SetName(L"Arial");
  log->Font().SetHeight(-12);
  const std::wstring longLine =
      L"C:\\Users\\Someone\\Documents\\Libraries\\KorrinVCL\\Source\\" + std::wstring(220, L'x') +
      L".pas(12) Error: Undeclared identifier";
  ASSERT_GE(longLine.size(), 300u);
  const std::vector<std::wstring> lines = {L"Borland Delphi Version 15.0", longLine, L"ons.pas(12)", L"Wide", L"W", L"Done"};
  for (const std::wstring& line : lines) log->AppendLine(line);
  test::PumpMessages();

  RECT client{};
  ::GetClientRect(log->Handle(), &client);
  const auto inside = [&](POINTL point) {
    return point.x >= 0 && point.x < client.right && point.y >= 0 && point.y < client.bottom;
  };
  for (int line = 0; line < static_cast<int>(lines.size()); ++line)
    EXPECT_TRUE(inside(PlaceOf(StartOf(line)))) << "the beginning of line " << line << " is out of view";
  // The long line goes on on further rows instead of past the right edge.
  for (int column = 0; column < static_cast<int>(longLine.size()); ++column) {
    const POINTL point = PlaceOf(StartOf(1) + column);
    ASSERT_TRUE(inside(point)) << "column " << column << " at " << point.x << ", " << point.y;
  }
  EXPECT_EQ(::GetWindowLongW(log->Handle(), GWL_STYLE) & WS_HSCROLL, 0);

  // What the user sees: ink at the left margin on the row of every line.
  auto picture = test::PaintToBitmap(*log);
  const int rowHeight = PlaceOf(StartOf(2)).y - PlaceOf(StartOf(1)).y;
  ASSERT_GT(rowHeight, 12) << "the long line takes a single row";
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const int top = PlaceOf(StartOf(line)).y;
    const auto ink = test::BoundsOfPoints(Rect(0, top, 14, std::min<int>(top + 14, client.bottom)), [&](int x, int y) {
      return (test::PixelOf(*picture, x, y) & 0xFF) < 0x80;
    });
    EXPECT_TRUE(ink.has_value()) << "no text at the left margin of line " << line;
  }
}

TEST_F(RichEdit, AThousandFormattedLinesGoInQuicklyAndTheNewestIsInView) {
  constexpr int kLines = 1000;
  constexpr TColor kColors[] = {clBlack, clRed, clGreen, clBlue, clNone};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) {
    log->AppendLine(L"[Pascal Error] Unit" + std::to_wstring(i) + L".pas(" + std::to_wstring(i) +
                    L"): undeclared identifier 'Something'");
    log->FormatLastLine(i % 3 == 0 ? fsBold : 0, kColors[i % 5]);
  }
  const auto appended = std::chrono::steady_clock::now();
  test::PumpMessages();  // the one drawing of the whole burst
  const auto drawn = std::chrono::steady_clock::now();

  const double appendMs = std::chrono::duration<double, std::milli>(appended - start).count();
  const double drawMs = std::chrono::duration<double, std::milli>(drawn - appended).count();
  std::printf("[ figures  ] %d appended and formatted lines, visible control: %.1f ms (%.3f ms a line), "
              "then drawn in %.1f ms\n",
              kLines, appendMs, appendMs / kLines, drawMs);
  EXPECT_LT(appendMs + drawMs, 5000.0);

  EXPECT_EQ(log->Lines().Count(), kLines);
  EXPECT_EQ(log->Lines()[kLines - 1], L"[Pascal Error] Unit999.pas(999): undeclared identifier 'Something'");
  ExpectLineDrawnAs(kLines - 1, {clBlack, fsBold});
  ExpectLineDrawnAs(kLines - 2, {clBlue, 0});
  ExpectLineDrawnAs(kLines - 4, {clRed, fsBold});
  EXPECT_TRUE(LastLineInView());
  EXPECT_GT(::SendMessageW(log->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  const auto clearStart = std::chrono::steady_clock::now();
  log->Clear();
  const double clearMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clearStart).count();
  std::printf("[ figures  ] cleared in %.1f ms\n", clearMs);
  EXPECT_EQ(log->Lines().Count(), 0);
}

// How often the log is let draw again (WM_SETREDRAW TRUE reaching it) while the hook is set.
int redrawsAllowed = 0;
HWND watchedLog = nullptr;
LRESULT CALLBACK CountRedrawsAllowed(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == watchedLog && sent->message == WM_SETREDRAW && sent->wParam) ++redrawsAllowed;
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// While the install lets messages through after every few bytes, lines come faster than the
// windows repaint: the log draws them together at each repaint, not once per line, and still at
// least every 100 ms while they come; the last one is in view once the burst ends.
TEST_F(RichEdit, LinesBetweenRepaintsAreDrawnTogetherAtEachRepaint) {
  constexpr auto kInterval = std::chrono::milliseconds(40);
  constexpr auto kBurst = std::chrono::milliseconds(600);
  watchedLog = log->Handle();
  redrawsAllowed = 0;
  const HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, CountRedrawsAllowed, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);

  int lines = 0;
  std::vector<int> redrawsAtRepaint;  // the count at each 100 ms mark
  const auto start = std::chrono::steady_clock::now();
  auto nextMark = start + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() - start < kBurst) {
    log->AppendLine(L"Unit" + std::to_wstring(lines) + L".pas(" + std::to_wstring(lines) + L")");
    log->FormatLastLine(0, lines % 2 ? clBlue : clBlack);
    ++lines;
    Application->ProcessMessagesRepaintingEvery(kInterval);
    if (std::chrono::steady_clock::now() >= nextMark) {
      redrawsAtRepaint.push_back(redrawsAllowed);
      nextMark += std::chrono::milliseconds(100);
    }
  }
  const int duringBurst = redrawsAllowed;
  test::PumpMessages();
  ::UnhookWindowsHookEx(hook);

  std::printf("[ figures  ] %d lines in %lld ms between repaints every %lld ms: the log drawn again %d times\n",
              lines, static_cast<long long>(kBurst.count()), static_cast<long long>(kInterval.count()), duringBurst);
  // Once per repaint at most, and some more lines than that, or the test shows nothing.
  const int repaints = static_cast<int>(kBurst / kInterval) + 2;
  ASSERT_GT(lines, repaints + 5);
  EXPECT_LE(duringBurst, repaints) << "the log ended its batch for nearly every line";
  for (size_t i = 1; i < redrawsAtRepaint.size(); ++i)
    EXPECT_GT(redrawsAtRepaint[i], redrawsAtRepaint[i - 1]) << "the log was not drawn between the marks at "
                                                             << i * 100 << " and " << (i + 1) * 100 << " ms";
  EXPECT_EQ(log->Lines().Count(), lines);
  ExpectLineDrawnAs(lines - 1, {(lines - 1) % 2 ? clBlue : clBlack, 0});
  EXPECT_TRUE(LastLineInView());
}

TEST_F(RichEdit, LeavesNoGdiObjectsBehind) {
  const auto fill = [&] {
    auto* other = new TRichEdit(&host.Form());
    other->SetParent(&host.Form());
    other->SetBounds(10, 220, 400, 100);
    for (int i = 0; i < 100; ++i) {
      other->AppendLine(L"line " + std::to_wstring(i));
      other->FormatLastLine(i % 2 ? fsBold : fsItalic, i % 2 ? clRed : clBlue);
    }
    test::PumpMessages();
    other->Clear();
    TComponent::Free(other);
    test::PumpMessages();
  };
  // A leak of one object per rich edit would leave ten; of one per formatted line, a thousand.
  EXPECT_LE(test::GdiObjectsLeftAfter(fill, 10), 4);
}

}  // namespace
