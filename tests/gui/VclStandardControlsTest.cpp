// The standard controls of the component layer that forms are made of: the push button (a real
// system button, driven with real window messages), the image list and the picture control.

#include "GuiSupport.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
using test::PixelOf;

namespace {

// A dialog's row of buttons: OK (default), Cancel (cancel) and Help, beside a tree view that can
// hold the focus without being a button.
class Button : public testing::Test {
protected:
  void SetUp() override {
    ok = AddButton(L"OK", 10, mrOk);
    ok->SetDefault(true);
    cancel = AddButton(L"Annuler", 95, mrCancel);
    cancel->SetCancel(true);
    help = AddButton(L"Aide", 180, mrNone);
    other = new TTreeView(&host.Form());
    other->SetParent(&host.Form());
    other->SetBounds(10, 50, 100, 100);
    test::PumpMessages();
  }

  TButton* AddButton(const std::wstring& caption, int left, int modalResult) {
    auto* button = new TButton(&host.Form());
    button->SetParent(&host.Form());
    button->SetBounds(left, 10, 75, 25);
    button->SetCaption(caption);
    button->ModalResult = modalResult;
    button->OnClick = [this, caption](TObject*) { clicks.push_back(caption); };
    return button;
  }

  // A key pressed on the focused window, through the application's message loop.
  static void PressKey(WPARAM key) {
    HWND focus = ::GetFocus();
    ASSERT_NE(focus, nullptr);
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
    test::PumpMessages();
  }

