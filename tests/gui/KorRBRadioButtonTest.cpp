// The RB radio button and its base: layout and look on real windows, the fade engine, the
// exclusive check among siblings, mouse handling, colour sets and the style manager.

#include "GuiSupport.h"
#include "KorRBRadioButton.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kWizardCheckColor = 0x00A66C39;

// A radio button that shows its fade state and counts its renderings and paints.
class TProbeButton : public TKorRBRadioButton {
public:
  using TKorRBRadioButton::TKorRBRadioButton;
  using TKorRBCustomControl::FadeInStep;
  using TKorRBCustomControl::FadeOutStep;
  using TKorRBCustomControl::StartFadeTimer;

  void SetLevels(int hover, int click) {
    hoverLevel_ = hover;
    clickLevel_ = click;
  }
  void SetFlags(std::uint8_t flags) { stateFlags_ = flags; }
  void FadeWith(void (TKorRBCustomControl::*step)()) { fadeStep_ = step; }
  bool FadingOut() const { return fadeStep_ == &TProbeButton::FadeOutStep; }
  // True when timer 1 was running; it is stopped afterwards.
  bool KillFadeTimer() { return ::KillTimer(Handle(), 1) != FALSE; }

  void BuildImages() override {
    ++Builds;
    TKorRBRadioButton::BuildImages();
  }
  int Builds = 0;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TKorRBRadioButton::Paint();
  }
};

// The settings the wizard gives every one of its radio buttons.
void ApplyWizardSettings(TKorRBRadioButton& button) {
  button.SetTextShadow(false);
  button.SetShowCaption(true);
  button.SetBorderLinesColor(clGray);
  button.SetHotTrack(false);
  button.SetFadeSpeed(fsVeryFast);
  button.SetSpacing(3);
  button.SetChecked(false);
  button.SetCheckColor(kWizardCheckColor);
  button.SetRadioType(rsLarge);
}

// A shown form with a clSilver panel, the wizard's page colour stand-in, to put buttons on.
class RBRadioButton : public testing::Test {
protected:
  RBRadioButton() {
    panel_ = new TPanel(&host_.Form());
    panel_->SetParent(&host_.Form());
    panel_->SetBevelOuter(bvNone);
    panel_->SetColor(clSilver);
    panel_->SetBounds(0, 0, 400, 300);
  }

  TProbeButton* AddButton(TWinControl* parent = nullptr, int top = 10, const std::wstring& caption = L"Delphi 7") {
    auto* button = new TProbeButton(&host_.Form());
    button->SetParent(parent != nullptr ? parent : panel_);
    ApplyWizardSettings(*button);
    button->SetBounds(10, top, 113, 17);
    button->SetCaption(caption);
    return button;
  }

  TForm& Form() { return host_.Form(); }

  test::THostForm host_;
  TPanel* panel_;
};

bool AllPixels(TBitmap& image, const TRect& area, const std::function<bool(TColor)>& test) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (!test(PixelOf(image, x, y))) return false;
  return true;
}

bool AnyPixel(TBitmap& image, const TRect& area, TColor color) {
  return !AllPixels(image, area, [color](TColor c) { return c != color; });
}

// Centre of the rsLarge circle, default image, no hover: the gradient from white to $D1BEAF at
// distance sqrt 98 of span 21, worked out by hand.
constexpr TColor kLargeCentre = 0x00E9E0D9;

