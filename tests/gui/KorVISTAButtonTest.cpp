// The Vista button with real window messages: its state table (mouse, Enter key, focus), toggling,
// the owner form's modal result, Cancel and Default, its minimum height, when it repaints, and
// what it paints over its parent's colour.

#include "GuiSupport.h"
#include "KorVISTAButton.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::PixelOf;

namespace {

// Counts its paints.
class TCountingButton : public TKorVISTAButton {
public:
  using TKorVISTAButton::TKorVISTAButton;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TKorVISTAButton::Paint();
  }
};

// A wizard-like footer: a silver panel holding one scVista button of 105 x 33. The cursor and the
// mouse messages are kept in agreement: the button asks where the cursor is when it is released.
class VistaButton : public testing::Test {
protected:
  void SetUp() override {
    TKorVISTAButton::LeftButtonStateHook = [this] { return leftHeld; };
    ::SetCursorPos(0, 0);
    // Away from the forms of other tests that run at the same time: moving the cursor sends mouse
    // moves to whatever window lies under it.
    host->SetBounds(500, 500, 520, 90);
    footer = new TPanel(&host.Form());
    footer->SetParent(&host.Form());
    footer->SetBevelOuter(bvNone);
    footer->SetColor(clSilver);
    footer->SetBounds(0, 0, 500, 50);
    button = new TCountingButton(&host.Form());
    button->SetParent(footer);
    button->SetBounds(360, 8, 105, 33);
    button->SetColor(scVista);
    button->OnClick = [this](TObject*) {
      ++clicks;
      stateAtClick = button->State();
    };
    button->OnMouseEnter = [this](TObject* sender) { events.push_back(sender == button ? "enter" : "?"); };
    button->OnMouseLeave = [this](TObject* sender) { events.push_back(sender == button ? "leave" : "?"); };
    test::PumpMessages();
  }
  void TearDown() override { TKorVISTAButton::LeftButtonStateHook = nullptr; }

  void MoveOntoButton() {
    const TPoint point = button->ClientToScreen(Point(50, 15));
    ::SetCursorPos(point.x, point.y);
    test::SendMouse(*button, WM_MOUSEMOVE, 50, 15, leftHeld ? MK_LBUTTON : 0);
  }
  void MoveOffButton() {
    ::SetCursorPos(0, 0);
    // While the button is held it has the capture and gets the move itself, off its own area.
    if (button->MouseCapture()) {
      const TPoint point = button->ScreenToClient(footer->ClientToScreen(Point(5, 5)));
      test::SendMouse(*button, WM_MOUSEMOVE, point.x, point.y, MK_LBUTTON);
    } else {
      test::SendMouse(*footer, WM_MOUSEMOVE, 5, 5, leftHeld ? MK_LBUTTON : 0);
    }
  }
  void PressLeft() {
    leftHeld = true;
    test::SendMouse(*button, WM_LBUTTONDOWN, 50, 15, MK_LBUTTON);
  }
  void ReleaseLeft(int x = 50, int y = 15) {
    leftHeld = false;
    test::SendMouse(*button, WM_LBUTTONUP, x, y);
  }
  void ExpectLook(TButtonState state, bool down) {
    EXPECT_EQ(button->State(), state);
    EXPECT_EQ(button->Down(), down);
  }

  test::THostForm host;
  TPanel* footer = nullptr;
  TCountingButton* button = nullptr;
  bool leftHeld = false;
  int clicks = 0;
  TButtonState stateAtClick = bsIdle;
  std::vector<std::string> events;
};

TEST_F(VistaButton, StartsAsAPlainUbuntuButtonOfItsOwnSize) {
  TUniqueComponent<TKorVISTAButton> fresh(new TKorVISTAButton(nullptr));
  EXPECT_EQ(fresh->Width(), 75);
  EXPECT_EQ(fresh->Height(), 25);
  EXPECT_EQ(fresh->Color(), scUbuntu);
  EXPECT_EQ(fresh->State(), bsIdle);
  EXPECT_EQ(fresh->Alignment(), taCenter);
  EXPECT_EQ(fresh->GlyphLayout(), glLeft);
  EXPECT_EQ(fresh->ModalResult, 0);
  EXPECT_FALSE(fresh->TabStop);
  EXPECT_TRUE(fresh->ParentColor());
  EXPECT_TRUE(fresh->DoubleBuffered);
  EXPECT_FALSE(fresh->Glyph().HasGraphic());
}

