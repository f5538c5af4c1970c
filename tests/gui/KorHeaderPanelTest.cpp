// The header panel: its gradient strip, border, background picture, glyph and captions as it
// paints, and which setters repaint it.

#include "GuiSupport.h"
#include "KorHeaderPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kInstallerBlue = 0x00B4763F;

bool RepaintRequested(TWinControl& control) { return ::GetUpdateRect(control.Handle(), nullptr, FALSE) != 0; }
void MarkPainted(TWinControl& control) { ::ValidateRect(control.Handle(), nullptr); }

// The smallest rectangle holding every pixel that differs between two images of one size and
// that `select` accepts in `changed`.
std::optional<TRect> InkBox(TBitmap& plain, TBitmap& changed, const std::function<bool(TColor)>& select) {
  return test::BoundsOfPoints(Rect(0, 0, plain.Width(), plain.Height()), [&](int x, int y) {
    const TColor pixel = PixelOf(changed, x, y);
    return pixel != PixelOf(plain, x, y) && select(pixel);
  });
}

bool Reddish(TColor c) { return RedOf(c) > BlueOf(c); }
bool Bluish(TColor c) { return BlueOf(c) > RedOf(c); }

std::string BoxText(const std::optional<TRect>& box) {
  if (!box) return "none";
  return std::to_string(box->left) + "," + std::to_string(box->top) + "," + std::to_string(box->right) + "," +
         std::to_string(box->bottom);
}

// A panel as on the wizard's pages: 472 x 57, white, grey border, the installer's blue strip.
class HeaderPanel : public testing::Test {
protected:
  HeaderPanel() {
    panel = new TKorHeaderPanel(&host.Form());
    panel->SetParent(&host.Form());
    panel->SetBounds(0, 0, 472, 57);
    THeaderCaptions& captions = panel->HeaderCaptions();
    captions.MainFont().SetName(L"Segoe UI");
    captions.MainFont().SetHeight(-15);
    captions.SubFont().SetName(L"Segoe UI");
    captions.SubFont().SetHeight(-12);
    panel->HeaderImage().SetGradientColor(kInstallerBlue);
  }

  std::unique_ptr<TBitmap> Paint() { return test::PaintToBitmap(*panel); }

  test::THostForm host;
  TKorHeaderPanel* panel;
};

TEST_F(HeaderPanel, ANewPanelStartsWithItsDefaults) {
  auto* fresh = new TKorHeaderPanel(&host.Form());  // none of the fixture's settings
  EXPECT_EQ(fresh->Width(), 185);
  EXPECT_EQ(fresh->Height(), 41);
  EXPECT_EQ(ColorText(fresh->Color()), ColorText(clWhite));
  EXPECT_EQ(ColorText(fresh->BorderColor()), ColorText(clGray));
  EXPECT_NE(fresh->ControlStyle & csAcceptsControls, 0u);
  EXPECT_TRUE(fresh->DoubleBuffered);
  EXPECT_EQ(fresh->Align(), alNone);
  EXPECT_EQ(fresh->Anchors, akLeft | akTop);
  EXPECT_TRUE(fresh->Visible());

  const THeaderCaptions& captions = fresh->HeaderCaptions();
  const TFont platformFont;
  EXPECT_EQ(captions.MainCaption(), L"");
  EXPECT_EQ(captions.SubCaption(), L"");
  EXPECT_TRUE(captions.MainFont().SameAs(platformFont));
  EXPECT_TRUE(captions.SubFont().SameAs(platformFont));
  EXPECT_EQ(captions.SubCaptionBorderSpace(), 20);

  THeaderImage& image = fresh->HeaderImage();
  EXPECT_FALSE(image.BkgImage().HasGraphic());
  EXPECT_FALSE(image.Glyph().HasGraphic());
  EXPECT_EQ(image.GlyphLeftSpace(), 12);
  EXPECT_EQ(ColorText(image.GradientColor()), ColorText(0x00DEC5B8));
  EXPECT_EQ(image.GradientSize(), 120);
  EXPECT_EQ(image.HeaderStyle(), hsGradient);
}

TEST_F(HeaderPanel, GradientStripSpansTheRightOfTheBandInsideTheBorder) {
  auto image = Paint();
  for (int y = 1; y <= 55; ++y) {
    EXPECT_EQ(ColorText(PixelOf(*image, 351, y)), "$00FFFFFF") << y;
    EXPECT_EQ(ColorText(PixelOf(*image, 352, y)), "$00FEFEFD") << y;
    EXPECT_EQ(ColorText(PixelOf(*image, 470, y)), "$00B47740") << y;
    EXPECT_EQ(PixelOf(*image, 0, y), clGray) << y;
    EXPECT_EQ(PixelOf(*image, 471, y), clGray) << y;
  }
  for (int x = 0; x < 472; ++x) {
    EXPECT_EQ(PixelOf(*image, x, 0), clGray) << x;
    EXPECT_EQ(PixelOf(*image, x, 56), clGray) << x;
  }
  for (int x = 1; x < 352; ++x) ASSERT_EQ(PixelOf(*image, x, 28), clWhite) << x;

  panel->SetBorderColor(clRed);
  image = Paint();
  EXPECT_EQ(PixelOf(*image, 0, 0), clRed);
  EXPECT_EQ(PixelOf(*image, 471, 56), clRed);
}

