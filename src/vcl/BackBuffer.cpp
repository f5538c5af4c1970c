// The kept back buffer: the target's kind of pixels compared before each paint, and the context's
// state saved and put back around it.

#include "vcl/BackBuffer.h"

namespace vcl {

TBackBuffer::TPixelKind TBackBuffer::KindOf(HDC target) {
  TPixelKind kind;
  kind.ObjectType = ::GetObjectType(target);
  if (kind.ObjectType == OBJ_MEMDC) {
    DIBSECTION section{};
    const int size = ::GetObjectW(::GetCurrentObject(target, OBJ_BITMAP), sizeof section, &section);
    kind.BitsPerPixel = section.dsBm.bmBitsPixel;
    kind.Dib = size == static_cast<int>(sizeof section);
    if (kind.Dib && section.dsBmih.biCompression == BI_BITFIELDS) {
      for (int i = 0; i < 3; ++i) kind.Masks[i] = section.dsBitfields[i];
    }
  } else {
    kind.BitsPerPixel = ::GetDeviceCaps(target, BITSPIXEL) * ::GetDeviceCaps(target, PLANES);
  }
  return kind;
}

HDC TBackBuffer::Prepare(HDC target, int width, int height) {
  const TPixelKind kind = KindOf(target);
  // Fewer bits than true colour: the bitmap may carry the target's palette, so it is made for
  // each paint as the target needs it.
  const bool reusable = kind.BitsPerPixel >= 24;
  if (dc_ != nullptr && reusable && kind == kind_ && width == width_ && height == height_) return dc_;
  Release();
  dc_ = ::CreateCompatibleDC(target);
  if (dc_ == nullptr) return nullptr;
  bitmap_ = ::CreateCompatibleBitmap(target, width, height);
  if (bitmap_ == nullptr) {
    Release();
    return nullptr;
  }
  previous_ = ::SelectObject(dc_, bitmap_);
  savedState_ = ::SaveDC(dc_);
  width_ = width;
  height_ = height;
  // A kind that is never reused never matches.
  kind_ = reusable ? kind : TPixelKind{};
  return dc_;
}

void TBackBuffer::Finish() {
  if (dc_ == nullptr) return;
  // Whatever the paint selected or set goes; the saved state is kept for the next paint.
  ::RestoreDC(dc_, savedState_);
  savedState_ = ::SaveDC(dc_);
  if (kind_ == TPixelKind{}) Release();
}

void TBackBuffer::Release() {
  if (dc_ != nullptr) {
    ::RestoreDC(dc_, savedState_);
    ::SelectObject(dc_, previous_);
    ::DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  width_ = height_ = savedState_ = 0;
  kind_ = TPixelKind{};
}

}  // namespace vcl
