// Benchmark of the RB radio button: one repaint in the middle of a fade (hover level 40, click
// level 50, checked) and one rendering of its three circle images, with the wizard's settings on a
// 113 x 17 button. A fade tick comes every 6 ms at fsVeryFast, so a repaint must stay well below.
//
//   radio-bench [RUNS]
//
// Prints the median of RUNS runs (default 2000) of each, in microseconds, and for comparison the
// same repaint of an unchecked button.

#include "KorRBRadioButton.h"
#include "BenchTiming.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace vcl;

namespace {

// A button held in the middle of a fade.
class TFadingRadioButton : public TKorRBRadioButton {
public:
  using TKorRBRadioButton::TKorRBRadioButton;
  void HoldFade(int hoverLevel, int clickLevel) {
    hoverLevel_ = hoverLevel;
    clickLevel_ = clickLevel;
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 2000;
  TApplication application;
  application.Title = L"radio-bench";
  auto* form = new TForm(&application);
  form->SetBounds(50, 50, 300, 100);
  form->SetColor(clBtnFace);

  auto* button = new TFadingRadioButton(form);
  button->SetParent(form);
  button->SetBounds(10, 10, 113, 17);
  button->SetTextShadow(false);
  button->SetShowCaption(true);
  button->SetFadeSpeed(fsVeryFast);
  button->SetCheckColor(0x00A66C39);
  button->SetRadioType(rsLarge);
  button->Font().SetName(L"Segoe UI");
  button->Font().SetHeight(-15);
  button->SetCaption(L"Delphi 2006");
  button->SetChecked(true);
  button->HoldFade(40, 50);
  form->Show();
  application.ProcessMessages();

  const double repaint = MedianMicroseconds(runs, [&] { button->Repaint(); });
  const double build = MedianMicroseconds(runs, [&] { button->BuildImages(); });
  // The same repaint without the check dot, which is loaded and tinted on every paint.
  button->SetChecked(false);
  const double unchecked = MedianMicroseconds(runs, [&] { button->Repaint(); });
  std::printf("radio button, %d runs, median:\n", runs);
  std::printf("  repaint during a fade:            %.1f us\n", repaint);
  std::printf("  BuildImages:                      %.1f us\n", build);
  std::printf("  repaint during a fade, unchecked: %.1f us\n", unchecked);
  TComponent::Free(form);
  return 0;
}
