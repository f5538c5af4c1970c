#pragma once
// An off-screen image kept from one paint to the next: a memory context with a bitmap compatible
// with the context it is copied onto. Making both anew for every paint costs about as much as the
// paint itself; this makes them again only when the size or the target's kind of pixels changes.

#include <windows.h>

namespace vcl {

class TBackBuffer {
public:
  TBackBuffer() = default;
  ~TBackBuffer() { Release(); }
  TBackBuffer(const TBackBuffer&) = delete;
  TBackBuffer& operator=(const TBackBuffer&) = delete;

  // A memory context of width x height compatible with `target`, in the state of a fresh one.
  // Its pixels are black when it was just made and what the last paint left otherwise. Null when
  // the system has no resources left.
  HDC Prepare(HDC target, int width, int height);
  // Puts the context back as Prepare gave it, for the next paint.
  void Finish();
  // Frees the context and the bitmap (a window that goes frees them with it).
  void Release();

private:
  // What makes bitmaps made for two targets interchangeable.
  struct TPixelKind {
    DWORD ObjectType = 0;
    int BitsPerPixel = 0;
    bool Dib = false;
    DWORD Masks[3] = {};
    bool operator==(const TPixelKind&) const = default;
  };
  static TPixelKind KindOf(HDC target);

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int savedState_ = 0;
  TPixelKind kind_;
};

}  // namespace vcl