TEST_F(HeaderPanel, GradientWiderThanThePanelIsClippedAndOnePixelWideIsEmpty) {
  panel->SetWidth(200);
  panel->HeaderImage().SetGradientSize(400);  // the strip starts 200 pixels left of the panel
  auto image = Paint();
  EXPECT_EQ(PixelOf(*image, 0, 20), clGray);
  EXPECT_EQ(ColorText(PixelOf(*image, 1, 20)), "$00D9B99D");  // band 129 of 256 over 399 pixels
  EXPECT_EQ(ColorText(PixelOf(*image, 198, 20)), ColorText(kInstallerBlue));

  panel->HeaderImage().SetGradientSize(1);
  image = Paint();
  for (int x = 1; x < 199; ++x) ASSERT_EQ(PixelOf(*image, x, 20), clWhite) << x;
  EXPECT_EQ(PixelOf(*image, 199, 20), clGray);
}

TEST_F(HeaderPanel, BackgroundPictureSitsInTheBottomRightCorner) {
  panel->HeaderImage().SetHeaderStyle(hsImage);
  auto plain = Paint();  // no picture: plain colour and border
  for (int x = 1; x < 471; ++x) ASSERT_EQ(PixelOf(*plain, x, 28), clWhite) << x;

  TPicture picture;
  TBitmap& bitmap = picture.Bitmap();
  bitmap.SetSize(20, 10);
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.Canvas().FillRect(Rect(0, 0, 20, 10));
  bitmap.Canvas().SetPixel(0, 0, clRed);
  panel->HeaderImage().SetBkgImage(picture);
  auto image = Paint();
  EXPECT_EQ(PixelOf(*image, 451, 46), clRed);   // (W - 20 - 1, H - 10 - 1)
  EXPECT_EQ(PixelOf(*image, 470, 55), clBlue);
  EXPECT_EQ(PixelOf(*image, 450, 46), clWhite);
  EXPECT_EQ(PixelOf(*image, 451, 45), clWhite);
  EXPECT_EQ(PixelOf(*image, 471, 55), clGray);
  EXPECT_EQ(PixelOf(*image, 470, 56), clGray);
  EXPECT_EQ(PixelOf(*image, 460, 28), clWhite);  // no gradient with hsImage
}

TEST_F(HeaderPanel, BitmapGlyphIsTransparentByItsBottomLeftPixel) {
  panel->HeaderImage().SetHeaderStyle(hsNone);
  TPicture picture;
  TBitmap& glyph = picture.Bitmap();
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(10, 7);
  glyph.Canvas().Brush().SetColor(clRed);
  glyph.Canvas().FillRect(Rect(0, 0, 10, 7));
  glyph.Canvas().Brush().SetColor(clBlue);
  glyph.Canvas().FillRect(Rect(2, 2, 8, 5));
  glyph.Canvas().SetPixel(5, 3, clRed);
  panel->HeaderImage().SetGlyph(picture);

  auto image = Paint();
  // At (472 - 10 - 12, 57 div 2 - 7 div 2) = (450, 25).
  EXPECT_EQ(PixelOf(*image, 452, 27), clBlue);
  EXPECT_EQ(PixelOf(*image, 457, 29), clBlue);
  EXPECT_EQ(PixelOf(*image, 455, 28), clWhite);  // red inside the glyph is transparent too
  EXPECT_EQ(PixelOf(*image, 450, 25), clWhite);
  EXPECT_EQ(PixelOf(*image, 459, 31), clWhite);
  EXPECT_EQ(PixelOf(*image, 451, 27), clWhite);
  EXPECT_EQ(PixelOf(*image, 458, 27), clWhite);
  // The stored glyph keeps what the paint made of it.
  auto* stored = dynamic_cast<TBitmap*>(panel->HeaderImage().Glyph().Graphic());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->PixelFormat(), pf24bit);
  EXPECT_TRUE(stored->Transparent());
}

