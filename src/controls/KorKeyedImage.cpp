// The keyed image: two 32-bit DIB sections, the image with its left-out pixels black and a mask,
// drawn with an AND and an OR copy.

#include "KorKeyedImage.h"

#include <algorithm>
#include <cstring>

using namespace vcl;

TKorKeyedImage::~TKorKeyedImage() {
  Free(opaque_);
  Free(mask_);
}

bool TKorKeyedImage::Make(TPlane& plane, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  plane.Bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  plane.Dc = ::CreateCompatibleDC(nullptr);
  if (plane.Bitmap == nullptr || plane.Dc == nullptr) {
    Free(plane);
    return false;
  }
  plane.Previous = ::SelectObject(plane.Dc, plane.Bitmap);
  plane.Bits = static_cast<std::uint8_t*>(bits);
  return true;
}

void TKorKeyedImage::Free(TPlane& plane) {
  if (plane.Dc != nullptr) {
    if (plane.Previous != nullptr) ::SelectObject(plane.Dc, plane.Previous);
    ::DeleteDC(plane.Dc);
  }
  if (plane.Bitmap != nullptr) ::DeleteObject(plane.Bitmap);
  plane = TPlane{};
}

void TKorKeyedImage::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != width_ || height != height_) {
    Free(opaque_);
    Free(mask_);
    width_ = height_ = 0;
    if (width == 0 || height == 0) return;
    if (!Make(opaque_, width, height) || !Make(mask_, width, height)) {
      Free(opaque_);
      throw Exception(L"Ressources syst\u00e8me insuffisantes");
    }
    width_ = width;
    height_ = height;
  }
  if (Empty()) return;
  ::GdiFlush();
  const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
  std::memset(opaque_.Bits, 0x00, bytes);
  std::memset(mask_.Bits, 0xFF, bytes);
}

void TKorKeyedImage::Assign(TBitmap& image, TColor key) {
  if (image.Width() != width_ || image.Height() != height_) SetSize(image.Width(), image.Height());
  AssignColumns(image, key, 0);
}

void TKorKeyedImage::AssignColumns(TBitmap& image, TColor key, int atX) {
  const COLORREF rgb = ColorToRGB(key);
  const std::uint8_t keyBlue = static_cast<std::uint8_t>(BlueOf(rgb));
  const std::uint8_t keyGreen = static_cast<std::uint8_t>(GreenOf(rgb));
  const std::uint8_t keyRed = static_cast<std::uint8_t>(RedOf(rgb));
  const int bytesPerPixel = image.BytesPerPixel();
  const int columns = std::min(image.Width(), width_ - atX);
  const int rows = std::min(image.Height(), height_);
  if (columns <= 0 || rows <= 0) return;
  ::GdiFlush();
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* source = image.ScanLine(y);
    const size_t offset = (static_cast<size_t>(y) * width_ + atX) * 4;
    std::uint8_t* opaque = opaque_.Bits + offset;
    std::uint8_t* mask = mask_.Bits + offset;
    for (int x = 0; x < columns; ++x, source += bytesPerPixel, opaque += 4, mask += 4) {
      const bool leftOut = source[0] == keyBlue && source[1] == keyGreen && source[2] == keyRed;
      const std::uint8_t fill = leftOut ? 0xFF : 0x00;
      mask[0] = mask[1] = mask[2] = mask[3] = fill;
      opaque[0] = leftOut ? 0 : source[0];
      opaque[1] = leftOut ? 0 : source[1];
      opaque[2] = leftOut ? 0 : source[2];
      opaque[3] = leftOut || bytesPerPixel < 4 ? 0 : source[3];
    }
  }
}

void TKorKeyedImage::Draw(TCanvas& canvas, int x, int y, int sourceX, int width) {
  if (Empty() || width <= 0) return;
  HDC target = canvas.Handle();
  // What is left out keeps the target's pixels (AND with white, OR with black); the rest becomes
  // the image's (AND with black, OR with the image).
  ::BitBlt(target, x, y, width, height_, mask_.Dc, sourceX, 0, SRCAND);
  ::BitBlt(target, x, y, width, height_, opaque_.Dc, sourceX, 0, SRCPAINT);
}
