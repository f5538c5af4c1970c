// A footer like the wizard's, for a test that drives it with a real X pointer: two Vista buttons
// 7 pixels apart on a silver panel. Prints where they are on the screen, then what happens to
// them, a line each (presses, releases, clicks, enter and leave notices, and every change of
// their looks), and ends after a click on the second button.
//
//   at PREVIOUS_X PREVIOUS_Y NEXT_X NEXT_Y SPOT_X SPOT_Y      (screen points to aim at)
//   down|up|click|enter|leave previous|next          (an enter with the left button down: "enter NAME held")
//   looks previous=STATE,DOWN next=STATE,DOWN                   (STATE idle, hover or pressed)

#include "KorVISTAButton.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <cstdio>
#include <string>

using namespace vcl;

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string LooksOf(const TKorVISTAButton& button) {
  static const char* const kStates[] = {"idle", "hover", "pressed"};
  return std::string(kStates[button.State()]) + "," + (button.Down() ? "1" : "0");
}

TKorVISTAButton* AddButton(TForm& form, TWinControl& parent, const std::string& name, int left) {
  auto* button = new TKorVISTAButton(&form);
  button->SetParent(&parent);
  button->SetBounds(left, 8, 105, 33);
  button->SetColor(scVista);
  button->SetCaption(name == "next" ? L"Suivant" : L"Pr\u00e9c\u00e9dent");
  button->OnMouseDown = [name](TObject*, TMouseButton, TShiftState, int, int) { Say("down " + name); };
  button->OnMouseUp = [name](TObject*, TMouseButton, TShiftState, int, int) { Say("up " + name); };
  // An enter while the button is down would show a press that is not this button's.
  button->OnMouseEnter = [name](TObject*) {
    Say("enter " + name + (::GetAsyncKeyState(VK_LBUTTON) < 0 ? " held" : ""));
  };
  button->OnMouseLeave = [name](TObject*) { Say("leave " + name); };
  return button;
}

}  // namespace

int wmain() {
  TApplication application;
  application.Title = L"Drag probe";
  auto* form = application.CreateForm<TForm>();
  form->SetCaption(L"Drag probe");
  form->SetBorderStyle(bsDialog);
  form->Position = poScreenCenter;
  form->SetClientSize(500, 50);
  auto* footer = new TPanel(form);
  footer->SetParent(form);
  footer->SetBevelOuter(bvNone);
  footer->SetColor(clSilver);
  footer->SetBounds(0, 0, 500, 50);
  TKorVISTAButton* previous = AddButton(*form, *footer, "previous", 255);
  TKorVISTAButton* next = AddButton(*form, *footer, "next", 367);
  previous->OnClick = [](TObject*) { Say("click previous"); };
  next->OnClick = [form](TObject*) {
    Say("click next");
    form->Close();
  };

  // The looks are sampled, so that a button that stays pressed shows whatever notice set it.
  std::string looks;
  auto* sampler = new TTimer(form);
  sampler->SetInterval(20);
  sampler->SetOnTimer([&](TObject*) {
    const std::string now = "looks previous=" + LooksOf(*previous) + " next=" + LooksOf(*next);
    if (now != looks) Say(looks = now);
  });

  form->Show();
  application.ProcessMessages();
  const auto middle = [](const TControl& control) {
    const TPoint point = control.ClientToScreen(Point(control.Width() / 2, control.Height() / 2));
    return std::to_string(point.x) + " " + std::to_string(point.y);
  };
  const TPoint spot = footer->ClientToScreen(Point(20, 25));
  Say("at " + middle(*previous) + " " + middle(*next) + " " + std::to_string(spot.x) + " " + std::to_string(spot.y));
  application.Run();
  return 0;
}
