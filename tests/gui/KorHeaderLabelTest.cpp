// The header label: its underline and strike lines in every style and alignment, embossed text
// when disabled, its background, its line options and its mouse notices.

#include "KorHeaderLabel.h"
#include "KorLabelsTestSupport.h"
#include "KorModernGroupBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kBackground = 0x00123456;
constexpr TColor kInstallerBlue = 0x00B4763F;

TKorHeaderLabel* NewLabel(test::THostForm& host, int width, int height, const std::wstring& caption) {
  host->SetColor(kBackground);
  auto* label = new TKorHeaderLabel(&host.Form());
  label->SetParent(&host.Form());
  label->SetBounds(10, 10, width, height);
  label->SetCaption(caption);
  label->Font().SetColor(clBlack);
  return label;
}

bool Near(TColor a, TColor b, int tolerance) {
  return std::abs(RedOf(a) - RedOf(b)) <= tolerance && std::abs(GreenOf(a) - GreenOf(b)) <= tolerance &&
         std::abs(BlueOf(a) - BlueOf(b)) <= tolerance;
}

TEST(KorHeaderLabel, GradientUnderlineOfTheWizardTitles) {
  test::THostForm host;
  TKorHeaderLabel* label = NewLabel(host, 449, 25, L"Bienvenue !");
  label->Font().SetName(L"Segoe UI");
  label->Font().SetHeight(-19);
  label->LineOptions().SetLineStyle(lsGradient);
  label->LineOptions().SetLinePosition(lpUnder);
  label->LineOptions().SetGradientStartColor(kInstallerBlue);
  label->LineOptions().SetGradientEndColor(clWhite);
  auto image = test::PaintToBitmap(*label);

  // Steps per band: red 192/256 = 0.75, green 137/256, blue 75/256; bands 449/256 = 1.75390625
  // pixels long. Band i covers Nearest(i * 1.7539) .. Nearest((i + 1) * 1.7539) - 1 and has the
  // channels start + Nearest((i + 1) * step).
  const struct {
    int column;
    TColor color;
  } kColumns[] = {
      {0, 0x00B47740},    // band 0: 63 + 1, 118 + 1, 180 + 0
      {1, 0x00B47740},    // band 0 is two pixels long
      {2, 0x00B57741},    // band 1: 63 + Nearest(1.5) = 65, 118 + 1, 180 + Nearest(0.586) = 181
      {100, 0x00C5956B},  // band 57 starts at Nearest(99.97) = 100: 63 + 44, 118 + 31, 180 + 17
      {223, 0x00DABA9F},  // band 127: 63 + 96, 118 + Nearest(68.5) = 68, 180 + Nearest(37.5) = 38
      {224, 0x00DABBA0},  // band 128 starts at Nearest(224.5) = 224 (a tie goes to the even side)
      {446, 0x00FFFEFE},  // band 254
      {447, 0x00FFFFFF},  // band 255, the end colour, from Nearest(447.25) = 447
      {448, 0x00FFFFFF},
  };
  for (const auto& expected : kColumns)
    EXPECT_EQ(ColorText(PixelOf(*image, expected.column, 24)), ColorText(expected.color)) << "column " << expected.column;
  EXPECT_EQ(PixelOf(*image, 200, 23), kBackground);  // one row only, the label transparent
}

TEST(KorHeaderLabel, PlainAndEtchedUnderlinesRunAlongTheBottomRow) {
  test::THostForm host;
  for (TLineStyle style : {lsStandard, lsBeveled}) {
    TKorHeaderLabel* label = NewLabel(host, 120, 20, L"");
    label->LineOptions().SetLinePosition(lpUnder);
    label->LineOptions().SetLineStyle(style);
    label->LineOptions().SetGradientStartColor(clRed);
    auto image = test::PaintToBitmap(*label);
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(PixelOf(*image, x, 19), clRed) << "style " << int(style) << ", column " << x;
      ASSERT_EQ(PixelOf(*image, x, 18), kBackground) << "style " << int(style) << ", column " << x;
    }
  }
}

// One part of a strike line, from `left` to `right` (exclusive). A gradient part has `leftColor`
// at its left end, exactly unless a tolerance is given, and comes close to `rightColor` at its
// right end.
struct TSegment {
  int left;
  int right;
  TColor leftColor = clNone;
  TColor rightColor = clNone;
  int leftTolerance = 0;
};

