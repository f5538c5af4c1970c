#pragma once
// An image drawn with one colour left out, pixel for pixel as TransparentBlt draws it. The
// platform's TransparentBlt makes its own temporary images and contexts on every call; this makes
// its mask once, when the image changes, and then draws with two plain copies. Several images
// can share one keyed image side by side, each drawn from its own columns.

#include "vcl/Graphics.h"

#include <cstdint>

class TKorKeyedImage {
public:
  TKorKeyedImage() = default;
  ~TKorKeyedImage();
  TKorKeyedImage(const TKorKeyedImage&) = delete;
  TKorKeyedImage& operator=(const TKorKeyedImage&) = delete;

  // Makes room for width x height pixels, all left out; keeps the memory when the size is the same.
  void SetSize(int width, int height);
  // Becomes `image`, whose pixels of colour `key` (compared as RGB) are left out when drawn.
  void Assign(vcl::TBitmap& image, vcl::TColor key);
  // Takes the pixels of `image` into the columns from `atX` on, as Assign does.
  void AssignColumns(vcl::TBitmap& image, vcl::TColor key, int atX);
  // Draws the columns sourceX .. sourceX + width - 1 with their top-left corner at (x, y).
  void Draw(vcl::TCanvas& canvas, int x, int y, int sourceX, int width);
  // Draws the whole image with its top-left corner at (x, y).
  void Draw(vcl::TCanvas& canvas, int x, int y) { Draw(canvas, x, y, 0, width_); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

private:
  // A 32-bit top-down image in its own memory context.
  struct TPlane {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Previous = nullptr;
    std::uint8_t* Bits = nullptr;
  };
  static bool Make(TPlane& plane, int width, int height);
  static void Free(TPlane& plane);

  TPlane opaque_;  // the image, black where it is left out
  TPlane mask_;    // white where the image is left out, black elsewhere
  int width_ = 0;
  int height_ = 0;
};
