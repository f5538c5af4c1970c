// The RB drawing routines on off-screen images: gradients, blends, tint, shrink, shadow text.

#include "GuiSupport.h"
#include "KorRBDrawCore.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

// A 24-bit image filled with one colour.
std::unique_ptr<TBitmap> FilledImage(int width, int height, TColor color) {
  auto image = std::make_unique<TBitmap>(width, height, pf24bit);
  image->Canvas().Brush().SetColor(color);
  image->Canvas().FillRect(Rect(0, 0, width, height));
  return image;
}

struct TGradientCase {
  const char* Name;
  TRBGradientKind Kind;
  TRect Area;
  TColor From;
  TColor To;
  int X;
  int Y;
  TColor Expected;
};

// Expected values worked out by hand from the distances and spans of each kind.
const TGradientCase kGradientCases[] = {
    // 13 x 13 from the top-left: span rnd(sqrt 338) = 18, so steps of 10, 5 and 2 per unit.
    {"top-left corner is ColorFrom", gkFromTopLeft, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), 0, 0,
     clBlack},
    {"top-left at distance 5", gkFromTopLeft, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), 3, 4,
     MakeRGB(50, 25, 10)},
    {"top-left far corner short of ColorTo", gkFromTopLeft, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), 12,
     12, MakeRGB(170, 85, 34)},
    // Ten columns: the last one gets 9/10 of the difference.
    {"horizontal first column", gkHorizontal, Rect(0, 0, 10, 3), clBlack, MakeRGB(100, 200, 50), 0, 1, clBlack},
    {"horizontal last column", gkHorizontal, Rect(0, 0, 10, 3), clBlack, MakeRGB(100, 200, 50), 9, 1,
     MakeRGB(90, 180, 45)},
    {"horizontal counts from the left edge", gkHorizontal, Rect(2, 0, 12, 3), clBlack, MakeRGB(100, 200, 50), 4, 0,
     MakeRGB(20, 40, 10)},
    // Eight rows from white to black: 255 - 3 * 31.875 = 159.375.
    {"vertical", gkVertical, Rect(0, 0, 4, 8), clWhite, clBlack, 2, 3, MakeRGB(159, 159, 159)},
    // From the top-right, the distance counts from the exclusive right edge.
    {"top-right corner pixel is one unit away", gkFromTopRight, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), 12,
     0, MakeRGB(10, 5, 2)},
    {"top-right at the far left", gkFromTopRight, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), 0, 0,
     MakeRGB(130, 65, 26)},
    // From the centre (6, 6): span 18 div 2 = 9, steps of 20.
    {"centre is ColorFrom", gkFromCenter, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 180, 180), 6, 6, clBlack},
    {"centre at distance 5", gkFromCenter, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 180, 180), 9, 2,
     MakeRGB(100, 100, 100)},
    // Mirrors over 10: centre line 5, span 5, steps of 20.
    {"horizontal mirror centre", gkHorizontalMirror, Rect(0, 0, 10, 2), clBlack, MakeRGB(100, 100, 100), 5, 0,
     clBlack},
    {"horizontal mirror left edge", gkHorizontalMirror, Rect(0, 0, 10, 2), clBlack, MakeRGB(100, 100, 100), 0, 0,
     MakeRGB(100, 100, 100)},
    {"horizontal mirror right edge", gkHorizontalMirror, Rect(0, 0, 10, 2), clBlack, MakeRGB(100, 100, 100), 9, 1,
     MakeRGB(80, 80, 80)},
    {"vertical mirror top edge", gkVerticalMirror, Rect(0, 0, 2, 10), clBlack, MakeRGB(100, 100, 100), 1, 0,
     MakeRGB(100, 100, 100)},
    {"vertical mirror centre", gkVerticalMirror, Rect(0, 0, 2, 10), clBlack, MakeRGB(100, 100, 100), 1, 5, clBlack},
};

TEST(RBDrawCore, GradientKindsPlacePixelsByTheirDistance) {
  for (const TGradientCase& c : kGradientCases) {
    SCOPED_TRACE(c.Name);
    auto image = FilledImage(14, 14, clLime);
    DrawBitmapGradient(*image, c.Area, c.From, c.To, c.Kind, nullptr);
    EXPECT_EQ(ColorText(PixelOf(*image, c.X, c.Y)), ColorText(c.Expected));
  }
}

