// Off-screen images, canvases and pictures.

#include "GuiSupport.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::PixelOf;

namespace {

TEST(Bitmap, NewPixelsAreWhiteAndRowsHoldBlueGreenRed) {
  for (TPixelFormat format : {pf24bit, pf32bit}) {
    TBitmap image(5, 3, format);
    EXPECT_EQ(PixelOf(image, 4, 2), clWhite);
    image.Canvas().SetPixel(1, 2, 0x00332211);  // red 11, green 22, blue 33
    const std::uint8_t* row = image.ScanLine(2);
    const int at = image.BytesPerPixel();
    EXPECT_EQ(row[at + 0], 0x33);
    EXPECT_EQ(row[at + 1], 0x22);
    EXPECT_EQ(row[at + 2], 0x11);
  }
}

TEST(Bitmap, ResizingKeepsWhatFitsAndFormatChangeKeepsColours) {
  TBitmap image(4, 4, pf24bit);
  image.Canvas().SetPixel(0, 0, clRed);
  image.Canvas().SetPixel(3, 3, clBlue);
  image.SetSize(6, 2);
  EXPECT_EQ(PixelOf(image, 0, 0), clRed);
  EXPECT_EQ(PixelOf(image, 5, 1), clWhite);
  image.SetPixelFormat(pf32bit);
  EXPECT_EQ(image.BytesPerPixel(), 4);
  EXPECT_EQ(PixelOf(image, 0, 0), clRed);
  EXPECT_THROW(image.ScanLine(2), Exception);
}

TEST(Bitmap, TransparentDrawLeavesTheKeyColourOut) {
  TBitmap glyph(3, 3, pf24bit);
  glyph.Canvas().Brush().SetColor(clLime);
  glyph.Canvas().FillRect(Rect(0, 0, 3, 3));
  glyph.Canvas().SetPixel(1, 1, clRed);
  glyph.SetTransparent(true);  // the key is the bottom-left pixel: lime
  TBitmap target(5, 5, pf24bit);
  target.Canvas().Brush().SetColor(clSilver);
  target.Canvas().FillRect(Rect(0, 0, 5, 5));
  target.Canvas().Draw(1, 1, glyph);
  EXPECT_EQ(PixelOf(target, 2, 2), clRed);
  EXPECT_EQ(PixelOf(target, 1, 1), clSilver);
  EXPECT_EQ(PixelOf(target, 3, 3), clSilver);
}

TEST(Bitmap, StretchingRepeatsPixelsWithoutBlending) {
  TBitmap column(1, 2, pf24bit);
  column.Canvas().SetPixel(0, 0, clBlack);
  column.Canvas().SetPixel(0, 1, clWhite);
  TBitmap target(3, 4, pf24bit);
  target.Canvas().StretchDraw(Rect(0, 0, 3, 4), column);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(PixelOf(target, x, 0), clBlack);
    EXPECT_EQ(PixelOf(target, x, 1), clBlack);
    EXPECT_EQ(PixelOf(target, x, 2), clWhite);
    EXPECT_EQ(PixelOf(target, x, 3), clWhite);
  }
}

TEST(Canvas, BrushPenAndSystemColours) {
  TBitmap image(10, 10, pf24bit);
  TCanvas& canvas = image.Canvas();
  canvas.Brush().SetColor(clBtnFace);
  canvas.Pen().SetColor(clGray);
  canvas.Rectangle(0, 0, 10, 10);
  EXPECT_EQ(PixelOf(image, 0, 0), clGray);
  EXPECT_EQ(PixelOf(image, 9, 9), clGray);
  EXPECT_EQ(PixelOf(image, 5, 5), ColorToRGB(clBtnFace));
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetColor(clRed);
  canvas.Rectangle(2, 2, 8, 8);
  EXPECT_EQ(PixelOf(image, 2, 2), clRed);
  EXPECT_EQ(PixelOf(image, 5, 5), ColorToRGB(clBtnFace)) << "a clear brush fills nothing";
}

TEST(Canvas, ManyPaintsWithChangingSettingsLeakNoGdiObjects) {
  TBitmap image(40, 20, pf24bit);
  const auto paint = [&](int i) {
    TCanvas& canvas = image.Canvas();
    canvas.Font().SetHeight(-10 - i % 5);
    canvas.Font().SetColor(i % 2 ? clRed : clBlue);
    canvas.Pen().SetWidth(1 + i % 3);
    canvas.Brush().SetColor(static_cast<TColor>(i * 1000));
    canvas.Rectangle(0, 0, 40, 20);
    canvas.TextOut(2, 2, L"Text");
    TBitmap temporary(8, 8, i % 2 ? pf24bit : pf32bit);
    canvas.Draw(0, 0, temporary);
  };
  for (int i = 0; i < 20; ++i) paint(i);
  const int before = test::GdiObjectCount();
  ASSERT_GT(before, 0) << "no way to count GDI objects here";
  HBRUSH leaked[3] = {::CreateSolidBrush(1), ::CreateSolidBrush(2), ::CreateSolidBrush(3)};
  EXPECT_EQ(test::GdiObjectCount(), before + 3) << "the count sees new objects";
  for (HBRUSH brush : leaked) ::DeleteObject(brush);
  for (int i = 0; i < 500; ++i) paint(i);
  EXPECT_LE(test::GdiObjectCount(), before + 2);
}

TEST(Picture, HoldsACopyOfAnyGraphicOrNone) {
  TPicture picture;
  EXPECT_FALSE(picture.HasGraphic());
  TBitmap image(7, 5, pf24bit);
  picture.SetGraphic(&image);
  ASSERT_TRUE(picture.HasGraphic());
  EXPECT_NE(picture.Graphic(), &image);
  EXPECT_EQ(picture.Width(), 7);
  int changes = 0;
  picture.OnChange = [&](TObject*) { ++changes; };
  picture.Bitmap().SetSize(9, 9);
  EXPECT_EQ(changes, 1);
  picture.SetGraphic(nullptr);
  EXPECT_FALSE(picture.HasGraphic());
}

}  // namespace
