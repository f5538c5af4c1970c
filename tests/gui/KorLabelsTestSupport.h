#pragma once
// Measuring text in pictures without depending on the shapes of a font's letters: text sizes come
// from a canvas at run time, and text is found as the bounds of the pixels of a colour.

#include "GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace test {

// The size of `text` in `font`, measured on a canvas.
inline SIZE MeasureText(const vcl::TFont& font, const std::wstring& text) {
  vcl::TBitmap image(1, 1);
  image.Canvas().Font().Assign(font);
  return image.Canvas().TextExtent(text);
}

// The smallest rectangle holding every pixel of `area` for which `matches` is true; all zero when none.
template <class Predicate>
vcl::TRect BoundsWhere(vcl::TBitmap& image, const vcl::TRect& area, Predicate matches) {
  return BoundsOfPoints(area, [&](int x, int y) { return matches(PixelOf(image, x, y)); })
      .value_or(vcl::TRect{0, 0, 0, 0});
}

inline vcl::TRect BoundsOfColor(vcl::TBitmap& image, const vcl::TRect& area, vcl::TColor color) {
  return BoundsWhere(image, area, [color](vcl::TColor pixel) { return pixel == color; });
}

// Where the letters of `text` lie within its text cell when written at (0, 0) in `font`.
inline vcl::TRect InkInCell(const vcl::TFont& font, const std::wstring& text) {
  const SIZE size = MeasureText(font, text);
  vcl::TBitmap image(size.cx + 8, size.cy + 8);
  image.Canvas().Brush().SetColor(vcl::clWhite);
  image.Canvas().FillRect(vcl::Rect(0, 0, image.Width(), image.Height()));
  image.Canvas().Brush().SetStyle(vcl::bsClear);
  image.Canvas().Font().Assign(font);
  image.Canvas().Font().SetColor(vcl::clBlack);
  image.Canvas().TextOut(0, 0, text);
  return BoundsWhere(image, vcl::Rect(0, 0, image.Width(), image.Height()),
                     [](vcl::TColor pixel) { return pixel != vcl::clWhite; });
}

// Embossed text: the white copy lies one pixel right of and below the grey copy drawn over it, so
// the white pixels reach one column further right and one row further down than the grey ones.
inline void ExpectEmbossed(vcl::TBitmap& image, const vcl::TRect& area) {
  const vcl::TRect grey = BoundsOfColor(image, area, vcl::clGray);
  const vcl::TRect white = BoundsOfColor(image, area, vcl::clWhite);
  ASSERT_GT(grey.right, grey.left) << "no grey text";
  ASSERT_GT(white.right, white.left) << "no white copy";
  EXPECT_EQ(white.right, grey.right + 1);
  EXPECT_EQ(white.bottom, grey.bottom + 1);
}

}  // namespace test
