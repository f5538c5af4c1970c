#pragma once
// Image lists: many small images of one size in one system image list, drawn by index, shared by
// the controls that show them (a tree view's item and state images).

#include "Graphics.h"
#include "OwnedHandle.h"

#include <commctrl.h>

namespace vcl {

struct TImageListHandleTraits {
  using Handle = HIMAGELIST;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr; }
  static void Close(Handle h) noexcept { ::ImageList_Destroy(h); }
};
using TImageListHandle = TOwnedHandle<TImageListHandleTraits>;

// A system image list of 32-bit images with masks. Controls that show it use its Handle, which
// stays the same for the list's whole life.
class TImageList : public TComponent {
public:
  VCL_CLASS_NAME(TImageList)
  explicit TImageList(TComponent* owner);
  TImageList(TComponent* owner, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size empties the list.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);

  int Count() const;
  HIMAGELIST Handle() const { return handle_.Get(); }

  // Adds the images `image` holds side by side, each Width pixels wide; `mask` (or none) is white
  // where they are transparent and black where they show. Returns the index of the first one.
  int Add(TBitmap& image, TBitmap* mask);
  // The same, transparent where `image` has `maskColor` (clDefault: its bottom-left pixel's).
  int AddMasked(TBitmap& image, TColor maskColor);
  void Clear();
  // Draws image `index` at (x, y), with its transparency.
  void Draw(TCanvas& canvas, int x, int y, int index);

  TNotifyEvent OnChange;

private:
  void Changed();

  int width_ = 16;
  int height_ = 16;
  TImageListHandle handle_;
};

}  // namespace vcl
