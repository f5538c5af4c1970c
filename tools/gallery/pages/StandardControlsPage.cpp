// The layer's own panel and label, for comparison with the library's controls.

#include "GalleryPage.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

const TGalleryPageRegistrar kPage({L"Panel and label of the component layer", 100, [](TComponent& owner, TCustomPanel& area) {
  auto* panel = new TPanel(&owner);
  panel->SetParent(&area);
  panel->SetBounds(0, 0, 200, 50);
  panel->SetCaption(L"TPanel");
  auto* label = new TLabel(&owner);
  label->SetParent(&area);
  label->SetCaption(L"TLabel, enabled");
  label->SetBounds(210, 4, 150, 16);
  auto* disabled = new TLabel(&owner);
  disabled->SetParent(&area);
  disabled->SetCaption(L"TLabel, disabled");
  disabled->SetEnabled(false);
  disabled->SetBounds(210, 24, 150, 16);
  area.SetHeight(50);
}});

}  // namespace
