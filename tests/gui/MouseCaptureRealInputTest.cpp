// The mouse capture with real input: the pointer, the buttons and the capture are the system's,
// and the layer has to read them as Windows gives them. A pressed control holds the mouse alone;
// the control under the pointer hears of it when the capture has ended.

#include "GuiSupport.h"
#include "KorRBRadioButton.h"
#include "KorVISTAButton.h"
#include "RealInput.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;
namespace input = test::input;

namespace {

// A footer like the wizard's: a silver panel with two Vista buttons 7 pixels apart, in the part
// of the screen kept for real input.
class MouseCaptureRealInput : public testing::Test {
protected:
  void SetUp() override {
    host->SetBounds(0, 0, 520, 90);
    test::PlaceInInputArea(host.Form(), 40, 40);
    footer = new TPanel(&host.Form());
    footer->SetParent(&host.Form());
    footer->SetBevelOuter(bvNone);
    footer->SetColor(clSilver);
    footer->SetBounds(0, 0, 500, 50);
    previous = AddButton(L"previous", 255);
    next = AddButton(L"next", 367);
    test::DeliverInput();
  }

  TKorVISTAButton* AddButton(const std::wstring& name, int left) {
    auto* button = new TKorVISTAButton(&host.Form());
    button->SetParent(footer);
    button->SetBounds(left, 8, 105, 33);
    button->SetColor(scVista);
    button->OnClick = [this, name](TObject*) { clicks.push_back(name); };
    return button;
  }

  // The pointer's place: the middle of a button, or a free spot of the footer.
  POINT Middle(const TControl& control) { return test::ScreenPointOf(control, control.Width() / 2, control.Height() / 2); }
  POINT FooterSpot() { return test::ScreenPointOf(*footer, 20, 25); }

  static void Glide(POINT to) {
    input::GlideTo(to);
    test::DeliverInput();
  }
  static void PressLeft() {
    input::Press();
    test::DeliverInput();
  }
  static void ReleaseLeft() {
    input::Release();
    test::DeliverInput();
  }
  // The leave notice of a window the pointer left without a capture comes from the system's
  // leave tracking, a little later.
  static void WaitForLeave() { test::PumpFor(500); }

  static void ExpectLook(const TKorVISTAButton& button, TButtonState state, bool down) {
    EXPECT_EQ(button.State(), state);
    EXPECT_EQ(button.Down(), down);
  }

  test::TRealInputScope realInput;
  test::THostForm host;
  TPanel* footer = nullptr;
  TKorVISTAButton* previous = nullptr;
  TKorVISTAButton* next = nullptr;
  std::vector<std::wstring> clicks;
};

TEST_F(MouseCaptureRealInput, DragFromOneButtonOntoItsNeighbourLeavesNeitherPressed) {
  Glide(Middle(*previous));
  ExpectLook(*previous, bsHover, false);
  PressLeft();
  ExpectLook(*previous, bsPressed, true);

  Glide(Middle(*next));
  ExpectLook(*previous, bsIdle, false);  // dragged off, it looks released
  ExpectLook(*next, bsIdle, false);      // the held mouse is not its own

  ReleaseLeft();
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(::GetCapture(), nullptr);
  ExpectLook(*previous, bsIdle, false);
  ExpectLook(*next, bsHover, false);  // the capture has ended: now it is under the pointer

  Glide(FooterSpot());
  WaitForLeave();
  ExpectLook(*next, bsIdle, false);

  input::ClickAt(Middle(*next));
  test::DeliverInput();
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"next"});
}

