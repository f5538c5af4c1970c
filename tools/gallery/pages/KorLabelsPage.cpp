// Header labels in every line style and position, icon labels, and modern group boxes, each
// enabled and disabled.

#include "GalleryPage.h"
#include "KorHeaderLabel.h"
#include "KorIconLabel.h"
#include "KorModernGroupBox.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

constexpr TColor kInstallerBlue = 0x00B4763F;

void AddHeaderLabels(TComponent& owner, TCustomPanel& area, int top) {
  const struct {
    const wchar_t* caption;
    TLineStyle style;
    TLinePosition position;
    TAlignment alignment;
  } kLabels[] = {
      {L"Standard, strike, left", lsStandard, lpStrike, taLeftJustify},
      {L"Beveled, strike, centre", lsBeveled, lpStrike, taCenter},
      {L"Gradient, strike, right", lsGradient, lpStrike, taRightJustify},
      {L"Gradient, strike, centre", lsGradient, lpStrike, taCenter},
      {L"Standard, under", lsStandard, lpUnder, taLeftJustify},
      {L"Gradient, under", lsGradient, lpUnder, taLeftJustify},
  };
  for (int column = 0; column < 2; ++column) {
    int y = top;
    for (const auto& spec : kLabels) {
      auto* label = new TKorHeaderLabel(&owner);
      label->SetParent(&area);
      label->SetBounds(column * 250, y, 240, 21);
      label->SetCaption(spec.caption);
      label->SetAlignment(spec.alignment);
      label->LineOptions().SetLineStyle(spec.style);
      label->LineOptions().SetLinePosition(spec.position);
      if (spec.style != lsBeveled) {
        label->LineOptions().SetGradientStartColor(kInstallerBlue);
        label->LineOptions().SetGradientEndColor(clWhite);
      }
      label->SetEnabled(column == 0);
      y += 24;
    }
  }
}

void AddIconLabels(TComponent& owner, TCustomPanel& area, int top) {
  TPicture information;
  information.Icon().SetHandle(::CopyIcon(::LoadIconW(nullptr, IDI_INFORMATION)));
  for (int column = 0; column < 2; ++column) {
    auto* label = new TKorIconLabel(&owner);
    label->SetParent(&area);
    label->SetBounds(column * 250, top, 240, 33);
    label->Icon().Assign(information);
    label->SetVerticalAlignment(vaCenter);
    label->SetCaption(column == 0 ? L"Installer la librairie" : L"R\u00e9parer la librairie (disabled)");
    label->SetEnabled(column == 0);
  }
}

void AddGroupBoxes(TComponent& owner, TCustomPanel& area, int top) {
  const struct {
    const wchar_t* caption;
    bool highlight;
    bool enabled;
  } kBoxes[] = {
      {L" Highlight on ", true, true},
      {L" Highlight off ", false, true},
      {L" Disabled ", true, false},
  };
  int x = 0;
  for (const auto& spec : kBoxes) {
    auto* box = new TKorModernGroupBox(&owner);
    box->SetParent(&area);
    box->SetBounds(x, top, 160, 90);
    box->SetCaption(spec.caption);
    box->SetHighlight(spec.highlight);
    box->SetHighlightColor(kInstallerBlue);
    auto* label = new TLabel(&owner);
    label->SetParent(box);
    label->SetCaption(L"Delphi 7");
    label->SetBounds(16, 24, 100, 16);
    auto* panel = new TPanel(&owner);
    panel->SetParent(box);
    panel->SetCaption(L"Panel");
    panel->SetBounds(16, 46, 128, 30);
    box->SetEnabled(spec.enabled);
    x += 170;
  }
}

const TGalleryPageRegistrar kPage({L"Header labels, icon labels, modern group boxes", 600,
                                   [](TComponent& owner, TCustomPanel& area) {
                                     AddHeaderLabels(owner, area, 0);
                                     AddIconLabels(owner, area, 150);
                                     AddGroupBoxes(owner, area, 192);
                                     area.SetHeight(290);
                                   }});

}  // namespace
