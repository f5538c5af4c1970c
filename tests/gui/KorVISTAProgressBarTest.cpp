// The glass progress bar: colour blending, the glass and marquee images, the whole control as it
// paints, its setters and its marquee timer.

#include "GuiSupport.h"
#include "KorVISTAProgressBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kParentColor = 0x00405060;

TColor Grey(int level) { return MakeRGB(level, level, level); }
bool IsGrey(TColor c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); }
// Every pixel of a lime bar or block has more green than red; the frame and the track are grey.
bool IsLimeTinted(TColor c) { return GreenOf(c) > RedOf(c) && RedOf(c) == BlueOf(c); }

bool RepaintRequested(TWinControl& control) { return ::GetUpdateRect(control.Handle(), nullptr, FALSE) != 0; }
void MarkPainted(TWinControl& control) { ::ValidateRect(control.Handle(), nullptr); }

using test::DifferenceBox;

// A 150 x 17 bar on a panel of a colour of its own.
class ProgressBar : public testing::Test {
protected:
  ProgressBar() {
    parent = new TPanel(&host.Form());
    parent->SetParent(&host.Form());
    parent->SetBevelOuter(bvNone);
    parent->SetColor(kParentColor);
    parent->SetBounds(0, 0, 500, 100);
    bar = new TKorVISTAProgressBar(&host.Form());
    bar->SetParent(parent);
    bar->SetBounds(10, 10, 150, 17);
  }

  std::unique_ptr<TBitmap> Paint() { return test::PaintToBitmap(*bar); }

  test::THostForm host;
  TPanel* parent;
  TKorVISTAProgressBar* bar;
};

