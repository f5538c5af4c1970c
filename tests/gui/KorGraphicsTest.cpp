// Band gradients on off-screen images.

#include "GuiSupport.h"
#include "KorGraphics.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kBackground = 0x00123456;

// An image filled with a colour no gradient below produces.
std::unique_ptr<TBitmap> FilledImage(int width, int height) {
  auto image = std::make_unique<TBitmap>(width, height, pf24bit);
  image->Canvas().Brush().SetColor(kBackground);
  image->Canvas().FillRect(Rect(0, 0, width, height));
  return image;
}

TEST(DrawGradient, FewerThanOneBandPaintsNothing) {
  for (int count : {0, -1}) {
    auto image = FilledImage(8, 4);
    EXPECT_FALSE(DrawGradient(image->Canvas(), Rect(0, 0, 8, 4), count, clWhite, clBlack, gdHorizontal));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ColorText(PixelOf(*image, x, 2)), ColorText(kBackground)) << x;
  }
}

TEST(DrawGradient, OneBandFillsTheRectangleWithTheResolvedEndColour) {
  auto image = FilledImage(10, 6);
  EXPECT_TRUE(DrawGradient(image->Canvas(), Rect(2, 1, 8, 5), 1, clWhite, clBtnFace, gdVertical));
  const TColor face = ::GetSysColor(COLOR_BTNFACE);
  for (int y = 1; y < 5; ++y)
    for (int x = 2; x < 8; ++x) EXPECT_EQ(ColorText(PixelOf(*image, x, y)), ColorText(face)) << x << "," << y;
  // Outside the rectangle nothing changes.
  EXPECT_EQ(PixelOf(*image, 1, 1), kBackground);
  EXPECT_EQ(PixelOf(*image, 8, 4), kBackground);
  EXPECT_EQ(PixelOf(*image, 2, 0), kBackground);
  EXPECT_EQ(PixelOf(*image, 7, 5), kBackground);
}

TEST(DrawGradient, EqualColoursGiveAUniformFill) {
  auto image = FilledImage(30, 5);
  DrawGradient(image->Canvas(), Rect(0, 0, 30, 5), 256, 0x00336699, 0x00336699, gdHorizontal);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(ColorText(PixelOf(*image, x, 3)), "$00336699") << x;
}

// Black to (64, 128, 192) in four bands steps exactly 16, 32, 48 per band, starting one step in.
TEST(DrawGradient, BandsRunDownForVerticalAndRightForHorizontal) {
  const TColor bands[] = {0x00302010, 0x00604020, 0x00906030, 0x00C08040};
  auto vertical = FilledImage(3, 4);
  DrawGradient(vertical->Canvas(), Rect(0, 0, 3, 4), 4, clBlack, 0x00C08040, gdVertical);
  auto horizontal = FilledImage(4, 3);
  DrawGradient(horizontal->Canvas(), Rect(0, 0, 4, 3), 4, clBlack, 0x00C08040, gdHorizontal);
  for (int band = 0; band < 4; ++band) {
    for (int across = 0; across < 3; ++across) {
      EXPECT_EQ(ColorText(PixelOf(*vertical, across, band)), ColorText(bands[band])) << band;
      EXPECT_EQ(ColorText(PixelOf(*horizontal, band, across)), ColorText(bands[band])) << band;
    }
  }
}

// The header panel's strip: 256 bands over 119 pixels leave many bands empty, the last included.
TEST(DrawGradient, HeaderStripFromWhiteToTheInstallersBlue) {
  auto image = FilledImage(140, 3);
  EXPECT_TRUE(DrawGradient(image->Canvas(), Rect(10, 1, 129, 2), 256, clWhite, 0x00B4763F, gdHorizontal));
  EXPECT_EQ(ColorText(PixelOf(*image, 10, 1)), "$00FEFEFD");
  EXPECT_EQ(ColorText(PixelOf(*image, 128, 1)), "$00B47740");
  EXPECT_EQ(PixelOf(*image, 9, 1), kBackground);
  EXPECT_EQ(PixelOf(*image, 129, 1), kBackground);
  EXPECT_EQ(PixelOf(*image, 50, 0), kBackground);
  EXPECT_EQ(PixelOf(*image, 50, 2), kBackground);
}

}  // namespace