// Captions are compared by where they show: the box of the red (main) and blue (sub) pixels they
// change against those the expected texts, drawn with the same fonts at the expected points,
// change.
TEST_F(HeaderPanel, CaptionsSitInTheUpperAndLowerThirdsOrTheMiddle) {
  panel->HeaderImage().SetHeaderStyle(hsNone);
  THeaderCaptions& captions = panel->HeaderCaptions();
  captions.MainFont().SetColor(clRed);
  captions.SubFont().SetColor(clBlue);
  auto plain = Paint();

  struct Case {
    const wchar_t* main;
    const wchar_t* sub;
    int space;
    int mainY;  // before the text's half height is taken off; -1: no main text
    int subX, subY;
  };
  const Case cases[] = {
      {L"Nouvelle Tache", L"Choisissez une nouvelle tache", 20, 19, 30, 38},
      {L"Nouvelle Tache", L"", 20, 28, 0, 0},
      {L"", L"Choisissez une nouvelle tache", 20, -1, 30, 38},
      {L"Nouvelle Tache", L"Choisissez", 40, 19, 50, 38},
  };
  for (const Case& c : cases) {
    captions.SetMainCaption(c.main);
    captions.SetSubCaption(c.sub);
    captions.SetSubCaptionBorderSpace(c.space);
    auto image = Paint();

    TBitmap reference;
    reference.Assign(*plain);
    TCanvas& canvas = reference.Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().Assign(captions.MainFont());
    if (c.mainY >= 0) canvas.TextOut(10, c.mainY - canvas.TextHeight(c.main) / 2, c.main);
    if (*c.sub != 0) {
      canvas.Font().Assign(captions.SubFont());
      canvas.TextOut(c.subX, c.subY - canvas.TextHeight(c.sub) / 2, c.sub);
    }
    const auto name = testing::PrintToString(std::wstring(c.main) + L"|" + c.sub);
    EXPECT_EQ(BoxText(InkBox(*plain, *image, Reddish)), BoxText(InkBox(*plain, reference, Reddish))) << name;
    EXPECT_EQ(BoxText(InkBox(*plain, *image, Bluish)), BoxText(InkBox(*plain, reference, Bluish))) << name;
    EXPECT_EQ(InkBox(*plain, reference, Reddish).has_value(), *c.main != 0) << name;
    EXPECT_EQ(InkBox(*plain, reference, Bluish).has_value(), *c.sub != 0) << name;
  }
}

TEST_F(HeaderPanel, SettersRepaintOnlyOnChange) {
  THeaderCaptions& captions = panel->HeaderCaptions();
  THeaderImage& image = panel->HeaderImage();
  TFont otherFont;
  TPicture otherPicture;
  struct Case {
    const char* name;
    std::function<void()> same, changed;
  };
  const Case cases[] = {
      {"MainCaption", [&] { captions.SetMainCaption(L""); }, [&] { captions.SetMainCaption(L"D\u00e9marrer"); }},
      {"SubCaption", [&] { captions.SetSubCaption(L""); }, [&] { captions.SetSubCaption(L"Cliquez"); }},
      {"MainFont", [&] { captions.SetMainFont(captions.MainFont()); }, [&] { captions.SetMainFont(otherFont); }},
      {"SubFont", [&] { captions.SetSubFont(captions.SubFont()); }, [&] { captions.SetSubFont(otherFont); }},
      {"SubCaptionBorderSpace", [&] { captions.SetSubCaptionBorderSpace(20); },
       [&] { captions.SetSubCaptionBorderSpace(25); }},
      {"BkgImage", [&] { image.SetBkgImage(image.BkgImage()); }, [&] { image.SetBkgImage(otherPicture); }},
      {"Glyph", [&] { image.SetGlyph(image.Glyph()); }, [&] { image.SetGlyph(otherPicture); }},
      {"GlyphLeftSpace", [&] { image.SetGlyphLeftSpace(12); }, [&] { image.SetGlyphLeftSpace(4); }},
      {"GradientColor", [&] { image.SetGradientColor(kInstallerBlue); }, [&] { image.SetGradientColor(clRed); }},
      {"GradientSize", [&] { image.SetGradientSize(120); }, [&] { image.SetGradientSize(60); }},
      {"HeaderStyle", [&] { image.SetHeaderStyle(hsGradient); }, [&] { image.SetHeaderStyle(hsImage); }},
      {"BorderColor", [&] { panel->SetBorderColor(clGray); }, [&] { panel->SetBorderColor(clBlack); }},
      // Changes made inside the owned fonts and pictures are not seen.
      {"owned objects", [&] {
         captions.MainFont().SetHeight(-30);
         image.Glyph().Bitmap().SetSize(4, 4);
       },
       [&] { panel->SetHeaderCaptions(captions); }},
  };
  for (const Case& c : cases) {
    MarkPainted(*panel);
    c.same();
    EXPECT_FALSE(RepaintRequested(*panel)) << c.name;
    c.changed();
    EXPECT_TRUE(RepaintRequested(*panel)) << c.name;
  }
}