TEST(BlendColor, MixesTowardsTheFirstColourRoundingDown) {
  struct Case {
    TColor a, b;
    int p;
    TColor expected;
  };
  const Case cases[] = {
      {clWhite, clSilver, 50, 0x00DFDFDF},  // the frame's corner colour
      {clRed, clBlue, 0, clBlue},
      {clBlack, clWhite, 50, 0x007F7F7F},   // -127.5 rounds down, not towards zero
      {clWhite, clBlack, 50, 0x007F7F7F},
      {clBlack, clWhite, 99, 0x00020202},   // t = 253
      // The fill colours of a lime bar.
      {clLime, clWhite, 5, 0x00F2FFF2},
      {clLime, clWhite, 50, 0x007FFF7F},
      {clLime, clBlack, 60, 0x00009900},
      {clLime, clBlack, 80, 0x0000CC00},
      {clLime, clBlack, 50, 0x00007F00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorText(BlendColor(c.a, c.b, c.p)), ColorText(c.expected)) << ColorText(c.a) << " " << c.p;
  // System colours are resolved first.
  EXPECT_EQ(ColorText(BlendColor(clWhite, clBtnFace, 0)), ColorText(::GetSysColor(COLOR_BTNFACE)));
}

TEST(DrawGlassBar, TooSmallARectangleDrawsNothing) {
  for (const TRect& rect : {Rect(0, 0, 1, 10), Rect(0, 0, 10, 2)}) {
    TBitmap image(12, 12, pf24bit);
    DrawGlassBar(image.Canvas(), rect, clLime, false);
    EXPECT_EQ(PixelOf(image, 0, 0), clWhite);
  }
}

TEST_F(ProgressBar, ANewBarStartsWithItsDefaults) {
  auto* fresh = new TKorVISTAProgressBar(&host.Form());  // none of the fixture's settings
  EXPECT_EQ(fresh->Width(), 150);
  EXPECT_EQ(fresh->Height(), 17);
  EXPECT_EQ(ColorText(fresh->Color()), ColorText(clLime));
  EXPECT_NE(fresh->ControlStyle & csOpaque, 0u);
  EXPECT_TRUE(fresh->DoubleBuffered);
  EXPECT_FALSE(fresh->AltMode());
  EXPECT_EQ(fresh->Max(), 100);
  EXPECT_EQ(fresh->Min(), 0);
  EXPECT_EQ(fresh->ProgressStyle(), psProgressBar);
  EXPECT_EQ(fresh->MarqueeStep(), 0);
  EXPECT_EQ(fresh->MarqueeSize(), 40);
  EXPECT_EQ(fresh->MarqueeFade(), 30);
  EXPECT_EQ(fresh->MarqueeSpeed(), 25);
  EXPECT_FALSE(fresh->Percentage());
  EXPECT_EQ(fresh->Position(), 0);
  EXPECT_EQ(fresh->PosTextPrefix(), L"");
  EXPECT_EQ(fresh->PosTextSuffix(), L"");
  EXPECT_FALSE(fresh->ShowPosText());
  EXPECT_FALSE(fresh->MarqueeTimer().Enabled());
  EXPECT_EQ(fresh->MarqueeTimer().Interval(), 25u);
}

TEST_F(ProgressBar, EmptyBarShowsTheFrameAndTheGreyTrack) {
  auto image = Paint();
  // Columns 0 and 30 of the 15-row track, drawn from (1, 1).
  const int column0[] = {246, 242, 236, 231, 226, 221, 183, 186, 189, 192, 195, 198, 201, 204, 207};
  const int column30[] = {253, 249, 244, 240, 235, 231, 217, 218, 220, 222, 224, 225, 227, 229, 220};
  for (int row = 0; row < 15; ++row) {
    EXPECT_EQ(ColorText(PixelOf(*image, 1, row + 1)), ColorText(Grey(column0[row]))) << row;
    EXPECT_EQ(ColorText(PixelOf(*image, 31, row + 1)), ColorText(Grey(column30[row]))) << row;
    // The track is mirrored: its last column is its first.
    EXPECT_EQ(PixelOf(*image, 148, row + 1), PixelOf(*image, 1, row + 1)) << row;
  }
  // Frame: a silver top edge, $A0A0A0 elsewhere, the corners in the parent's colour.
  EXPECT_EQ(PixelOf(*image, 1, 0), clSilver);
  EXPECT_EQ(PixelOf(*image, 148, 0), clSilver);
  EXPECT_EQ(PixelOf(*image, 0, 1), Grey(0xA0));
  EXPECT_EQ(PixelOf(*image, 149, 15), Grey(0xA0));
  EXPECT_EQ(PixelOf(*image, 75, 16), Grey(0xA0));
  for (const POINT corner : {POINT{0, 0}, POINT{149, 0}, POINT{149, 16}, POINT{0, 16}})
    EXPECT_EQ(ColorText(PixelOf(*image, corner.x, corner.y)), ColorText(kParentColor)) << corner.x << "," << corner.y;
  for (int y = 1; y < 16; ++y)
    for (int x = 1; x < 149; ++x) ASSERT_TRUE(IsGrey(PixelOf(*image, x, y))) << x << "," << y;
}

TEST_F(ProgressBar, FullBarCoversTheInteriorExactly) {
  bar->SetPosition(100);
  auto image = Paint();
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 150; ++x) {
      const bool interior = x >= 1 && x <= 148 && y >= 1 && y <= 15;
      const bool corner = (x == 0 || x == 149) && (y == 0 || y == 16);
      if (corner) continue;
      ASSERT_EQ(IsLimeTinted(PixelOf(*image, x, y)), interior) << x << "," << y;
    }
  }
  // Worked pixels of a lime bar: column 0 mixes row 0's colour with the darker ends, column 30
  // of the upper part moves a quarter of the way to the middle colour, the lower part half-way.
  EXPECT_EQ(ColorText(PixelOf(*image, 1, 1)), "$00D3EFD3");
  EXPECT_EQ(ColorText(PixelOf(*image, 31, 1)), "$00D5FFD5");
  EXPECT_EQ(ColorText(PixelOf(*image, 31, 7)), "$003FD63F");
}

TEST_F(ProgressBar, PartialBarEndsAtTheNearestPixelOfItsFraction) {
  bar->SetPosition(50);  // right edge Nearest(150 * 0.5) = 75: the glass covers x 1..73
  auto image = Paint();
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 73, 8)));
  EXPECT_TRUE(IsGrey(PixelOf(*image, 74, 8)));
  // The fill's right end is shaded like its left end.
  EXPECT_EQ(PixelOf(*image, 73, 8), PixelOf(*image, 1, 8));

  bar->SetAltMode(true);  // no track: white behind the bar
  image = Paint();
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 73, 8)));
  EXPECT_EQ(PixelOf(*image, 74, 8), clWhite);
  EXPECT_EQ(PixelOf(*image, 148, 15), clWhite);
}

