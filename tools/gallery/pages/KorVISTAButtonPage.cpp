// The Vista button on a silver footer like the wizard's: both schemes, at rest, hovered, pressed,
// disabled, flat, held down, as a toggle, and with a glyph on either side.

#include "GalleryPage.h"
#include "KorVISTAButton.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// A green disc on magenta; the bottom-left pixel (magenta) is the glyph's transparent colour.
void DrawDiscGlyph(TPicture& picture) {
  TBitmap& bitmap = picture.Bitmap();
  bitmap.SetSize(16, 16);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clFuchsia);
  canvas.FillRect(Rect(0, 0, 16, 16));
  canvas.Brush().SetColor(clGreen);
  canvas.Pen().SetColor(clGreen);
  canvas.Ellipse(2, 2, 14, 14);
}

const TGalleryPageRegistrar kPage({L"Vista buttons", 420, [](TComponent& owner, TCustomPanel& area) {
  constexpr int kWidth = 92;
  constexpr int kHeight = 33;
  constexpr int kStep = kWidth + 6;
  int top = 0;
  for (TSmoothColor scheme : {scVista, scUbuntu}) {
    auto* title = new TLabel(&owner);
    title->SetParent(&area);
    title->SetCaption(scheme == scVista ? L"scVista" : L"scUbuntu");
    title->SetBounds(0, top, 100, 16);
    auto* footer = new TPanel(&owner);
    footer->SetParent(&area);
    footer->SetBevelOuter(bvNone);
    footer->SetColor(clSilver);
    footer->SetBounds(0, top + 16, 500, 2 * (kHeight + 8) + 8);
    int column = 0;
    int row = 0;
    const auto add = [&](const wchar_t* caption) {
      auto* button = new TKorVISTAButton(&owner);
      button->SetParent(footer);
      button->SetColor(scheme);
      button->SetCaption(caption);
      button->Font().SetName(L"Segoe UI");
      button->Font().SetHeight(-15);
      button->SetBounds(8 + column * kStep, 8 + row * (kHeight + 8), kWidth, kHeight);
      if (++column == 5) {
        column = 0;
        ++row;
      }
      return button;
    };
    add(L"Installer");
    add(L"Hover")->SetState(bsHover);
    auto* pressed = add(L"Pressed");
    pressed->SetDown(true);
    pressed->SetState(bsPressed);
    add(L"Disabled")->SetEnabled(false);
    add(L"Flat")->SetFlat(true);
    add(L"Down")->SetDown(true);
    add(L"AllowDown")->SetAllowDown(true);
    auto* left = add(L"Left");
    DrawDiscGlyph(left->Glyph());
    auto* right = add(L"Right");
    DrawDiscGlyph(right->Glyph());
    right->SetGlyphLayout(glRight);
    auto* greyed = add(L"Glyph");
    DrawDiscGlyph(greyed->Glyph());
    greyed->SetEnabled(false);
    top += 16 + footer->Height() + 6;
  }
  area.SetHeight(top);
}});

}  // namespace