TEST(RBDrawCore, GradientLeavesPixelsOutsideItsRectAndRegion) {
  auto image = FilledImage(14, 14, clLime);
  DrawBitmapGradient(*image, Rect(2, 0, 12, 3), clBlack, clWhite, gkHorizontal, nullptr);
  EXPECT_EQ(PixelOf(*image, 1, 0), clLime);
  EXPECT_EQ(PixelOf(*image, 12, 0), clLime);
  EXPECT_EQ(PixelOf(*image, 5, 3), clLime);

  image = FilledImage(13, 13, clLime);
  HRGN region = ::CreateEllipticRgn(0, 0, 13, 13);
  DrawBitmapGradient(*image, Rect(0, 0, 13, 13), clBlack, MakeRGB(180, 90, 36), gkFromTopLeft, region);
  EXPECT_EQ(PixelOf(*image, 0, 0), clLime);
  EXPECT_EQ(PixelOf(*image, 12, 12), clLime);
  EXPECT_EQ(ColorText(PixelOf(*image, 6, 6)), ColorText(MakeRGB(85, 42, 17)));  // distance sqrt 72 = 8.485
  EXPECT_NE(::GetRegionData(region, 0, nullptr), 0u) << "the region is still the caller's";
  ::DeleteObject(region);
}

TEST(RBDrawCore, EqualColoursFillFlatInsideTheRegionOrTheRect) {
  auto image = FilledImage(13, 13, clLime);
  HRGN region = ::CreateEllipticRgn(0, 0, 13, 13);
  DrawBitmapGradient(*image, Rect(0, 0, 13, 13), clRed, clRed, gkFromTopLeft, region);
  ::DeleteObject(region);
  EXPECT_EQ(PixelOf(*image, 0, 0), clLime);
  EXPECT_EQ(PixelOf(*image, 6, 6), clRed);
  EXPECT_EQ(PixelOf(*image, 2, 6), clRed);

  // System colours equal as values: one flat fill of the rectangle in the colour's RGB.
  image = FilledImage(13, 13, clLime);
  DrawBitmapGradient(*image, Rect(1, 1, 5, 5), clBtnFace, clBtnFace, gkFromCenter, nullptr);
  EXPECT_EQ(PixelOf(*image, 1, 1), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelOf(*image, 4, 4), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelOf(*image, 5, 5), clLime);
}

TEST(RBDrawCore, SpanZeroGivesColorFrom) {
  auto image = FilledImage(3, 3, clLime);
  DrawBitmapGradient(*image, Rect(1, 0, 2, 3), clBlack, clWhite, gkHorizontalMirror, nullptr);
  EXPECT_EQ(PixelOf(*image, 1, 2), clBlack);
  DrawBitmapGradient(*image, Rect(0, 1, 1, 2), clWhite, clBlack, gkFromCenter, nullptr);
  EXPECT_EQ(PixelOf(*image, 0, 1), clWhite);
}

TEST(RBDrawCore, BlendMixesByPercentRoundingHalvesToEven) {
  auto target = FilledImage(4, 4, clWhite);
  auto overlay = FilledImage(2, 2, clBlack);
  overlay->Canvas().SetPixel(1, 1, MakeRGB(100, 0, 200));
  BlendBitmap(*target, *overlay, Rect(1, 1, 3, 3), 50);
  EXPECT_EQ(ColorText(PixelOf(*target, 1, 1)), ColorText(MakeRGB(128, 128, 128)));  // 127.5 goes to 128
  EXPECT_EQ(ColorText(PixelOf(*target, 2, 2)), ColorText(MakeRGB(178, 128, 228)));  // the overlay from its origin
  EXPECT_EQ(PixelOf(*target, 0, 0), clWhite);
  EXPECT_EQ(PixelOf(*target, 3, 3), clWhite);

  target = FilledImage(1, 1, MakeRGB(200, 0, 10));
  overlay = FilledImage(1, 1, MakeRGB(0, 100, 250));
  BlendBitmap(*target, *overlay, Rect(0, 0, 1, 1), 25);
  EXPECT_EQ(ColorText(PixelOf(*target, 0, 0)), ColorText(MakeRGB(150, 25, 70)));
}

TEST(RBDrawCore, CopyAndBlendCopiesTheBaseThenBlendsUpToAFullOverlay) {
  struct {
    int Percent;
    TColor Expected;
  } const cases[] = {{0, clRed}, {-20, clRed}, {50, MakeRGB(128, 0, 128)}, {100, clBlue}, {150, clBlue}};
  auto base = FilledImage(3, 3, clRed);
  auto overlay = FilledImage(3, 3, clBlue);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Percent);
    auto target = FilledImage(6, 6, clLime);
    CopyAndBlend(*target, *base, *overlay, Rect(2, 2, 5, 5), c.Percent);
    EXPECT_EQ(ColorText(PixelOf(*target, 2, 2)), ColorText(c.Expected));
    EXPECT_EQ(ColorText(PixelOf(*target, 4, 4)), ColorText(c.Expected));
    EXPECT_EQ(PixelOf(*target, 1, 2), clLime);
    EXPECT_EQ(PixelOf(*target, 5, 5), clLime);
  }
}