TEST_F(ProgressBar, PositionIsClampedOnlyWhenItIsSet) {
  bar->SetPosition(150);
  EXPECT_EQ(bar->Position(), 100);
  bar->SetPosition(-5);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetPosition(80);
  bar->SetMax(40);  // no re-clamp: the bar is drawn beyond full, clipped at the right
  EXPECT_EQ(bar->Position(), 80);
  auto image = Paint();
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 148, 8)));
  bar->SetMax(100);
  bar->SetMin(90);
  EXPECT_EQ(bar->Position(), 80);
  image = Paint();  // a negative fraction draws no bar
  EXPECT_TRUE(IsGrey(PixelOf(*image, 1, 8)));

  // Far beyond full the bar looks as it does just beyond full, and paints without error.
  bar->SetMin(0);
  bar->SetMax(3000000);
  bar->SetPosition(3000000);
  bar->SetMax(3);
  const auto farBeyond = Paint();
  bar->SetMax(2000000);  // one and a half times full: the right end is already out of sight
  const auto justBeyond = Paint();
  for (int x = 0; x < bar->Width(); ++x)
    for (int y = 0; y < bar->Height(); ++y)
      ASSERT_EQ(PixelOf(*farBeyond, x, y), PixelOf(*justBeyond, x, y)) << x << ", " << y;
  EXPECT_TRUE(test::ReportedErrors().empty());

  bar->SetMin(10);
  bar->SetMax(10);  // Max = Min: an empty bar
  image = Paint();
  EXPECT_TRUE(IsGrey(PixelOf(*image, 1, 8)));

  // The whole int range: Position - Min does not fit in an int, the bar is still full.
  bar->SetMax(2000000000);
  bar->SetMin(-2000000000);
  bar->SetPosition(2000000000);
  image = Paint();
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 140, 8)));
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 1, 8)));
}

TEST_F(ProgressBar, SettersRepaintOnlyOnChange) {
  struct Case {
    const char* name;
    std::function<void()> same, changed;
  };
  const Case cases[] = {
      {"Position", [&] { bar->SetPosition(0); }, [&] { bar->SetPosition(5); }},
      {"Max", [&] { bar->SetMax(100); }, [&] { bar->SetMax(50); }},
      {"Min", [&] { bar->SetMin(0); }, [&] { bar->SetMin(-3); }},
      {"ProgressStyle", [&] { bar->SetProgressStyle(psProgressBar); }, [&] { bar->SetProgressStyle(psMarquee); }},
      {"MarqueeSize", [&] { bar->SetMarqueeSize(40); }, [&] { bar->SetMarqueeSize(50); }},
      {"MarqueeFade", [&] { bar->SetMarqueeFade(30); }, [&] { bar->SetMarqueeFade(10); }},
      {"MarqueeSpeed", [&] { bar->SetMarqueeSpeed(25); }, [&] { bar->SetMarqueeSpeed(30); }},
      {"Percentage", [&] { bar->SetPercentage(false); }, [&] { bar->SetPercentage(true); }},
      {"ShowPosText", [&] { bar->SetShowPosText(false); }, [&] { bar->SetShowPosText(true); }},
      {"PosTextPrefix", [&] { bar->SetPosTextPrefix(L""); }, [&] { bar->SetPosTextPrefix(L"("); }},
      {"PosTextSuffix", [&] { bar->SetPosTextSuffix(L""); }, [&] { bar->SetPosTextSuffix(L")"); }},
  };
  for (const Case& c : cases) {
    MarkPainted(*bar);
    c.same();
    EXPECT_FALSE(RepaintRequested(*bar)) << c.name;
    c.changed();
    EXPECT_TRUE(RepaintRequested(*bar)) << c.name;
  }
  // AltMode repaints even when unchanged; so does a font change.
  MarkPainted(*bar);
  bar->SetAltMode(false);
  EXPECT_TRUE(RepaintRequested(*bar));
  MarkPainted(*bar);
  bar->Font().SetHeight(-20);
  EXPECT_TRUE(RepaintRequested(*bar));
}

// The text is compared by where it shows: the box of the pixels it changes against the box of
// the pixels the expected text, drawn at the centre with the bar's font, changes.
TEST_F(ProgressBar, PositionTextIsCentredWithItsPrefixAndSuffix) {
  struct Case {
    int min, max, position;
    bool percentage, show;
    const wchar_t* prefix;
    const wchar_t* suffix;
    const wchar_t* expected;  // none: no text
  };
  const Case cases[] = {
      {0, 3, 1, true, true, L"", L"", L"33%"},
      {0, 3, 1, true, true, L"(", L")", L"(33%)"},
      {0, 3, 2, false, true, L"[", L" pkg", L"[2 pkg"},
      {5, 5, 5, true, true, L"", L"", L"0%"},
      {0, 3, 1, true, false, L"(", L")", nullptr},
  };
  for (const Case& c : cases) {
    bar->SetShowPosText(false);
    bar->SetMin(c.min);
    bar->SetMax(c.max);
    bar->SetPosition(c.position);
    bar->SetPercentage(c.percentage);
    bar->SetPosTextPrefix(c.prefix);
    bar->SetPosTextSuffix(c.suffix);
    auto plain = Paint();
    bar->SetShowPosText(c.show);
    auto withText = Paint();
    const std::optional<TRect> actual = DifferenceBox(*plain, *withText);
    if (c.expected == nullptr) {
      EXPECT_FALSE(actual.has_value());
      continue;
    }
    TBitmap reference;
    reference.Assign(*plain);
    TCanvas& canvas = reference.Canvas();
    canvas.Font().Assign(bar->Font());
    canvas.Brush().SetStyle(bsClear);
    const SIZE extent = canvas.TextExtent(c.expected);
    canvas.TextOut((150 - extent.cx) / 2, (17 - extent.cy) / 2, c.expected);
    const std::optional<TRect> expected = DifferenceBox(*plain, reference);
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(actual.has_value()) << testing::PrintToString(std::wstring(c.expected));
    EXPECT_TRUE(*actual == *expected) << testing::PrintToString(std::wstring(c.expected));
  }
}