TEST_F(RBRadioButton, WizardLayoutPlacesCircleDotAndCaption) {
  auto* button = AddButton();
  auto image = test::PaintToBitmap(*button);
  // The circle fills columns 2 .. 16 and rows 1 .. 15.
  EXPECT_EQ(PixelOf(*image, 1, 8), clSilver);
  EXPECT_NE(PixelOf(*image, 2, 8), clSilver);
  EXPECT_NE(PixelOf(*image, 16, 8), clSilver);
  EXPECT_EQ(PixelOf(*image, 17, 8), clSilver);
  EXPECT_EQ(PixelOf(*image, 9, 0), clSilver);
  EXPECT_NE(PixelOf(*image, 9, 1), clSilver);
  EXPECT_NE(PixelOf(*image, 9, 15), clSilver);
  EXPECT_EQ(PixelOf(*image, 9, 16), clSilver);
  EXPECT_EQ(PixelOf(*image, 2, 1), clSilver) << "the images carry the panel's colour";
  EXPECT_EQ(ColorText(PixelOf(*image, 9, 8)), ColorText(kLargeCentre));
  // The ring, clGray, where it runs straight across the 4 x 4 blocks it is shrunk from: the pen
  // path lies on the enlarged rows and columns 3 and 56 and covers two pixels before it and one
  // after. At the top and left that is three quarters of the outer pixel and a quarter of the
  // next, both the gradient at distance about 7, (228, 233, 240). At the bottom and right, half of
  // the outer pixel, which lies outside the circle's region and keeps the panel's silver, and half
  // of the next, the gradient at distance sqrt 218, (199, 209, 223).
  const struct {
    TPoint At[2];
    TColor Ring;
  } ringCases[] = {{{Point(9, 1), Point(2, 8)}, MakeRGB(153, 154, 156)},
                   {{Point(9, 2), Point(3, 8)}, MakeRGB(203, 206, 212)},
                   {{Point(9, 15), Point(16, 8)}, MakeRGB(160, 160, 160)},
                   {{Point(9, 14), Point(15, 8)}, MakeRGB(163, 168, 175)}};
  for (const auto& c : ringCases)
    for (const TPoint p : c.At)
      EXPECT_EQ(ColorText(PixelOf(*image, p.x, p.y)), ColorText(c.Ring)) << "ring at " << p.x << "," << p.y;
  // The caption starts at column 20.
  EXPECT_TRUE(AllPixels(*image, Rect(17, 0, 20, 17), [](TColor c) { return c == clSilver; }));
  EXPECT_FALSE(AllPixels(*image, Rect(20, 0, 25, 17), [](TColor c) { return c == clSilver; }));

  // Checked: the dot image at (6, 5), its black core tinted, its white edge transparent.
  button->SetChecked(true);
  auto checked = test::PaintToBitmap(*button);
  EXPECT_EQ(ColorText(PixelOf(*checked, 9, 8)), ColorText(kWizardCheckColor));            // K at (3, 3)
  EXPECT_EQ(ColorText(PixelOf(*checked, 8, 6)), ColorText(MakeRGB(110, 161, 219)));       // A at (2, 1)
  EXPECT_EQ(ColorText(PixelOf(*checked, 8, 8)), ColorText(MakeRGB(78, 129, 187)));        // C at (2, 3)
  EXPECT_EQ(ColorText(PixelOf(*checked, 6, 5)), ColorText(PixelOf(*image, 6, 5)));       // W at (0, 0)
  EXPECT_EQ(ColorText(PixelOf(*checked, 12, 10)), ColorText(PixelOf(*image, 12, 10)));   // W at (6, 5)
}

TEST_F(RBRadioButton, ANewButtonStartsWithItsDefaults) {
  auto* button = new TProbeButton(&Form());  // none of the wizard's settings
  EXPECT_EQ(button->Caption(), L"");
  EXPECT_EQ(button->Width(), 130);
  EXPECT_EQ(button->Height(), 17);
  EXPECT_EQ(button->BorderLines(), 0);
  EXPECT_EQ(ColorText(button->BorderLinesColor()), ColorText(clGray));
  EXPECT_FALSE(button->HotTrack());
  EXPECT_EQ(button->FadeSpeed(), fsMedium);
  EXPECT_EQ(button->Spacing(), 3);
  EXPECT_FALSE(button->Checked());
  EXPECT_EQ(ColorText(button->CheckColor()), ColorText(clGreen));
  EXPECT_EQ(button->RadioType(), rsMedium);
  EXPECT_EQ(button->Diameter(), 13);
  EXPECT_EQ(button->DotOffset(), 3);
  EXPECT_EQ(button->HoverLevel(), 0);
  EXPECT_EQ(button->ClickLevel(), 0);
  EXPECT_EQ(button->StateFlags(), 0);
  // The base's: caption shown with a shadow, a tab stop, no manager; repaints erase the background.
  EXPECT_TRUE(button->TextShadow());
  EXPECT_TRUE(button->ShowCaption());
  EXPECT_TRUE(button->TabStop);
  EXPECT_TRUE(button->DoubleBuffered);
  EXPECT_EQ(button->StyleManager(), nullptr);
  EXPECT_EQ(button->ControlStyle & (csOpaque | csReplicatable | csDoubleClicks), csReplicatable);

  const TKorRBControlColors& colors = button->Colors();
  EXPECT_EQ(colors.Owner(), button);
  const struct {
    const char* Name;
    TColor Actual, Expected;
  } colorCases[] = {
      {"DefaultFrom", colors.DefaultFrom(), clWhite},      {"DefaultTo", colors.DefaultTo(), 0x00D1BEAF},
      {"OverFrom", colors.OverFrom(), clWhite},            {"OverTo", colors.OverTo(), 0x00BE9476},
      {"ClickedFrom", colors.ClickedFrom(), 0x00C6CFD6},   {"ClickedTo", colors.ClickedTo(), 0x00EBF3F7},
      {"HotTrack", colors.HotTrack(), clBlue},             {"BorderColor", colors.BorderColor(), clGray},
      {"TextShadow", colors.TextShadow(), clWhite},
  };
  for (const auto& c : colorCases) EXPECT_EQ(ColorText(c.Actual), ColorText(c.Expected)) << c.Name;
}

