// The header panel: the wizard's four page headers, then an empty sub-caption, a background
// picture and a glyph.

#include "GalleryPage.h"
#include "KorHeaderPanel.h"

using namespace vcl;

namespace {

constexpr TColor kInstallerBlue = 11826751;

// A panel with the settings every page header of the wizard has.
TKorHeaderPanel* AddHeader(TComponent& owner, TCustomPanel& area, int top, const std::wstring& mainCaption,
                           const std::wstring& subCaption) {
  auto* panel = new TKorHeaderPanel(&owner);
  panel->SetParent(&area);
  panel->SetBounds(0, top, 472, 57);
  panel->SetColor(clWhite);
  panel->SetBorderColor(clGray);
  THeaderCaptions& captions = panel->HeaderCaptions();
  captions.MainFont().SetName(L"Segoe UI");
  captions.MainFont().SetHeight(-15);
  captions.SubFont().SetName(L"Segoe UI");
  captions.SubFont().SetHeight(-12);
  captions.SetSubCaptionBorderSpace(20);
  captions.SetMainCaption(mainCaption);
  captions.SetSubCaption(subCaption);
  THeaderImage& image = panel->HeaderImage();
  image.SetHeaderStyle(hsGradient);
  image.SetGradientColor(kInstallerBlue);
  image.SetGradientSize(120);
  image.SetGlyphLeftSpace(12);
  return panel;
}

const TGalleryPageRegistrar kPage({L"Header panel", 310, [](TComponent& owner, TCustomPanel& area) {
  int top = 0;
  const auto add = [&](const std::wstring& mainCaption, const std::wstring& subCaption) {
    TKorHeaderPanel* panel = AddHeader(owner, area, top, mainCaption, subCaption);
    top += 62;
    return panel;
  };
  add(L"Nouvelle Tache", L"Choisissez une nouvelle tache");
  add(L"Choisissez votre IDE", L"Choisissez votre version de Delphi qui accueillera la KorrinVCL");
  add(L"Paquets et Composants", L"Choisissez les paquets \u00e0 installer (et les composants correspondants)");
  add(L"D\u00e9marrer l'installation", L"Cliquez sur installer pour lancer le process.");
  add(L"Sans sous-titre", L"");

  TKorHeaderPanel* picture = add(L"Image de fond", L"HeaderStyle hsImage");
  picture->HeaderImage().SetHeaderStyle(hsImage);
  TBitmap& background = picture->HeaderImage().BkgImage().Bitmap();
  background.SetSize(160, 55);
  for (int x = 0; x < 160; x += 8) {
    background.Canvas().Brush().SetColor(MakeRGB(255 - x / 2, 230 - x / 3, 200));
    background.Canvas().FillRect(Rect(x, 0, x + 8, 55));
  }

  TKorHeaderPanel* glyphPanel = add(L"Avec un glyphe", L"Le fond magenta du glyphe est transparent");
  TBitmap& glyph = glyphPanel->HeaderImage().Glyph().Bitmap();
  glyph.SetSize(32, 32);
  glyph.Canvas().Brush().SetColor(clFuchsia);
  glyph.Canvas().FillRect(Rect(0, 0, 32, 32));
  glyph.Canvas().Brush().SetColor(clGreen);
  glyph.Canvas().Pen().SetColor(clWhite);
  glyph.Canvas().Ellipse(2, 2, 30, 30);
  area.SetHeight(top);
}});

}  // namespace