TEST(KorHeaderLabel, StrikeLinesInEveryStyleAndAlignment) {
  // A label 200 x 17 (the line on row 8), BorderSpace 2, TextLineSpace 8: the plain line keeps
  // its own gap of 5 to the text.
  constexpr int kWidth = 200;
  constexpr int kRow = 8;
  constexpr TColor kFirstBandTowardsWhite = 0x00B47740;  // $00B4763F one step towards white
  constexpr TColor kFirstBandTowardsBlue = 0x00FFFEFE;   // white one step towards $00B4763F
  const TColor shadow = ColorToRGB(clBtnShadow);
  const TColor highlight = ColorToRGB(clBtnHighlight);
  const struct {
    const char* name;
    TLineStyle style;
    TAlignment alignment;
    const wchar_t* caption;
    std::function<std::vector<TSegment>(int textWidth)> segments;
  } kCases[] = {
      {"plain, left", lsStandard, taLeftJustify, L"Options", [](int tw) {
         return std::vector<TSegment>{{tw + 5, 198}};
       }},
      {"plain, right", lsStandard, taRightJustify, L"Options", [](int tw) {
         return std::vector<TSegment>{{2, kWidth - tw - 5}};
       }},
      {"plain, centred", lsStandard, taCenter, L"Options", [](int tw) {
         const int g = (kWidth - tw - 10) / 2;
         return std::vector<TSegment>{{2, g}, {kWidth - g, 198}};
       }},
      {"plain, centred, no caption", lsStandard, taCenter, L"", [](int) {
         return std::vector<TSegment>{{2, 95}, {105, 198}};  // G = 190 div 2
       }},
      {"etched, left", lsBeveled, taLeftJustify, L"Options", [](int tw) {
         return std::vector<TSegment>{{tw + 8, 198}};
       }},
      {"etched, right", lsBeveled, taRightJustify, L"Options", [](int tw) {
         return std::vector<TSegment>{{2, kWidth - tw - 8}};
       }},
      {"etched, centred", lsBeveled, taCenter, L"Options", [](int tw) {
         const int g = (kWidth - tw - 16) / 2;
         return std::vector<TSegment>{{2, g}, {kWidth - g, 198}};
       }},
      {"gradient, left", lsGradient, taLeftJustify, L"Options", [=](int tw) {
         return std::vector<TSegment>{{tw + 8, 198, kFirstBandTowardsWhite, clWhite}};
       }},
      {"gradient, right", lsGradient, taRightJustify, L"Options", [=](int tw) {
         return std::vector<TSegment>{{2, kWidth - tw - 8, kFirstBandTowardsBlue, kInstallerBlue}};
       }},
      // Parts shorter than 128 pixels have an empty first band: their first pixel is a few steps on.
      {"gradient, centred", lsGradient, taCenter, L"Options", [=](int tw) {
         const int g = (kWidth - tw - 16) / 2;
         return std::vector<TSegment>{{2, g, clWhite, kInstallerBlue, 3},
                                      {kWidth - g, 198, kInstallerBlue, clWhite, 3}};
       }},
  };

  test::THostForm host;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TKorHeaderLabel* label = NewLabel(host, kWidth, 17, c.caption);
    label->SetAlignment(c.alignment);
    label->LineOptions().SetLineStyle(c.style);
    label->LineOptions().SetTextLineSpace(8);
    label->LineOptions().SetGradientStartColor(kInstallerBlue);
    label->LineOptions().SetGradientEndColor(clWhite);
    auto image = test::PaintToBitmap(*label);
    const int textWidth = test::MeasureText(label->Font(), c.caption).cx;
    const std::vector<TSegment> segments = c.segments(textWidth);

    // What rows 8 and 9 should hold, column by column; columns near the text are not looked at.
    std::vector<TColor> row(kWidth, kBackground);
    std::vector<TColor> below(kWidth, kBackground);
    for (const TSegment& s : segments) {
      ASSERT_LT(s.left, s.right);
      if (c.style == lsStandard) {
        for (int x = s.left; x < s.right; ++x) row[x] = kInstallerBlue;
      } else if (c.style == lsBeveled) {
        for (int x = s.left; x < s.right; ++x) row[x] = shadow;
        row[s.right] = highlight;
        below[s.left] = shadow;
        for (int x = s.left + 1; x <= s.right; ++x) below[x] = highlight;
      } else {
        const TColor first = PixelOf(*image, s.left, kRow);
        if (s.leftTolerance == 0) {
          EXPECT_EQ(ColorText(first), ColorText(s.leftColor)) << "column " << s.left;
        } else {
          EXPECT_TRUE(first != s.leftColor && Near(first, s.leftColor, s.leftTolerance))
              << "column " << s.left << ": " << ColorText(first);
        }
        const TColor last = PixelOf(*image, s.right - 1, kRow);
        EXPECT_TRUE(Near(last, s.rightColor, 2)) << "column " << s.right - 1 << ": " << ColorText(last);
        for (int x = s.left; x < s.right; ++x) row[x] = clNone;  // checked above
      }
    }
    int textLeft = 2;
    if (c.alignment == taRightJustify) textLeft = kWidth - 2 - textWidth;
    if (c.alignment == taCenter) textLeft = 2 + (kWidth - 4 - textWidth) / 2;
    for (int x = 0; x < kWidth; ++x) {
      if (*c.caption != L'\0' && x >= textLeft - 1 && x <= textLeft + textWidth) continue;
      if (row[x] != clNone) {
        EXPECT_EQ(ColorText(PixelOf(*image, x, kRow)), ColorText(row[x])) << "row 8, column " << x;
      }
      EXPECT_EQ(ColorText(PixelOf(*image, x, kRow + 1)), ColorText(below[x])) << "row 9, column " << x;
      if (::testing::Test::HasFailure()) return;
    }
    TComponent::Free(label);
  }
}