TEST_F(RBRadioButton, SmallSizeCentresACircleOf11) {
  auto* button = AddButton();
  button->SetRadioType(rsSmall);
  button->SetChecked(true);
  auto image = test::PaintToBitmap(*button);
  EXPECT_EQ(PixelOf(*image, 1, 8), clSilver);
  EXPECT_NE(PixelOf(*image, 2, 8), clSilver);
  EXPECT_NE(PixelOf(*image, 12, 8), clSilver);
  EXPECT_EQ(PixelOf(*image, 13, 8), clSilver);
  EXPECT_EQ(PixelOf(*image, 7, 2), clSilver);
  EXPECT_NE(PixelOf(*image, 7, 3), clSilver);
  EXPECT_NE(PixelOf(*image, 7, 13), clSilver);
  EXPECT_EQ(PixelOf(*image, 7, 14), clSilver);
  // The dot image at (4, 5): its core pixel (3, 3) lands on the circle's centre.
  EXPECT_EQ(ColorText(PixelOf(*image, 7, 8)), ColorText(kWizardCheckColor));
  EXPECT_EQ(ColorText(PixelOf(*image, 6, 6)), ColorText(MakeRGB(110, 161, 219)));
  // The caption moves with the smaller circle: 11 + 3 + 2.
  EXPECT_FALSE(AllPixels(*image, Rect(16, 0, 21, 17), [](TColor c) { return c == clSilver; }));
}

TEST_F(RBRadioButton, DisabledCheckedButtonShowsAGreyDotAndAnEmbossedCaption) {
  auto* button = AddButton();
  button->SetChecked(true);
  button->SetEnabled(false);
  auto image = test::PaintToBitmap(*button);
  EXPECT_EQ(ColorText(PixelOf(*image, 9, 8)), ColorText(MakeRGB(128, 128, 128)));
  EXPECT_EQ(ColorText(PixelOf(*image, 8, 6)), ColorText(MakeRGB(181, 181, 181)));
  const TRect caption = Rect(20, 0, 113, 17);
  EXPECT_TRUE(AnyPixel(*image, caption, ColorToRGB(clBtnHighlight)));
  EXPECT_TRUE(AnyPixel(*image, caption, ColorToRGB(clBtnShadow)));
  EXPECT_FALSE(AnyPixel(*image, caption, clBlack));
}

TEST_F(RBRadioButton, CaptionIsDrawnOnlyWhenShownAndNotEmpty) {
  struct {
    const char* Name;
    std::wstring Caption;
    bool Show;
    bool Drawn;
  } const cases[] = {{"caption", L"Delphi 7", true, true},
                     {"empty caption", L"", true, false},
                     {"caption hidden", L"Delphi 7", false, false}};
  auto* button = AddButton();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    button->SetCaption(c.Caption);
    button->SetShowCaption(c.Show);
    auto image = test::PaintToBitmap(*button);
    EXPECT_EQ(AllPixels(*image, Rect(18, 0, 113, 17), [](TColor color) { return color == clSilver; }), !c.Drawn);
  }
}

TEST_F(RBRadioButton, TextShadowAndHotTrackColourTheCaption) {
  auto* button = AddButton();
  button->Colors().SetTextShadow(clRed);
  const TRect caption = Rect(20, 0, 113, 17);
  EXPECT_FALSE(AnyPixel(*test::PaintToBitmap(*button), caption, clRed));
  button->SetTextShadow(true);
  EXPECT_TRUE(AnyPixel(*test::PaintToBitmap(*button), caption, clRed));
  button->SetTextShadow(false);

  // Hot tracking: blue from the first tick after the mouse enters, black again after it leaves.
  button->SetHotTrack(true);
  button->Perform(CM_MOUSEENTER);
  ::SendMessageW(button->Handle(), WM_TIMER, 1, 0);
  auto hot = test::PaintToBitmap(*button);
  EXPECT_TRUE(AnyPixel(*hot, caption, clBlue));
  EXPECT_FALSE(AnyPixel(*hot, caption, clBlack));
  button->Perform(CM_MOUSELEAVE);
  ::SendMessageW(button->Handle(), WM_TIMER, 1, 0);
  auto cold = test::PaintToBitmap(*button);
  EXPECT_FALSE(AnyPixel(*cold, caption, clBlue));
  EXPECT_TRUE(AnyPixel(*cold, caption, clBlack));
}