TEST(RBDrawCore, TintAddsTheColourToEachPixelsGreyLevel) {
  auto image = FilledImage(3, 1, clWhite);
  image->Canvas().SetPixel(0, 0, clBlack);
  image->Canvas().SetPixel(1, 0, MakeRGB(128, 64, 0));
  TintBitmap(*image, 0x00A66C39);
  EXPECT_EQ(ColorText(PixelOf(*image, 0, 0)), ColorText(MakeRGB(57, 108, 166)));
  EXPECT_EQ(ColorText(PixelOf(*image, 1, 0)), ColorText(MakeRGB(121, 172, 230)));
  EXPECT_EQ(PixelOf(*image, 2, 0), clWhite);
}

TEST(RBDrawCore, ShrinkAveragesEachBlockTruncating) {
  auto source = FilledImage(52, 52, clWhite);
  source->Canvas().SetPixel(2, 3, clBlack);  // block (0, 0): 15 white and one black
  for (int i = 0; i < 16; ++i)               // block (12, 12): blues 0 .. 15, mean 7.5
    source->Canvas().SetPixel(48 + i % 4, 48 + i / 4, MakeRGB(0, 0, i));
  auto dest = FilledImage(13, 13, clLime);
  ShrinkBitmap(*source, *dest, 4);
  EXPECT_EQ(ColorText(PixelOf(*dest, 0, 0)), ColorText(MakeRGB(239, 239, 239)));
  EXPECT_EQ(PixelOf(*dest, 1, 0), clWhite);
  EXPECT_EQ(ColorText(PixelOf(*dest, 12, 12)), ColorText(MakeRGB(0, 0, 7)));
  EXPECT_EQ(dest->Width(), 13);

  // A source short of whole blocks fills only what it covers and reads nothing beyond its rows.
  auto narrow = FilledImage(9, 6, clWhite);
  dest = FilledImage(13, 13, clLime);
  ShrinkBitmap(*narrow, *dest, 4);
  EXPECT_EQ(PixelOf(*dest, 1, 0), clWhite);
  EXPECT_EQ(PixelOf(*dest, 2, 0), clLime);
  EXPECT_EQ(PixelOf(*dest, 0, 1), clLime);
}

TEST(RBDrawCore, TextFormatFromAlignmentAndWordWrap) {
  EXPECT_EQ(GetTextFormat(taLeftJustify, false), 0x8824u);
  EXPECT_EQ(GetTextFormat(taRightJustify, false), 0x8826u);
  EXPECT_EQ(GetTextFormat(taCenter, true), 0x8815u);
}

// The text drawn with plain GDI calls: each pass is (colour, offset).
std::unique_ptr<TBitmap> ReferenceText(const TFont& font, const std::vector<std::pair<TColor, int>>& passes) {
  auto image = FilledImage(80, 24, clLime);
  HDC dc = image->Canvas().Handle();
  HGDIOBJ old = ::SelectObject(dc, font.Handle());
  ::SetBkMode(dc, TRANSPARENT);
  for (const auto& [color, offset] : passes) {
    ::SetTextColor(dc, ColorToRGB(color));
    RECT area = Rect(2 + offset, 2 + offset, 78 + offset, 22 + offset);
    wchar_t text[] = L"Wg";
    ::DrawTextExW(dc, text, 2, &area, 0x8824, nullptr);
  }
  ::SelectObject(dc, old);
  return image;
}

bool SameImages(TBitmap& a, TBitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
  return true;
}

TEST(RBDrawCore, ShadowTextDrawsShadowBelowRightAndEmbossesWhenDisabled) {
  TFont font;
  font.SetName(L"Arial");
  font.SetHeight(-16);
  font.SetColor(clBlack);
  struct {
    const char* Name;
    bool Enabled;
    bool Shadow;
    std::vector<std::pair<TColor, int>> Passes;
  } const cases[] = {
      {"plain", true, false, {{clBlack, 0}}},
      {"shadow", true, true, {{clRed, 1}, {clBlack, 0}}},
      {"disabled ignores the shadow", false, true, {{clBtnHighlight, 1}, {clBtnShadow, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto image = FilledImage(80, 24, clLime);
    // The caller's transparent background with a solid brush selected: the routine must keep it.
    ::SetBkMode(image->Canvas().Handle(), TRANSPARENT);
    DrawShadowText(image->Canvas(), L"Wg", font, c.Enabled, Rect(2, 2, 78, 22), 0x8824, c.Shadow, clRed);
    auto expected = ReferenceText(font, c.Passes);
    EXPECT_TRUE(SameImages(*image, *expected));
    EXPECT_EQ(::GetBkMode(image->Canvas().Handle()), TRANSPARENT);
  }
}

}  // namespace