TEST_F(MouseCaptureRealInput, HeldButtonLooksPressedOnlyWhileThePointerIsOverItAndClicksOnlyThere) {
  Glide(Middle(*previous));
  PressLeft();
  Glide(FooterSpot());
  ExpectLook(*previous, bsIdle, false);
  Glide(Middle(*previous));
  ExpectLook(*previous, bsPressed, true);
  Glide(FooterSpot());
  ReleaseLeft();
  EXPECT_TRUE(clicks.empty());
  ExpectLook(*previous, bsIdle, false);

  // A second press on the spot of the first one, as quick, would be a double click.
  test::PumpFor(static_cast<int>(::GetDoubleClickTime()) + 50);
  Glide(Middle(*previous));
  PressLeft();
  ReleaseLeft();
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"previous"});
  ExpectLook(*previous, bsHover, false);
}

TEST_F(MouseCaptureRealInput, RadioButtonPressedDraggedOffAndReleasedOutsideStaysUnchecked) {
  auto* radio = new TKorRBRadioButton(&host.Form());
  radio->SetParent(footer);
  radio->SetBounds(20, 15, 113, 17);
  radio->SetCaption(L"Delphi 7");
  test::DeliverInput();

  Glide(test::ScreenPointOf(*radio, 6, 8));
  PressLeft();
  Glide(Middle(*previous));
  ReleaseLeft();
  EXPECT_FALSE(radio->Checked());
  ExpectLook(*previous, bsHover, false);

  Glide(test::ScreenPointOf(*radio, 6, 8));
  PressLeft();
  ReleaseLeft();
  EXPECT_TRUE(radio->Checked());
}

// A press on a panel is the panel's: released over a windowless child of the panel, it still ends
// the panel's capture, and the child gets no click.
TEST_F(MouseCaptureRealInput, PressOnAPanelReleasedOverItsWindowlessChildEndsTheCapture) {
  auto* label = new TLabel(&host.Form());
  label->SetParent(footer);
  label->SetAutoSize(false);
  label->SetBounds(150, 10, 80, 30);
  label->SetCaption(L"Installer");
  int labelClicks = 0;
  label->OnClick = [&](TObject*) { ++labelClicks; };
  test::DeliverInput();

  Glide(FooterSpot());
  PressLeft();
  EXPECT_EQ(::GetCapture(), footer->Handle());
  Glide(test::ScreenPointOf(*label, 40, 15));
  ReleaseLeft();
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(labelClicks, 0);

  // The next click on the neighbouring button is that button's.
  input::ClickAt(Middle(*next));
  test::DeliverInput();
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"next"});
}

// A modal window that comes up while a button is held takes the capture: the button never sees
// its release, so it must not stay pressed, and the neighbour the pointer ends on is not pressed.
TEST_F(MouseCaptureRealInput, ModalWindowTakingTheCaptureFromAHeldButtonLeavesNothingPressed) {
  auto* dialog = new TForm(&host.Form());
  dialog->SetBounds(0, 0, 200, 100);
  test::PlaceInInputArea(*dialog, 600, 150);
  TTimer* release = new TTimer(dialog);
  release->SetEnabled(false);
  release->SetInterval(100);
  release->SetOnTimer([&](TObject*) {
    release->SetEnabled(false);
    input::GlideTo(Middle(*next));
    input::Release();
  });
  TTimer* close = new TTimer(dialog);
  close->SetEnabled(false);
  close->SetInterval(400);
  close->SetOnTimer([&](TObject*) {
    close->SetEnabled(false);
    dialog->SetModalResult(mrOk);
  });
  previous->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    release->SetEnabled(true);
    close->SetEnabled(true);
    dialog->ShowModal();
  };

  Glide(Middle(*previous));
  PressLeft();  // returns once the dialog has closed again
  test::DeliverInput();
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  ExpectLook(*previous, bsIdle, false);
  EXPECT_FALSE(next->Down());

  Glide(test::ScreenPointOf(*next, 30, 12));
  ExpectLook(*next, bsHover, false);
  input::ClickAt(Middle(*next));
  test::DeliverInput();
  EXPECT_EQ(clicks, std::vector<std::wstring>{L"next"});
  EXPECT_TRUE(test::ReportedErrors().empty());
}

}  // namespace