TEST_F(RBRadioButton, BorderLinesRunAlongTheChosenEdges) {
  struct {
    TBorderLines Lines;
    TRect Line;
  } const cases[] = {{blTop, Rect(0, 0, 113, 1)},
                     {blBottom, Rect(0, 16, 113, 17)},
                     {blLeft, Rect(0, 0, 1, 17)},
                     {blRight, Rect(112, 0, 113, 17)}};
  auto* button = AddButton(nullptr, 10, L"");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lines);
    button->SetBorderLines(c.Lines);
    auto image = test::PaintToBitmap(*button);
    EXPECT_TRUE(AllPixels(*image, c.Line, [](TColor color) { return color == clGray; }));
    EXPECT_EQ(PixelOf(*image, 60, 8), clSilver);
  }
}

TEST_F(RBRadioButton, HoverAndClickLevelsBlendTheImages) {
  auto* button = AddButton();
  // The "over" centre is (190, 205, 224); half of it over the default centre (217, 224, 233).
  button->SetLevels(50, 0);
  EXPECT_EQ(ColorText(PixelOf(*test::PaintToBitmap(*button), 9, 8)), ColorText(MakeRGB(204, 214, 228)));
  // A negative hover level (a click fading out) shows the default image.
  button->SetLevels(-20, 0);
  EXPECT_EQ(ColorText(PixelOf(*test::PaintToBitmap(*button), 9, 8)), ColorText(kLargeCentre));
  // A full click shows the clicked image: $C6CFD6 to $EBF3F7 at the centre is (230, 224, 215).
  button->SetLevels(40, 100);
  EXPECT_EQ(ColorText(PixelOf(*test::PaintToBitmap(*button), 9, 8)), ColorText(MakeRGB(230, 224, 215)));
}

// Fade engine

struct TFadeCase {
  const char* Name;
  std::uint8_t Flags;
  int Hover;
  int Click;
  bool FadeIn;
  std::vector<std::pair<int, int>> Ticks;  // (hover, click) after each tick; the last one stops the timer
};

const TFadeCase kFadeCases[] = {
    {"fade-out of a click", 0, 0, 75, false, {{-10, 50}, {-20, 25}, {0, 0}}},
    {"fade-out from hover 40", 0, 40, 0, false, {{30, 0}, {20, 0}, {10, 0}, {0, 0}, {0, 0}}},
    {"hover fade-in", TKorRBCustomControl::kMouseOver, 70, 0, true, {{80, 0}, {90, 0}, {100, 0}}},
    {"press", TKorRBCustomControl::kMouseOver | TKorRBCustomControl::kLeftPressed, 100, 50, true,
     {{100, 75}, {100, 100}, {100, 100}}},
    {"release", TKorRBCustomControl::kMouseOver, 100, 100, true, {{100, 75}, {100, 50}, {100, 25}, {100, 0}}},
};

TEST_F(RBRadioButton, FadeStepsMoveTheLevelsAndTheLastOneStopsTheTimer) {
  auto* button = AddButton();
  for (const TFadeCase& c : kFadeCases) {
    SCOPED_TRACE(c.Name);
    button->SetFlags(c.Flags);
    button->SetLevels(c.Hover, c.Click);
    for (size_t i = 0; i < c.Ticks.size(); ++i) {
      button->StartFadeTimer();
      if (c.FadeIn) button->FadeInStep();
      else button->FadeOutStep();
      EXPECT_EQ(button->HoverLevel(), c.Ticks[i].first) << "tick " << i + 1;
      EXPECT_EQ(button->ClickLevel(), c.Ticks[i].second) << "tick " << i + 1;
      EXPECT_EQ(button->KillFadeTimer(), i + 1 < c.Ticks.size()) << "tick " << i + 1;
    }
  }
}

TEST_F(RBRadioButton, TimerMessagesDriveTheFade) {
  auto* button = AddButton();
  int entered = 0;
  button->OnMouseEnter = [&](TObject* sender) {
    EXPECT_EQ(sender, button);
    ++entered;
  };
  button->Perform(CM_MOUSEENTER);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(button->StateFlags(), TKorRBCustomControl::kMouseOver);
  EXPECT_EQ(button->HoverLevel(), 0) << "the first tick does the first step";
  ::SendMessageW(button->Handle(), WM_TIMER, 1, 0);
  EXPECT_EQ(button->HoverLevel(), 10);
  ::SendMessageW(button->Handle(), WM_TIMER, 7, 0);  // any timer number
  EXPECT_EQ(button->HoverLevel(), 20);

  // The window's own timer runs the rest of the fade, then stops.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (button->HoverLevel() < 100 && std::chrono::steady_clock::now() < deadline) test::PumpFor(10);
  EXPECT_EQ(button->HoverLevel(), 100);
  EXPECT_FALSE(button->KillFadeTimer());
  EXPECT_GT(button->Paints, 0);
}