  static bool ShowsDefaultFrame(TButton& button) {
    return (::GetWindowLongPtrW(button.Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  }

  test::THostForm host;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  TButton* help = nullptr;
  TTreeView* other = nullptr;
  std::vector<std::wstring> clicks;
};

TEST_F(Button, IsARealPushButtonWithItsCaption) {
  wchar_t text[32] = {};
  ::GetWindowTextW(ok->Handle(), text, 32);
  EXPECT_STREQ(text, L"OK");
  EXPECT_TRUE(::SendMessageW(ok->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
  EXPECT_TRUE(::GetWindowLongPtrW(ok->Handle(), GWL_STYLE) & WS_TABSTOP);
  cancel->SetCaption(L"Fermer");
  ::GetWindowTextW(cancel->Handle(), text, 32);
  EXPECT_STREQ(text, L"Fermer");
}

TEST_F(Button, AClickFiresOnClickOnceAndSetsTheFormsModalResult) {
  ::SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(host->ModalResult(), mrOk);

  // Pressed and released on it with the mouse.
  test::SendMouse(*cancel, WM_LBUTTONDOWN, 30, 12, MK_LBUTTON);
  test::SendMouse(*cancel, WM_LBUTTONUP, 30, 12);
  EXPECT_EQ(clicks, (std::vector<std::wstring>{L"OK", L"Annuler"}));
  EXPECT_EQ(host->ModalResult(), mrCancel);
  EXPECT_EQ(::GetCapture(), nullptr);

  // Pressed on it and released away from it: no click.
  test::SendMouse(*help, WM_LBUTTONDOWN, 30, 12, MK_LBUTTON);
  test::SendMouse(*help, WM_LBUTTONUP, 300, 200);
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Button, ClosesAModalFormWithItsModalResult) {
  auto* dialog = new TForm(&host.Form());
  dialog->SetBounds(100, 100, 200, 100);
  auto* button = new TButton(dialog);
  button->SetParent(dialog);
  button->ModalResult = mrOk;
  dialog->OnShow = [&](TObject*) { ::PostMessageW(button->Handle(), BM_CLICK, 0, 0); };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
}

TEST_F(Button, SpaceClicksTheFocusedButtonAndTabMovesOn) {
  help->SetFocus();
  ASSERT_EQ(::GetFocus(), help->Handle());
  test::SendKey(*help, WM_KEYDOWN, VK_SPACE);
  test::SendKey(*help, WM_KEYUP, VK_SPACE);
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"Aide"});

  PressKey(VK_TAB);
  EXPECT_EQ(::GetFocus(), other->Handle());
}

TEST_F(Button, EnterClicksTheFocusedButtonElseTheDefaultOneAndEscapeTheCancelOne) {
  other->SetFocus();
  EXPECT_TRUE(ShowsDefaultFrame(*ok));
  PressKey(VK_RETURN);
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(host->ModalResult(), mrOk);

  // A focused push button takes Enter itself, and the default frame with it.
  help->SetFocus();
  EXPECT_TRUE(ShowsDefaultFrame(*help));
  EXPECT_FALSE(ShowsDefaultFrame(*ok));
  PressKey(VK_RETURN);
  EXPECT_EQ(clicks, (std::vector<std::wstring>{L"OK", L"Aide"}));

  PressKey(VK_ESCAPE);
  EXPECT_EQ(clicks, (std::vector<std::wstring>{L"OK", L"Aide", L"Annuler"}));
  EXPECT_EQ(host->ModalResult(), mrCancel);

  other->SetFocus();
  EXPECT_TRUE(ShowsDefaultFrame(*ok));
  EXPECT_FALSE(ShowsDefaultFrame(*help));
}

TEST_F(Button, ADisabledButtonTakesNoKey) {
  ok->SetEnabled(false);
  EXPECT_FALSE(::IsWindowEnabled(ok->Handle()));
  other->SetFocus();
  PressKey(VK_RETURN);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(host->ModalResult(), mrNone);
}

// Image lists

// A strip of `colors.size()` images of 8 x 8, each a colour on a magenta ground with a magenta
// bottom-left corner, so every image shows its colour in its middle and its ground at its edge.
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& colors) {
  auto strip = std::make_unique<TBitmap>(8 * static_cast<int>(colors.size()), 8);
  strip->Canvas().Brush().SetColor(clFuchsia);
  strip->Canvas().FillRect(Rect(0, 0, strip->Width(), 8));
  for (size_t i = 0; i < colors.size(); ++i) {
    strip->Canvas().Brush().SetColor(colors[i]);
    strip->Canvas().FillRect(Rect(8 * static_cast<int>(i) + 2, 2, 8 * static_cast<int>(i) + 6, 6));
  }
  return strip;
}

std::unique_ptr<TBitmap> DrawnImage(TImageList& list, int index) {
  auto image = std::make_unique<TBitmap>(8, 8);
  list.Draw(image->Canvas(), 0, 0, index);
  return image;
}

TEST(ImageList, AddsTheImagesOfAStripWithTheirTransparency) {
  const int gdiBefore = test::GdiObjectCount();
  {
    TImageList list(nullptr, 8, 8);
    auto strip = Strip({clRed, clLime, clBlue});
    EXPECT_EQ(list.AddMasked(*strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 3);
    auto second = DrawnImage(list, 1);
    EXPECT_EQ(PixelOf(*second, 3, 3), clLime);
    EXPECT_EQ(PixelOf(*second, 0, 0), clWhite);  // the magenta ground is transparent

    // With a mask: white where transparent.
    TBitmap mask(16, 8);
    mask.Canvas().Brush().SetColor(clBlack);
    mask.Canvas().FillRect(Rect(0, 0, 8, 8));  // the first image shows whole
    EXPECT_EQ(list.Add(*Strip({clYellow, clAqua}), &mask), 3);
    EXPECT_EQ(list.Count(), 5);
    auto opaque = DrawnImage(list, 3);
    EXPECT_EQ(PixelOf(*opaque, 3, 3), clYellow);
    EXPECT_EQ(PixelOf(*opaque, 0, 0), clFuchsia);
    auto hidden = DrawnImage(list, 4);
    EXPECT_EQ(PixelOf(*hidden, 3, 3), clWhite);

    // A new size empties the list.
    list.SetSize(16, 16);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(list.Handle(), nullptr);
  }
  EXPECT_EQ(test::GdiObjectCount(), gdiBefore);
}

// Pictures

// A 2 x 2 picture: red, lime / blue, magenta (the bottom-left pixel, blue, is its transparent colour).
void FillQuarters(TBitmap& bitmap) {
  bitmap.SetSize(2, 2);
  bitmap.Canvas().SetPixel(0, 0, clRed);
  bitmap.Canvas().SetPixel(1, 0, clLime);
  bitmap.Canvas().SetPixel(0, 1, clBlue);
  bitmap.Canvas().SetPixel(1, 1, clFuchsia);
}

class Image : public testing::Test {
protected:
  void SetUp() override {
    host->SetColor(clWhite);
    image = new TImage(&host.Form());
    image->SetParent(&host.Form());
    image->SetBounds(10, 10, 10, 10);
    FillQuarters(image->Picture().Bitmap());
  }
  TColor At(int x, int y) { return PixelOf(*test::PaintToBitmap(*image), x, y); }

  test::THostForm host;
  TImage* image = nullptr;
};

TEST_F(Image, DrawsThePictureAtItsSizeCentredOrStretched) {
  EXPECT_EQ(At(0, 0), clRed);
  EXPECT_EQ(At(1, 1), clFuchsia);
  EXPECT_EQ(At(2, 2), clWhite);

  image->SetCenter(true);
  EXPECT_TRUE(image->DestRect() == Rect(4, 4, 6, 6));
  EXPECT_EQ(At(4, 4), clRed);
  EXPECT_EQ(At(5, 4), clLime);
  EXPECT_EQ(At(0, 0), clWhite);

  image->SetStretch(true);
  EXPECT_TRUE(image->DestRect() == Rect(0, 0, 10, 10));
  EXPECT_EQ(At(2, 2), clRed);
  EXPECT_EQ(At(7, 2), clLime);
  EXPECT_EQ(At(2, 7), clBlue);
  EXPECT_EQ(At(9, 9), clFuchsia);
}

TEST_F(Image, TransparentShowsTheParentWhereThePictureHasItsTransparentColour) {
  image->SetTransparent(true);
  EXPECT_EQ(At(0, 1), clWhite);
  EXPECT_EQ(At(0, 0), clRed);
  // A picture given later is transparent too.
  TBitmap other;
  FillQuarters(other);
  image->Picture().SetGraphic(&other);
  EXPECT_EQ(At(0, 1), clWhite);
}

TEST_F(Image, AutoSizeTakesThePicturesSize) {
  image->SetAutoSize(true);
  EXPECT_TRUE(image->BoundsRect() == Bounds(10, 10, 2, 2));
  image->Picture().Bitmap().SetSize(30, 20);
  EXPECT_TRUE(image->BoundsRect() == Bounds(10, 10, 30, 20));
}

}  // namespace