TEST(KorHeaderLabel, NoStrikeLineWhenTheCaptionLeavesNoRoomForIt) {
  test::THostForm host;
  for (TLineStyle style : {lsStandard, lsBeveled, lsGradient}) {
    for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
      TKorHeaderLabel* label = NewLabel(host, 40, 17, L"A caption far wider than its label");
      label->SetAlignment(alignment);
      label->LineOptions().SetLineStyle(style);
      label->LineOptions().SetGradientStartColor(clRed);
      label->LineOptions().SetGradientEndColor(clLime);
      auto image = test::PaintToBitmap(*label);
      // Only the text and the background: no line drawn backwards across the text.
      for (int y : {8, 9})
        for (int x = 0; x < 40; ++x) {
          const TColor pixel = PixelOf(*image, x, y);
          ASSERT_TRUE(pixel == kBackground || pixel == clBlack)
              << "style " << int(style) << ", alignment " << int(alignment) << ", (" << x << ", " << y
              << "): " << ColorText(pixel);
        }
      TComponent::Free(label);
    }
  }
}

TEST(KorHeaderLabel, DisabledCaptionIsEmbossedAndTheLineStays) {
  test::THostForm host;
  for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
    SCOPED_TRACE(int(alignment));
    TKorHeaderLabel* label = NewLabel(host, 200, 17, L"Options");
    label->SetAlignment(alignment);
    label->LineOptions().SetLineStyle(lsStandard);
    label->LineOptions().SetGradientStartColor(clRed);
    auto enabled = test::PaintToBitmap(*label);
    EXPECT_EQ(test::BoundsOfColor(*enabled, label->ClientRect(), clWhite).right, 0);
    label->SetEnabled(false);
    auto disabled = test::PaintToBitmap(*label);
    test::ExpectEmbossed(*disabled, label->ClientRect());
    EXPECT_TRUE(test::BoundsOfColor(*disabled, label->ClientRect(), clRed) ==
                test::BoundsOfColor(*enabled, label->ClientRect(), clRed));
    TComponent::Free(label);
  }
}

TEST(KorHeaderLabel, OpaqueLabelFillsItsRectangleWithItsColour) {
  test::THostForm host;
  TKorHeaderLabel* label = NewLabel(host, 200, 17, L"Options");
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(PixelOf(*test::PaintToBitmap(*label), 199, 0), kBackground);

  label->SetTransparent(false);
  label->SetColor(clYellow);
  auto image = test::PaintToBitmap(*label);
  for (int x = 0; x < 200; ++x) ASSERT_EQ(PixelOf(*image, x, 0), clYellow) << "column " << x;
  for (int y = 0; y < 17; ++y) ASSERT_EQ(PixelOf(*image, 199, y), clYellow) << "row " << y;
}