// Wine runs every timer below 10 ms at 10 ms, so the interval is read where it is asked for.
TEST_F(RBRadioButton, EachFadeSpeedStartsTheTimerAtItsInterval) {
  const struct {
    TFadeSpeed Speed;
    UINT Interval;
  } cases[] = {{fsSlow, 40}, {fsMedium, 20}, {fsFast, 12}, {fsVeryFast, 6}};
  auto* button = AddButton();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << int(c.Speed));
    button->SetFadeSpeed(c.Speed);
    button->Perform(CM_MOUSEENTER);
    EXPECT_EQ(button->FadeTimerInterval(), c.Interval);
    EXPECT_TRUE(button->KillFadeTimer());
    button->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(button->FadeTimerInterval(), c.Interval);
    EXPECT_TRUE(button->KillFadeTimer());
  }
}

// A button whose fade-in step always fails.
class TFailingButton : public TProbeButton {
public:
  using TProbeButton::TProbeButton;
  int Steps = 0;

protected:
  void FadeInStep() override {
    ++Steps;
    throw Exception(L"Panne du fondu");
  }
};

TEST_F(RBRadioButton, AnErrorInAFadeStepIsSwallowedAndTheTimerRunsOn) {
  auto* button = new TFailingButton(&Form());
  button->SetParent(panel_);
  button->SetFadeSpeed(fsVeryFast);
  button->Perform(CM_MOUSEENTER);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (button->Steps < 3 && std::chrono::steady_clock::now() < deadline) test::PumpFor(10);
  EXPECT_GE(button->Steps, 3);
  EXPECT_TRUE(test::ReportedErrors().empty());
  EXPECT_TRUE(button->KillFadeTimer());
}

// Checking

TEST_F(RBRadioButton, CheckingOneUnchecksItsSiblingsOnly) {
  auto* tasks = new TPanel(&Form());
  tasks->SetParent(panel_);
  tasks->SetBounds(0, 0, 150, 100);
  auto* ides = new TPanel(&Form());
  ides->SetParent(panel_);
  ides->SetBounds(200, 0, 150, 100);
  std::vector<std::string> events;
  const auto add = [&](TWinControl* parent, int top, const char* name) {
    auto* button = AddButton(parent, top);
    button->OnStateChange = [&events, name, button](TObject* sender) {
      EXPECT_EQ(sender, button);
      events.push_back(std::string(name) + (button->Checked() ? " on" : " off"));
    };
    return button;
  };
  auto* install = add(tasks, 0, "install");
  auto* d6 = add(ides, 0, "d6");
  (new TPanel(&Form()))->SetParent(ides);  // a sibling of another kind is left alone
  auto* d7 = add(ides, 20, "d7");
  auto* d2005 = add(ides, 40, "d2005");

  install->SetChecked(true);
  d6->SetChecked(true);
  d7->SetChecked(true);
  d2005->SetChecked(true);
  EXPECT_EQ(events, (std::vector<std::string>{"install on", "d6 on", "d6 off", "d7 on", "d7 off", "d2005 on"}));
  EXPECT_TRUE(install->Checked());
  EXPECT_FALSE(d6->Checked());
  EXPECT_FALSE(d7->Checked());
  EXPECT_TRUE(d2005->Checked());

  events.clear();
  d2005->SetChecked(true);
  d6->SetChecked(false);
  EXPECT_TRUE(events.empty()) << "setting the value a button has fires nothing";
  d2005->SetChecked(false);
  EXPECT_EQ(events, std::vector<std::string>{"d2005 off"});
}

TEST_F(RBRadioButton, APressAndReleaseChecksAndNeverUnchecks) {
  auto* first = AddButton(nullptr, 10);
  auto* second = AddButton(nullptr, 30);
  int changes = 0;
  int clicks = 0;
  first->OnStateChange = [&](TObject*) { ++changes; };
  first->OnClick = [&](TObject*) { ++clicks; };
  second->SetChecked(true);

  test::SendMouse(*first, WM_LBUTTONDOWN, 5, 8, MK_LBUTTON);
  EXPECT_EQ(first->StateFlags() & TKorRBCustomControl::kLeftPressed, TKorRBCustomControl::kLeftPressed);
  EXPECT_TRUE(first->Focused());
  test::SendMouse(*first, WM_LBUTTONUP, 5, 8);
  EXPECT_TRUE(first->Checked());
  EXPECT_FALSE(second->Checked());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(first->StateFlags() & TKorRBCustomControl::kLeftPressed, 0);

  // A click on the checked button keeps it checked and fires no change.
  test::SendMouse(*first, WM_LBUTTONDOWN, 5, 8, MK_LBUTTON);
  test::SendMouse(*first, WM_LBUTTONUP, 5, 8);
  EXPECT_TRUE(first->Checked());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 2);

  // The right button and keys check nothing.
  test::SendMouse(*second, WM_RBUTTONDOWN, 5, 8, MK_RBUTTON);
  test::SendMouse(*second, WM_RBUTTONUP, 5, 8);
  test::SendKey(*second, WM_KEYDOWN, VK_SPACE);
  test::SendKey(*second, WM_KEYUP, VK_SPACE);
  EXPECT_FALSE(second->Checked());
}