TEST_F(HeaderPanel, WholeSettingsObjectsAreCopiedIntoTheOwnedOnes) {
  THeaderCaptions captions(nullptr);
  captions.SetMainCaption(L"Paquets et Composants");
  captions.SetSubCaption(L"Choisissez les paquets");
  captions.MainFont().SetHeight(-20);
  captions.SetSubCaptionBorderSpace(5);
  THeaderImage settings(nullptr);
  settings.SetHeaderStyle(hsImage);
  settings.SetGradientSize(30);
  settings.Glyph().Bitmap().SetSize(3, 3);

  MarkPainted(*panel);
  panel->SetHeaderCaptions(captions);
  panel->SetHeaderImage(settings);
  EXPECT_TRUE(RepaintRequested(*panel));
  EXPECT_EQ(panel->HeaderCaptions().MainCaption(), L"Paquets et Composants");
  EXPECT_EQ(panel->HeaderCaptions().SubCaption(), L"Choisissez les paquets");
  EXPECT_EQ(panel->HeaderCaptions().MainFont().Height(), -20);
  EXPECT_EQ(panel->HeaderCaptions().SubCaptionBorderSpace(), 5);
  EXPECT_EQ(panel->HeaderImage().HeaderStyle(), hsImage);
  EXPECT_EQ(panel->HeaderImage().GradientSize(), 30);
  EXPECT_EQ(panel->HeaderImage().Glyph().Width(), 3);
  EXPECT_NE(panel->HeaderImage().Glyph().Graphic(), settings.Glyph().Graphic());
}

TEST_F(HeaderPanel, ResizingRepaintsWithTheStripAnchoredRight) {
  MarkPainted(*panel);
  ::SendMessageW(panel->Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(472, 57));
  EXPECT_TRUE(RepaintRequested(*panel));

  panel->SetAlign(alTop);  // as wide as the form's client area
  const int width = panel->Width();
  ASSERT_GT(width, 472);
  auto image = Paint();
  EXPECT_EQ(ColorText(PixelOf(*image, width - 120, 20)), "$00FEFEFD");
  EXPECT_EQ(PixelOf(*image, width - 121, 20), clWhite);
  EXPECT_EQ(ColorText(PixelOf(*image, width - 2, 20)), "$00B47740");
  EXPECT_EQ(PixelOf(*image, width - 1, 20), clGray);
}

TEST_F(HeaderPanel, ManyPaintsLeakNoGdiObjects) {
  panel->HeaderCaptions().SetMainCaption(L"Choisissez votre IDE");
  panel->HeaderCaptions().SetSubCaption(L"Choisissez votre version de Delphi qui accueillera la KorrinVCL");
  TPicture picture;
  picture.Bitmap().SetSize(16, 16);
  panel->HeaderImage().SetGlyph(picture);
  Paint();
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 100; ++i) {
    panel->HeaderImage().SetHeaderStyle(i % 2 == 0 ? hsGradient : hsImage);
    Paint();
  }
  EXPECT_EQ(test::GdiObjectCount(), before);
}

// The gradient is kept between paints: after any change a panel paints as a new panel made with
// the final settings does.
TEST_F(HeaderPanel, AfterAChangeAPanelPaintsAsANewPanelWithTheSameSettings) {
  const std::pair<const char*, std::function<void(TKorHeaderPanel&)>> changes[] = {
      {"gradient colour", [](TKorHeaderPanel& p) { p.HeaderImage().SetGradientColor(clRed); }},
      {"panel colour", [](TKorHeaderPanel& p) { p.SetColor(clYellow); }},
      {"gradient size", [](TKorHeaderPanel& p) { p.HeaderImage().SetGradientSize(60); }},
      {"height", [](TKorHeaderPanel& p) { p.SetHeight(40); }},
      {"captions", [](TKorHeaderPanel& p) {
         p.HeaderCaptions().SetMainCaption(L"Choisissez votre IDE");
         p.HeaderCaptions().SetSubCaption(L"Une version de Delphi");
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    auto* kept = new TKorHeaderPanel(&host.Form());
    kept->SetParent(&host.Form());
    kept->SetBounds(0, 0, 472, 57);
    kept->HeaderImage().SetGradientColor(kInstallerBlue);
    test::PaintToBitmap(*kept);
    change(*kept);
    auto changed = test::PaintToBitmap(*kept);

    // Set up before it has a window, so that no paint sees the settings before the change.
    auto* fresh = new TKorHeaderPanel(&host.Form());
    fresh->SetBounds(0, 60, 472, 57);
    fresh->HeaderImage().SetGradientColor(kInstallerBlue);
    change(*fresh);
    fresh->SetParent(&host.Form());
    auto expected = test::PaintToBitmap(*fresh);
    EXPECT_FALSE(test::DifferenceBox(*changed, *expected).has_value());
    TComponent::Free(kept);
    TComponent::Free(fresh);
  }
}

}  // namespace