// Whether the parent's window has something to repaint; validates it again.
bool ParentNeedsPaint(TControl& control) {
  HWND window = control.Parent()->Handle();
  RECT area{};
  const bool invalid = ::GetUpdateRect(window, &area, FALSE) != FALSE;
  ::ValidateRect(window, nullptr);
  return invalid;
}

TEST(KorHeaderLabel, LineOptionsRepaintTheLabelAndCopyWithoutTakingTheObject) {
  test::THostForm host;
  TKorHeaderLabel* label = NewLabel(host, 200, 17, L"Options");
  TLineOptions& own = label->LineOptions();
  ParentNeedsPaint(*label);
  const std::vector<std::pair<const char*, std::function<void()>>> kChanges = {
      {"style", [&] { own.SetLineStyle(lsGradient); }},
      {"position", [&] { own.SetLinePosition(lpUnder); }},
      {"border space", [&] { own.SetBorderSpace(4); }},
      {"text space", [&] { own.SetTextLineSpace(9); }},
      {"start colour", [&] { own.SetGradientStartColor(clRed); }},
      {"end colour", [&] { own.SetGradientEndColor(clBlue); }},
  };
  for (const auto& [name, change] : kChanges) {
    change();
    EXPECT_TRUE(ParentNeedsPaint(*label)) << name;
    change();  // the same value again
    EXPECT_FALSE(ParentNeedsPaint(*label)) << name;
  }

  TLineOptions other;
  EXPECT_EQ(other.LineStyle(), lsBeveled);
  EXPECT_EQ(other.LinePosition(), lpStrike);
  EXPECT_EQ(other.GradientStartColor(), 0x00EFE8E4u);
  EXPECT_EQ(other.GradientEndColor(), 0x00DEC5B8u);
  other.SetBorderSpace(7);
  own.Assign(other);  // a plain copy tells no one
  EXPECT_FALSE(ParentNeedsPaint(*label));
  EXPECT_EQ(own.LineStyle(), lsBeveled);
  EXPECT_EQ(own.BorderSpace(), 7);
  EXPECT_EQ(own.GradientEndColor(), 0x00DEC5B8u);

  other.SetTextLineSpace(11);
  label->SetLineOptions(other);
  EXPECT_TRUE(ParentNeedsPaint(*label));
  EXPECT_EQ(&label->LineOptions(), &own);
  EXPECT_EQ(own.TextLineSpace(), 11);

  EXPECT_THROW(own.Assign(label->Font()), EConvertError);
}

TEST(KorHeaderLabel, MouseNoticesFireItsEventsAndStopThere) {
  test::THostForm host;
  auto* box = new TKorModernGroupBox(&host.Form());
  box->SetParent(&host.Form());
  box->SetBounds(0, 0, 300, 100);
  auto* label = new TKorHeaderLabel(&host.Form());
  label->SetParent(box);
  label->SetBounds(20, 30, 200, 17);
  std::vector<std::string> events;
  box->OnMouseEnter = [&](TObject*) { events.push_back("box enter"); };
  box->OnMouseLeave = [&](TObject*) { events.push_back("box leave"); };
  label->OnMouseEnter = [&](TObject* sender) { events.push_back(sender == label ? "label enter" : "?"); };
  label->OnMouseLeave = [&](TObject* sender) { events.push_back(sender == label ? "label leave" : "?"); };

  test::SendMouse(*box, WM_MOUSEMOVE, 5, 80);
  test::SendMouse(*label, WM_MOUSEMOVE, 5, 5);
  test::SendMouse(*box, WM_MOUSEMOVE, 5, 80);
  EXPECT_EQ(events, (std::vector<std::string>{"box enter", "box leave", "label enter", "label leave", "box enter"}));
}

TEST(KorHeaderLabel, RepeatedPaintsLeakNoGdiObjects) {
  test::THostForm host;
  TKorHeaderLabel* label = NewLabel(host, 200, 17, L"Options");
  label->SetTransparent(false);
  const TLineStyle styles[] = {lsStandard, lsBeveled, lsGradient};
  test::PaintToBitmap(*label);
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 60; ++i) {
    label->LineOptions().SetLineStyle(styles[i % 3]);
    label->LineOptions().SetLinePosition(i % 2 == 0 ? lpStrike : lpUnder);
    label->SetEnabled(i % 4 != 0);
    test::PaintToBitmap(*label);
  }
  EXPECT_LE(test::GdiObjectCount(), before + 2);
}

}  // namespace