TEST_F(RBRadioButton, PressLeaveReleaseDoesNotCheckAndFadesOut) {
  auto* button = AddButton();
  int left = 0;
  button->OnMouseLeave = [&](TObject*) { ++left; };
  test::SendMouse(*button, WM_MOUSEMOVE, 5, 8);
  test::SendMouse(*button, WM_LBUTTONDOWN, 5, 8, MK_LBUTTON);
  // The pressed button holds the capture, so the move that takes the pointer off it is its own.
  test::SendMouse(*button, WM_MOUSEMOVE, 50, 40, MK_LBUTTON);
  test::SendMouse(*button, WM_LBUTTONUP, 50, 40);
  EXPECT_FALSE(button->Checked());
  EXPECT_EQ(left, 1);
  EXPECT_EQ(button->StateFlags(), 0);
  EXPECT_TRUE(button->FadingOut());
}

// Colour sets

TEST_F(RBRadioButton, ImageColoursRebuildTheImagesCaptionColoursOnlyRepaint) {
  auto* button = AddButton();
  struct {
    const char* Name;
    std::function<void(TKorRBControlColors&)> Change;
    int Builds;
  } const cases[] = {
      {"DefaultTo", [](TKorRBControlColors& c) { c.SetDefaultTo(clRed); }, 1},
      {"DefaultTo again", [](TKorRBControlColors& c) { c.SetDefaultTo(clRed); }, 0},
      {"OverFrom", [](TKorRBControlColors& c) { c.SetOverFrom(clYellow); }, 1},
      {"ClickedTo", [](TKorRBControlColors& c) { c.SetClickedTo(clYellow); }, 1},
      {"BorderColor", [](TKorRBControlColors& c) { c.SetBorderColor(clNavy); }, 1},
      {"HotTrack", [](TKorRBControlColors& c) { c.SetHotTrack(clRed); }, 0},
      {"TextShadow", [](TKorRBControlColors& c) { c.SetTextShadow(clRed); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::PumpMessages();
    const int builds = button->Builds;
    const int paints = button->Paints;
    c.Change(button->Colors());
    test::PumpMessages();
    EXPECT_EQ(button->Builds - builds, c.Builds);
    EXPECT_EQ(button->Paints > paints, std::string(c.Name) != "DefaultTo again");
  }
  // The rebuilt default image shows the new colour.
  EXPECT_NE(ColorText(PixelOf(*test::PaintToBitmap(*button), 9, 8)), ColorText(kLargeCentre));
}

TEST_F(RBRadioButton, OnlySizeAndRadioTypeRebuildTheImagesNotTheColour) {
  auto* button = AddButton();
  const int builds = button->Builds;
  button->SetColor(clWhite);
  EXPECT_EQ(button->Builds, builds);
  // The corner of the circle image keeps the colour it was built with.
  EXPECT_EQ(PixelOf(*test::PaintToBitmap(*button), 2, 1), clSilver);
  button->SetWidth(100);
  EXPECT_EQ(button->Builds, builds + 1);
  EXPECT_EQ(PixelOf(*test::PaintToBitmap(*button), 2, 1), clWhite);
  button->SetRadioType(rsMedium);
  EXPECT_EQ(button->Builds, builds + 2);
  button->SetRadioType(rsMedium);
  EXPECT_EQ(button->Builds, builds + 2);
}

TEST_F(RBRadioButton, CopiedColoursChangeNoImageUntilTheNextRebuild) {
  auto* source = AddButton(nullptr, 10);
  auto* target = AddButton(nullptr, 30);
  source->Colors().SetDefaultTo(clRed);
  source->Colors().SetHotTrack(clGreen);
  source->Colors().SetTextShadow(clNavy);
  const int builds = target->Builds;
  target->SetColors(source->Colors());
  EXPECT_EQ(target->Builds, builds);
  EXPECT_EQ(target->Colors().DefaultTo(), clRed);
  EXPECT_EQ(target->Colors().HotTrack(), clGreen);
  EXPECT_EQ(target->Colors().TextShadow(), clNavy);
  EXPECT_EQ(ColorText(PixelOf(*test::PaintToBitmap(*target), 9, 8)), ColorText(kLargeCentre));
  target->BuildImages();
  EXPECT_NE(ColorText(PixelOf(*test::PaintToBitmap(*target), 9, 8)), ColorText(kLargeCentre));

  // A splitter set gives only the four colours it shares; other kinds are refused.
  TKorRBSplitterColors splitter(nullptr);
  target->SetColors(TKorRBControlColors(nullptr));
  target->Colors().Assign(splitter);
  EXPECT_EQ(target->Colors().DefaultFrom(), clBtnFace);
  EXPECT_EQ(target->Colors().OverTo(), 0x00BE9476u);
  EXPECT_EQ(target->Colors().ClickedFrom(), 0x00C6CFD6u);
  TFont font;
  EXPECT_THROW(target->Colors().Assign(font), EConvertError);
  EXPECT_THROW(font.Assign(target->Colors()), EConvertError);
  EXPECT_EQ(target->Colors().DefaultFrom(), clBtnFace);
}

// Style manager

TEST_F(RBRadioButton, StyleManagerRecordsItsControls) {
  auto* manager = new TKorRBStyleManager(&Form());
  auto* other = new TKorRBStyleManager(&Form());
  auto* first = AddButton(nullptr, 10);
  auto* second = AddButton(nullptr, 30);
  first->SetStyleManager(manager);
  first->SetStyleManager(manager);
  second->SetStyleManager(manager);
  using TList = std::vector<TKorRBCustomControl*>;
  EXPECT_EQ(manager->RegisteredControls(), (TList{first, second}));
  second->SetStyleManager(other);
  EXPECT_EQ(manager->RegisteredControls(), TList{first});
  EXPECT_EQ(other->RegisteredControls(), TList{second});
  first->SetStyleManager(nullptr);
  EXPECT_TRUE(manager->RegisteredControls().empty());
  TComponent::Free(second);
  EXPECT_TRUE(other->RegisteredControls().empty());
}

TEST_F(RBRadioButton, RemovingAnyManagerClearsTheManagerOfEveryControl) {
  auto* kept = new TKorRBStyleManager(&Form());
  auto* removed = new TKorRBStyleManager(&Form());
  auto* first = AddButton(nullptr, 10);
  auto* second = AddButton(nullptr, 30);
  first->SetStyleManager(kept);
  second->SetStyleManager(removed);
  TComponent::Free(removed);
  EXPECT_EQ(first->StyleManager(), nullptr);
  EXPECT_EQ(second->StyleManager(), nullptr);
  EXPECT_TRUE(kept->RegisteredControls().empty());
}

TEST(RBStyleManager, ManagersAndControlsDestroyedTogetherInAnyOrder) {
  // Managers made before and after the controls, and a button the manager itself owns.
  {
    test::THostForm host;
    auto* before = new TKorRBStyleManager(&host.Form());
    auto* button = new TKorRBRadioButton(&host.Form());
    button->SetParent(&host.Form());
    auto* owned = new TKorRBRadioButton(before);
    owned->SetParent(&host.Form());
    auto* after = new TKorRBStyleManager(&host.Form());
    auto* late = new TKorRBRadioButton(&host.Form());
    late->SetParent(&host.Form());
    button->SetStyleManager(before);
    owned->SetStyleManager(before);
    late->SetStyleManager(after);
  }
  // A manager of another owner: its controls hear of its end too.
  test::THostForm host;
  auto* button = new TKorRBRadioButton(&host.Form());
  button->SetParent(&host.Form());
  {
    TUniqueComponent<TKorRBStyleManager> manager(new TKorRBStyleManager(nullptr));
    button->SetStyleManager(manager.get());
  }
  EXPECT_EQ(button->StyleManager(), nullptr);
}

TEST(RBStyleManager, AssignCopiesEverySetting) {
  TUniqueComponent<TKorRBStyleManager> source(new TKorRBStyleManager(nullptr));
  TUniqueComponent<TKorRBStyleManager> target(new TKorRBStyleManager(nullptr));
  EXPECT_TRUE(target->GradientBorder());
  EXPECT_EQ(target->PanelColor(), 0x00E3DFDFu);
  EXPECT_EQ(target->FadeSpeed(), fsMedium);
  source->Colors().SetClickedTo(clRed);
  source->SplitterColors().SetOverTo(clYellow);
  source->SetHotTrack(true);
  source->SetGradientBorder(false);
  source->SetTextShadow(false);
  source->SetCheckColor(clMaroon);
  source->SetFadeSpeed(fsVeryFast);
  source->SetPanelColor(clTeal);
  source->SetBorderColor(clLime);
  source->Font().SetName(L"Arial");
  target->Assign(*source);
  EXPECT_EQ(target->Colors().ClickedTo(), clRed);
  EXPECT_EQ(target->SplitterColors().OverTo(), clYellow);
  EXPECT_EQ(target->SplitterColors().DefaultFrom(), clBtnFace);
  EXPECT_TRUE(target->HotTrack());
  EXPECT_FALSE(target->GradientBorder());
  EXPECT_FALSE(target->TextShadow());
  EXPECT_EQ(target->CheckColor(), clMaroon);
  EXPECT_EQ(target->FadeSpeed(), fsVeryFast);
  EXPECT_EQ(target->PanelColor(), clTeal);
  EXPECT_EQ(target->BorderColor(), clLime);
  EXPECT_EQ(target->Font().Name(), L"Arial");
  TFont font;
  EXPECT_THROW(font.Assign(*source), EConvertError);
}

// Resources

TEST_F(RBRadioButton, ImagesTakeTheParentsColourWhenTheWindowIsMade) {
  // The panel's window exists already: the button's is made as it is put on it, with no resize.
  auto* button = new TProbeButton(&Form());
  button->SetParent(panel_);
  EXPECT_EQ(button->Color(), clSilver);
  auto image = test::PaintToBitmap(*button);
  EXPECT_EQ(PixelOf(*image, 2, 2), clSilver);  // corner of the 13-pixel circle image
  EXPECT_EQ(PixelOf(*image, 14, 14), clSilver);
}

TEST_F(RBRadioButton, NoGdiObjectsLeakAcrossPaintsAndRebuilds) {
  auto* button = AddButton();
  button->SetChecked(true);
  button->SetLevels(40, 50);
  for (int i = 0; i < 5; ++i) test::PaintToBitmap(*button);
  const int before = test::GdiObjectCount();
  for (int i = 0; i < 200; ++i) {
    button->BuildImages();
    test::PaintToBitmap(*button);
    button->Repaint();
  }
  EXPECT_LT(test::GdiObjectCount() - before, 10);
}

// The check dot and the caption over the background are kept between paints: after any change a
// button paints as a new button made with the final settings does.
TEST_F(RBRadioButton, AfterAChangeAButtonPaintsAsANewButtonWithTheSameSettings) {
  const std::pair<const char*, std::function<void(TProbeButton&)>> changes[] = {
      {"caption", [](TProbeButton& b) { b.SetCaption(L"Delphi 2006"); }},
      {"font", [](TProbeButton& b) { b.Font().SetHeight(-15); }},
      {"font colour", [](TProbeButton& b) { b.Font().SetColor(clNavy); }},
      {"background", [](TProbeButton& b) { b.SetColor(clSilver); }},
      {"width", [](TProbeButton& b) { b.SetWidth(60); }},
      {"disabled", [](TProbeButton& b) { b.SetEnabled(false); }},
      {"check colour", [](TProbeButton& b) { b.SetCheckColor(clRed); }},
      {"unchecked", [](TProbeButton& b) { b.SetChecked(false); }},
      {"shadow", [](TProbeButton& b) { b.SetTextShadow(true); }},
      {"no caption", [](TProbeButton& b) { b.SetShowCaption(false); }},
      {"hot track", [](TProbeButton& b) {
         b.SetHotTrack(true);
         b.SetFlags(TProbeButton::kMouseOver);
       }},
      {"caption over the circle", [](TProbeButton& b) { b.SetSpacing(-12); }},
      {"fade frame", [](TProbeButton& b) { b.SetLevels(60, 25); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    auto* kept = AddButton(nullptr, 10);
    kept->SetChecked(true);
    test::PaintToBitmap(*kept);
    change(*kept);
    auto changed = test::PaintToBitmap(*kept);

    // Set up before it has a window, so that no paint sees the settings before the change.
    auto* fresh = new TProbeButton(&Form());
    ApplyWizardSettings(*fresh);
    fresh->SetBounds(10, 40, 113, 17);
    fresh->SetCaption(L"Delphi 7");
    fresh->SetChecked(true);
    change(*fresh);
    fresh->SetParent(panel_);
    auto expected = test::PaintToBitmap(*fresh);
    EXPECT_FALSE(test::DifferenceBox(*changed, *expected).has_value());
    TComponent::Free(kept);
    TComponent::Free(fresh);
  }
}

// With a negative spacing the caption starts inside the circle, and is drawn over it.
TEST_F(RBRadioButton, ACaptionReachingIntoTheCircleIsDrawnOverIt) {
  auto* button = AddButton(nullptr, 10, L"WWWW");
  button->SetSpacing(-12);
  auto image = test::PaintToBitmap(*button);
  const TRect circle = Bounds(2, (17 - button->Diameter()) / 2, button->Diameter(), button->Diameter());
  EXPECT_TRUE(AnyPixel(*image, circle, clBlack));
}

}  // namespace