TEST(MarqueeWeights, InstallersBarFadesOverFiftyFourColumnsAtEachEnd) {
  const std::vector<int> weights = MarqueeWeights(457, 40, 30);
  ASSERT_EQ(weights.size(), 182u);
  EXPECT_EQ(weights[0], 254);
  EXPECT_EQ(weights[1], 251);
  EXPECT_EQ(weights[53], 97);
  EXPECT_EQ(weights[54], 95);
  EXPECT_EQ(weights[127], 95);
  EXPECT_EQ(weights[128], 97);
  EXPECT_EQ(weights[180], 251);
  EXPECT_EQ(weights[181], 254);
}

TEST(MarqueeWeights, NoFadeAndFadesAboveHalfTheBlock) {
  const std::vector<int> flat = MarqueeWeights(457, 40, 0);
  ASSERT_EQ(flat.size(), 182u);
  for (int weight : flat) EXPECT_EQ(weight, 95);
  // Fade 60: 109 columns each side of a 182-column block; the 36 in the middle are never set.
  const std::vector<int> overlapping = MarqueeWeights(457, 40, 60);
  ASSERT_EQ(overlapping.size(), 182u);
  EXPECT_EQ(overlapping[0], 254);
  EXPECT_GT(overlapping[72], 0);
  for (int i = 73; i <= 108; ++i) EXPECT_EQ(overlapping[i], 0) << i;
  EXPECT_GT(overlapping[109], 0);
  EXPECT_EQ(overlapping[181], 254);
}

TEST(DrawMarqueeBlock, TintsWholeColumnsFromTheRectanglesLeftEdge) {
  // White towards black keeps floor(weight * 255 / 256); black towards white rounds down too.
  TBitmap white(457, 17, pf24bit);
  DrawMarqueeBlock(white, Rect(10, 1, 200, 17), clBlack, 40, 30);
  TBitmap black(457, 17, pf24bit);
  black.Canvas().Brush().SetColor(clBlack);
  black.Canvas().FillRect(Rect(0, 0, 457, 17));
  DrawMarqueeBlock(black, Rect(10, 1, 200, 17), clWhite, 40, 30);
  for (int y : {0, 8, 16}) {
    EXPECT_EQ(PixelOf(white, 9, y), clWhite);
    EXPECT_EQ(PixelOf(white, 10, y), Grey(253));  // weight 254
    EXPECT_EQ(PixelOf(white, 63, y), Grey(96));   // weight 97
    EXPECT_EQ(PixelOf(white, 64, y), Grey(94));   // weight 95
    EXPECT_EQ(PixelOf(white, 191, y), Grey(253));
    EXPECT_EQ(PixelOf(white, 192, y), clWhite);
    EXPECT_EQ(PixelOf(black, 10, y), Grey(1));
    EXPECT_EQ(PixelOf(black, 64, y), Grey(160));
  }
  // Columns left of the image are skipped; a rectangle of one column tints nothing.
  TBitmap clipped(457, 17, pf24bit);
  DrawMarqueeBlock(clipped, Rect(-100, 1, 82, 17), clBlack, 40, 30);
  EXPECT_EQ(PixelOf(clipped, 0, 8), Grey(94));
  EXPECT_EQ(PixelOf(clipped, 81, 8), Grey(253));
  EXPECT_EQ(PixelOf(clipped, 82, 8), clWhite);
  TBitmap narrow(457, 17, pf24bit);
  DrawMarqueeBlock(narrow, Rect(10, 1, 11, 17), clBlack, 40, 30);
  EXPECT_EQ(PixelOf(narrow, 10, 8), clWhite);
}

