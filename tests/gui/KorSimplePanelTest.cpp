// The simple panel: a fill and a one-pixel border line, nothing else; the wizard's arrangement of
// panels and page list.

#include "GuiSupport.h"
#include "KorPageList.h"
#include "KorSimplePanel.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

TKorSimplePanel* NewPanel(TComponent& owner, TWinControl* parent, const TRect& bounds) {
  auto* panel = new TKorSimplePanel(&owner);
  panel->SetParent(parent);
  panel->SetBoundsRect(bounds);
  return panel;
}

TEST(KorSimplePanel, DrawsItsFillInsideAOnePixelBorderAndNoCaptionOrBevel) {
  test::THostForm host;
  TKorSimplePanel* panel = NewPanel(host.Form(), &host.Form(), Bounds(10, 10, 12, 8));
  EXPECT_EQ(ColorText(panel->BorderColor()), ColorText(clGray));
  EXPECT_EQ(ColorText(panel->Color()), ColorText(clBtnFace));
  EXPECT_FALSE(panel->ParentColor());
  constexpr TColor kFill = 0x336699, kBorder = 0xCC3311;
  panel->SetColor(kFill);
  panel->SetBorderColor(kBorder);
  panel->SetCaption(L"Caption");
  auto image = test::PaintToBitmap(*panel);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge = x == 0 || y == 0 || x == 11 || y == 7;
      ASSERT_EQ(ColorText(PixelOf(*image, x, y)), ColorText(edge ? kBorder : kFill)) << x << "," << y;
    }
}

TEST(KorSimplePanel, AWhitePanelOnePixelHighIsOneWhiteLine) {
  test::THostForm host;
  host->SetColor(clBlack);
  TKorSimplePanel* line = NewPanel(host.Form(), &host.Form(), Bounds(0, 0, 470, 1));
  line->SetBorderColor(clWhite);
  // The border line covers every pixel of a panel one pixel high, whatever its fill: with a red
  // fill only the panel's own paint can make the line white, the background erase cannot.
  for (const TColor fill : {clWhite, clRed}) {
    line->SetColor(fill);
    auto image = test::PaintToBitmap(*line);
    for (int x = 0; x < 470; ++x)
      ASSERT_EQ(ColorText(PixelOf(*image, x, 0)), ColorText(clWhite)) << x << " on fill " << ColorText(fill);
  }
}

TEST(KorSimplePanel, BorderColorRepaintsOnlyWhenItChanges) {
  test::THostForm host;
  TKorSimplePanel* panel = NewPanel(host.Form(), &host.Form(), Bounds(10, 10, 50, 30));
  test::PumpMessages();
  ASSERT_FALSE(::GetUpdateRect(panel->Handle(), nullptr, FALSE));
  panel->SetBorderColor(clGray);
  EXPECT_FALSE(::GetUpdateRect(panel->Handle(), nullptr, FALSE));
  panel->SetBorderColor(clRed);
  EXPECT_TRUE(::GetUpdateRect(panel->Handle(), nullptr, FALSE));
  test::PumpMessages();
  auto image = test::PaintToBitmap(*panel);
  EXPECT_EQ(ColorText(PixelOf(*image, 0, 0)), ColorText(clRed));
}

TEST(KorSimplePanel, AResizeRedrawsTheWholePanelSoNoBorderLineStaysBehind) {
  test::THostForm host;
  TKorSimplePanel* panel = NewPanel(host.Form(), &host.Form(), Bounds(10, 10, 50, 30));
  test::PumpMessages();
  for (const TPoint size : {Point(80, 40), Point(50, 30)}) {
    panel->SetBounds(10, 10, size.x, size.y);
    RECT update{};
    ASSERT_TRUE(::GetUpdateRect(panel->Handle(), &update, FALSE)) << size.x;
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, size.x);
    EXPECT_EQ(update.bottom, size.y);
    test::PumpMessages();
  }
}

TEST(KorSimplePanel, WizardContentPanelHoldsThePageListOverTheFooterInsideItsBorder) {
  test::THostForm host;
  TForm& form = host.Form();
  form.BeginLoading();
  TKorSimplePanel* content = NewPanel(form, &form, Bounds(0, 0, 474, 406));
  auto* pages = new TKorPageList(&form);
  pages->SetParent(content);
  pages->SetBounds(1, 1, 472, 358);
  pages->SetAlign(alClient);
  TKorSimplePanel* footer = NewPanel(form, content, Bounds(1, 359, 472, 46));
  footer->SetAlign(alBottom);
  TKorSimplePanel* separator = NewPanel(form, footer, Bounds(1, 1, 470, 1));
  separator->SetAlign(alTop);
  form.EndLoading();
  content->SetBounds(0, 0, 474, 406);

  EXPECT_TRUE(pages->BoundsRect() == Bounds(1, 1, 472, 358));
  EXPECT_TRUE(footer->BoundsRect() == Bounds(1, 359, 472, 46));
  EXPECT_TRUE(separator->BoundsRect() == Bounds(1, 1, 470, 1));
  auto image = test::PaintToBitmap(*content);  // its border line stays in view around the children
  EXPECT_EQ(ColorText(PixelOf(*image, 0, 0)), ColorText(clGray));
  EXPECT_EQ(ColorText(PixelOf(*image, 473, 405)), ColorText(clGray));
}

}  // namespace