TEST_F(VistaButton, HoverPressAndReleaseInsideClicksWhileTheButtonStillLooksPressed) {
  MoveOntoButton();
  ExpectLook(bsHover, false);
  PressLeft();
  ExpectLook(bsPressed, true);
  EXPECT_TRUE(button->Focused());
  ReleaseLeft();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(stateAtClick, bsPressed);
  ExpectLook(bsHover, false);
  MoveOffButton();
  ExpectLook(bsIdle, false);
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(VistaButton, HeldButtonShowsThePressOnlyWhileThePointerIsOverIt) {
  MoveOntoButton();
  PressLeft();
  MoveOffButton();
  ExpectLook(bsIdle, false);
  MoveOntoButton();
  ExpectLook(bsPressed, true);
  MoveOffButton();
  ExpectLook(bsIdle, false);
  ReleaseLeft(-20, -20);
  EXPECT_EQ(clicks, 0);
  ExpectLook(bsIdle, false);

  // Dragged onto the button from elsewhere with the button held.
  leftHeld = true;
  MoveOntoButton();
  ExpectLook(bsPressed, true);
}

TEST_F(VistaButton, EveryMouseButtonSetsTheFormsModalResultButOnlyTheLeftPresses) {
  button->ModalResult = mrOk;
  MoveOntoButton();
  test::SendMouse(*button, WM_RBUTTONDOWN, 50, 15, MK_RBUTTON);
  EXPECT_EQ(host->ModalResult(), mrOk);
  ExpectLook(bsHover, false);
  test::SendMouse(*button, WM_RBUTTONUP, 50, 15);
  EXPECT_EQ(clicks, 0);
  ExpectLook(bsHover, false);

  host->SetModalResult(mrNone);
  button->ModalResult = mrCancel;
  PressLeft();
  EXPECT_EQ(host->ModalResult(), mrCancel);
  ReleaseLeft();
  host->SetModalResult(mrNone);
}

TEST_F(VistaButton, EnterKeyPressesOnceHoweverLongItIsHeldAndClicksOnRelease) {
  button->SetAllowDown(true);  // every press toggles Down, so a second press would show
  button->ModalResult = mrOk;
  button->SetFocus();
  test::SendKey(*button, WM_KEYDOWN, VK_RETURN);
  test::SendKey(*button, WM_KEYDOWN, VK_RETURN);  // auto-repeat
  ExpectLook(bsPressed, true);
  EXPECT_EQ(clicks, 0);
  test::SendKey(*button, WM_KEYUP, VK_RETURN);
  EXPECT_EQ(clicks, 1);
  ExpectLook(bsIdle, true);  // the pointer is elsewhere; a toggle button stays down
  EXPECT_EQ(host->ModalResult(), mrNone);
  test::SendKey(*button, WM_KEYUP, VK_RETURN);
  test::SendKey(*button, WM_KEYDOWN, VK_SPACE);
  test::SendKey(*button, WM_KEYUP, VK_SPACE);
  EXPECT_EQ(clicks, 1);
  ExpectLook(bsIdle, true);
}

TEST_F(VistaButton, LosingTheFocusRepaintsAndIdlesTheButtonUnlessThePointerIsOverIt) {
  auto* other = new TPanel(&host.Form());
  other->SetParent(&host.Form());
  for (bool pointerOver : {false, true}) {
    SCOPED_TRACE(pointerOver ? "pointer over" : "pointer away");
    if (pointerOver) {
      const TPoint point = button->ClientToScreen(Point(50, 15));
      ::SetCursorPos(point.x, point.y);
    }
    button->SetFocus();
    button->SetState(bsHover);
    const int paints = button->Paints;
    other->SetFocus();
    EXPECT_FALSE(button->Focused());
    EXPECT_EQ(button->State(), pointerOver ? bsHover : bsIdle);
    EXPECT_GT(button->Paints, paints);
  }
}

TEST_F(VistaButton, AllowDownKeepsTheButtonDownBetweenClicksAndPaintsItFromTheDownRow) {
  button->SetAllowDown(true);
  MoveOntoButton();
  PressLeft();
  ExpectLook(bsPressed, true);
  ReleaseLeft();
  ExpectLook(bsHover, true);
  MoveOffButton();
  ExpectLook(bsIdle, true);
  EXPECT_EQ(PixelOf(*test::PaintToBitmap(*button), 52, 0), 0x0000FFu);  // scVista, Down, idle: c0

  MoveOntoButton();
  PressLeft();
  ExpectLook(bsHover, false);  // the press that releases it
  ReleaseLeft();
  ExpectLook(bsHover, false);
  MoveOffButton();
  EXPECT_EQ(PixelOf(*test::PaintToBitmap(*button), 52, 0), 0x808080u);
  EXPECT_EQ(clicks, 2);
}

TEST_F(VistaButton, DoubleClickPressesTwiceAndItsSecondReleaseIsNoClick) {
  int doubleClicks = 0;
  button->OnDblClick = [&](TObject*) { ++doubleClicks; };
  button->SetAllowDown(true);
  MoveOntoButton();
  PressLeft();
  ReleaseLeft();
  ExpectLook(bsHover, true);
  leftHeld = true;
  test::SendMouse(*button, WM_LBUTTONDBLCLK, 50, 15, MK_LBUTTON);
  ExpectLook(bsPressed, true);  // toggled twice
  ReleaseLeft();
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(VistaButton, HeightNeverGoesBelowFivePixels) {
  button->SetHeight(3);
  EXPECT_EQ(button->Height(), 5);
  EXPECT_EQ(button->ClientHeight(), 5);
  button->SetHeight(6);
  EXPECT_EQ(button->Height(), 6);
}

TEST_F(VistaButton, SettersRepaintOnlyWhenTheValueChanges) {
  const std::vector<std::pair<const char*, std::function<void()>>> setters = {
      {"Caption", [&] { button->SetCaption(L"Suivant"); }},
      {"Color", [&] { button->SetColor(scUbuntu); }},
      {"Alignment", [&] { button->SetAlignment(taLeftJustify); }},
      {"GlyphLayout", [&] { button->SetGlyphLayout(glRight); }},
      {"Flat", [&] { button->SetFlat(true); }},
      {"Down", [&] { button->SetDown(true); }},
      {"AllowDown", [&] { button->SetAllowDown(true); }},
      {"State", [&] { button->SetState(bsHover); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    const int paints = button->Paints;
    set();
    EXPECT_EQ(button->Paints, paints + 1);
    set();
    EXPECT_EQ(button->Paints, paints + 1);
  }
  EXPECT_EQ(button->Caption(), L"Suivant");
  wchar_t text[32] = {};
  ::GetWindowTextW(button->Handle(), text, 32);
  EXPECT_EQ(std::wstring(text), L"Suivant") << "the window's text follows the caption";

  const int paints = button->Paints;
  button->SetEnabled(false);
  EXPECT_GT(button->Paints, paints);
}

TEST_F(VistaButton, PaintsItsFaceOverTheParentsColourAndFromRowZeroWhenDisabled) {
  auto image = test::PaintToBitmap(*button);
  EXPECT_EQ(PixelOf(*image, 0, 0), clSilver);
  EXPECT_EQ(PixelOf(*image, 1, 0), 0xAAAAAAu);
  EXPECT_EQ(PixelOf(*image, 52, 0), 0x808080u);
  EXPECT_EQ(PixelOf(*image, 52, 1), clSilver);

  button->SetEnabled(false);
  button->SetState(bsPressed);
  image = test::PaintToBitmap(*button);
  EXPECT_EQ(PixelOf(*image, 52, 0), 0xC1C0BBu);
  EXPECT_EQ(PixelOf(*image, 52, 16), 0xF4F4F3u);
}

TEST_F(VistaButton, CancelButtonsClickOnEscapeReleasedOnTheFormAndUnhookInAnyOrder) {
  int formEscapes = 0;
  host->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { formEscapes += key == VK_ESCAPE; };
  int clicksA = 0;
  int clicksB = 0;
  auto* a = new TKorVISTAButton(&host.Form());
  a->SetParent(&host.Form());
  a->OnClick = [&](TObject*) { ++clicksA; };
  auto* b = new TKorVISTAButton(&host.Form());
  b->SetParent(&host.Form());
  b->OnClick = [&](TObject*) { ++clicksB; };
  const auto escape = [&] {
    test::SendKey(host.Form(), WM_KEYDOWN, VK_ESCAPE);
    test::SendKey(host.Form(), WM_KEYUP, VK_ESCAPE);
  };

  a->SetCancel(true);
  b->SetCancel(true);
  escape();
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(formEscapes, 1);

  a->SetCancel(false);  // b's hook lies over a's
  escape();
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 2);
  TComponent::Free(a);
  escape();
  EXPECT_EQ(clicksB, 3);
  b->SetCancel(false);
  escape();
  EXPECT_EQ(clicksB, 3);
  EXPECT_EQ(formEscapes, 4);

  // Destroyed while hooked, first by itself and then with the form: the form never calls it again.
  auto* c = new TKorVISTAButton(&host.Form());
  c->SetParent(&host.Form());
  c->OnClick = [&](TObject*) { ++clicksA; };
  c->SetCancel(true);
  TComponent::Free(c);
  b->SetCancel(true);
  escape();
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 4);
  EXPECT_EQ(formEscapes, 5);
  EXPECT_TRUE(test::ReportedErrors().empty());
}

TEST_F(VistaButton, CancelOnAButtonNotOwnedByAFormHooksNothing) {
  TUniqueComponent<TKorVISTAButton> loose(new TKorVISTAButton(nullptr));
  loose->SetParent(&host.Form());
  int looseClicks = 0;
  loose->OnClick = [&](TObject*) { ++looseClicks; };
  loose->SetCancel(true);
  EXPECT_TRUE(loose->Cancel());
  test::SendKey(host.Form(), WM_KEYUP, VK_ESCAPE);
  EXPECT_EQ(looseClicks, 0);
}

TEST_F(VistaButton, DefaultMakesTheButtonTheFormsActiveControlOnlyWhenEnabledAndVisible) {
  button->SetEnabled(false);
  button->SetDefault(true);
  EXPECT_FALSE(button->Default());
  EXPECT_NE(host->ActiveControl(), button);
  button->SetEnabled(true);
  button->SetDefault(true);
  EXPECT_TRUE(button->Default());
  EXPECT_EQ(host->ActiveControl(), button);
}

TEST_F(VistaButton, InADesignerTheMouseNeitherHoversNorTakesTheFocus) {
  button->SetDesigning(true);
  MoveOntoButton();
  EXPECT_EQ(button->State(), bsIdle);
  PressLeft();
  EXPECT_FALSE(button->Focused());
  ReleaseLeft();
}

TEST_F(VistaButton, PaintingManyTimesLeaksNoGdiObjects) {
  TBitmap& glyph = button->Glyph().Bitmap();
  glyph.SetSize(16, 16);
  glyph.Canvas().Brush().SetColor(clRed);
  glyph.Canvas().FillRect(Rect(2, 2, 14, 14));
  button->SetCaption(L"Installer");
  test::PaintToBitmap(*button);
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 50; ++i) {
    button->SetEnabled(i % 2 == 0);
    button->SetGlyphLayout(i % 3 == 0 ? glLeft : glRight);
    test::PaintToBitmap(*button);
  }
  button->SetEnabled(true);
  EXPECT_EQ(test::GdiObjectCount(), before);
}

// The faces are kept between paints: after any change a button paints as a new button made with
// the final settings does.
TEST_F(VistaButton, AfterAChangeAButtonPaintsAsANewButtonWithTheSameSettings) {
  const std::pair<const char*, std::function<void(TKorVISTAButton&)>> changes[] = {
      {"size", [](TKorVISTAButton& b) { b.SetBounds(b.Left(), b.Top(), 90, 25); }},
      {"colour", [](TKorVISTAButton& b) { b.SetColor(scUbuntu); }},
      {"disabled", [](TKorVISTAButton& b) { b.SetEnabled(false); }},
      {"flat", [](TKorVISTAButton& b) { b.SetFlat(true); }},
      {"hover", [](TKorVISTAButton& b) { b.SetState(bsHover); }},
      {"pressed", [](TKorVISTAButton& b) { b.SetState(bsPressed); }},
      {"down", [](TKorVISTAButton& b) { b.SetDown(true); }},
      {"caption", [](TKorVISTAButton& b) { b.SetCaption(L"Suivant"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    auto* kept = new TKorVISTAButton(&host.Form());
    kept->SetParent(footer);
    kept->SetBounds(10, 8, 105, 33);
    kept->SetColor(scVista);
    kept->SetCaption(L"Annuler");
    test::PaintToBitmap(*kept);
    change(*kept);
    auto changed = test::PaintToBitmap(*kept);

    // Set up before it has a window, so that no paint sees the settings before the change.
    auto* fresh = new TKorVISTAButton(&host.Form());
    fresh->SetBounds(120, 8, 105, 33);
    fresh->SetColor(scVista);
    fresh->SetCaption(L"Annuler");
    change(*fresh);
    fresh->SetParent(footer);
    auto expected = test::PaintToBitmap(*fresh);
    EXPECT_FALSE(test::DifferenceBox(*changed, *expected).has_value());
    TComponent::Free(kept);
    TComponent::Free(fresh);
  }
}

}  // namespace