TEST_F(ProgressBar, MarqueeStepsThroughOneSweepThenStartsAgain) {
  EXPECT_FALSE(bar->MarqueeTimer().Enabled());
  EXPECT_EQ(bar->MarqueeTimer().Interval(), 25u);
  bar->SetProgressStyle(psMarquee);
  for (int tick = 1; tick <= 140; ++tick) {
    MarkPainted(*bar);
    bar->MarqueeTimerTick(nullptr);
    ASSERT_EQ(bar->MarqueeStep(), tick);
    ASSERT_TRUE(RepaintRequested(*bar)) << tick;
  }
  bar->MarqueeTimerTick(nullptr);
  EXPECT_EQ(bar->MarqueeStep(), 1);

  // At step 50 the 60-column block ends at Nearest(150 * 0.5) = 75: columns 15..74, frame included.
  for (int tick = 2; tick <= 50; ++tick) bar->MarqueeTimerTick(nullptr);
  bar->MarqueeTimer().SetEnabled(false);  // hold the block still while painting
  auto image = Paint();
  EXPECT_TRUE(IsGrey(PixelOf(*image, 14, 8)));
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 15, 8)));
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 15, 0)));
  EXPECT_TRUE(IsLimeTinted(PixelOf(*image, 74, 16)));
  EXPECT_TRUE(IsGrey(PixelOf(*image, 75, 8)));
}

TEST_F(ProgressBar, MarqueeTimerRunsOnlyInMarqueeStyleAndNotAtSpeedZero) {
  bar->SetProgressStyle(psMarquee);
  EXPECT_TRUE(bar->MarqueeTimer().Enabled());
  test::PumpFor(300);
  const int step = bar->MarqueeStep();
  EXPECT_GT(step, 0);

  bar->SetProgressStyle(psProgressBar);
  EXPECT_FALSE(bar->MarqueeTimer().Enabled());
  test::PumpFor(100);
  EXPECT_EQ(bar->MarqueeStep(), step);

  bar->SetMarqueeSpeed(0);
  bar->SetProgressStyle(psMarquee);  // resumes from the step it had, but never ticks
  EXPECT_EQ(bar->MarqueeTimer().Interval(), 0u);
  test::PumpFor(150);
  EXPECT_EQ(bar->MarqueeStep(), step);
}

TEST_F(ProgressBar, ManyPaintsLeakNoGdiObjects) {
  bar->SetShowPosText(true);
  bar->SetPosition(40);
  for (TProgressStyle style : {psMarquee, psProgressBar}) {
    bar->SetProgressStyle(style);
    Paint();
  }
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 100; ++i) {
    bar->SetProgressStyle(i % 2 == 0 ? psMarquee : psProgressBar);
    bar->MarqueeTimerTick(nullptr);
    Paint();
  }
  EXPECT_EQ(test::GdiObjectCount(), before);
}

// The frame, the track and the bar are kept between paints: after any change a bar paints as a
// new bar made with the final settings does.
TEST_F(ProgressBar, AfterAChangeABarPaintsAsANewBarWithTheSameSettings) {
  const std::pair<const char*, std::function<void(TKorVISTAProgressBar&)>> changes[] = {
      {"wider", [](TKorVISTAProgressBar& b) { b.SetBounds(10, 10, 300, 17); }},
      {"taller", [](TKorVISTAProgressBar& b) { b.SetBounds(10, 10, 150, 22); }},
      {"colour", [](TKorVISTAProgressBar& b) { b.SetColor(clRed); }},
      {"alt mode", [](TKorVISTAProgressBar& b) { b.SetAltMode(true); }},
      {"full", [](TKorVISTAProgressBar& b) { b.SetPosition(100); }},
      {"short bar", [](TKorVISTAProgressBar& b) { b.SetPosition(20); }},
      {"marquee", [](TKorVISTAProgressBar& b) { b.SetProgressStyle(psMarquee); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    bar->SetBounds(10, 10, 150, 17);
    bar->SetColor(clLime);
    bar->SetAltMode(false);
    bar->SetProgressStyle(psProgressBar);
    bar->SetPosition(60);
    Paint();
    change(*bar);
    auto changed = Paint();

    // Set up before it has a window, so that no paint sees the settings before the change.
    auto* fresh = new TKorVISTAProgressBar(&host.Form());
    fresh->SetBounds(10, 40, 150, 17);
    fresh->SetPosition(60);
    change(*fresh);
    fresh->SetParent(parent);
    auto expected = test::PaintToBitmap(*fresh);
    EXPECT_FALSE(DifferenceBox(*changed, *expected).has_value());
    TComponent::Free(fresh);
  }
}

}  // namespace
