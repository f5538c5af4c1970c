#pragma once
// A page of the gallery: a function that puts controls of one family, in their states, on an
// area of the gallery window. Each page registers itself from its own file in pages/.

#include "vcl/ExtCtrls.h"

#include <functional>
#include <string>
#include <vector>

struct TGalleryPage {
  std::wstring Title;
  int Order;  // pages are shown in this order
  // Fills `area` (its width is fixed, its height is the page's to set) with controls owned by
  // `owner`.
  std::function<void(vcl::TComponent& owner, vcl::TCustomPanel& area)> Build;
};

std::vector<TGalleryPage>& GalleryPages();

// Registers a page when the program starts.
struct TGalleryPageRegistrar {
  explicit TGalleryPageRegistrar(TGalleryPage page) { GalleryPages().push_back(std::move(page)); }
};
