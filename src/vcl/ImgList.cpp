// The image list on a system image list of 32-bit masked images; each image goes in as a copy of its pixels.

#include "ImgList.h"

#include "Controls.h"

#include <cstring>

namespace vcl {

namespace {

using TBitmapHandle = TGdiObject<HBITMAP>;

HIMAGELIST CreateList(int width, int height) {
  HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 0, 4);
  if (list == nullptr) throw Exception(L"Ressources syst\u00e8me insuffisantes");
  return list;
}

// The image list selects the bitmaps it is given into a context of its own, and an image's DIB
// section already stands in the image's memory context: it gets a copy of the pixels instead.
TBitmapHandle UnselectedCopy(TBitmap& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.Width();
  info.bmiHeader.biHeight = -image.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(image.BytesPerPixel() * 8);
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TBitmapHandle copy(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!copy) throw Exception(L"Ressources syst\u00e8me insuffisantes");
  std::memcpy(bits, image.ScanLine(0), static_cast<size_t>(image.Stride()) * image.Height());
  return copy;
}

[[noreturn]] void AddFailed() { throw EInvalidOperation(L"\u00c9chec de l'ajout de l'image"); }

}  // namespace

TImageList::TImageList(TComponent* owner) : TImageList(owner, 16, 16) {}

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height), handle_(CreateList(width, height)) {}

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  if (!::ImageList_SetIconSize(Handle(), width, height)) throw EInvalidOperation(L"Taille d'image incorrecte");
  width_ = width;
  height_ = height;
  Changed();
}

int TImageList::Count() const { return ::ImageList_GetImageCount(Handle()); }

int TImageList::Add(TBitmap& image, TBitmap* mask) {
  if (image.Empty()) AddFailed();
  TBitmapHandle colors = UnselectedCopy(image);
  TBitmapHandle transparency = mask != nullptr && !mask->Empty() ? UnselectedCopy(*mask) : TBitmapHandle();
  const int index = ::ImageList_Add(Handle(), colors.Get(), transparency.Get());
  if (index < 0) AddFailed();
  Changed();
  return index;
}

int TImageList::AddMasked(TBitmap& image, TColor maskColor) {
  if (image.Empty()) AddFailed();
  const COLORREF transparent = maskColor == clDefault ? image.TransparentColor() : ColorToRGB(maskColor);
  TBitmapHandle colors = UnselectedCopy(image);
  const int index = ::ImageList_AddMasked(Handle(), colors.Get(), transparent);
  if (index < 0) AddFailed();
  Changed();
  return index;
}

void TImageList::Clear() {
  ::ImageList_Remove(Handle(), -1);
  Changed();
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) {
  ::ImageList_Draw(Handle(), index, canvas.Handle(), x, y, ILD_TRANSPARENT);
}

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

}  // namespace vcl
