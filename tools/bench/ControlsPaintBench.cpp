// Benchmark of the repaints the wizard's Vista-look controls make while they animate or follow the
// mouse, each measured against what a repaint costs the window system itself.
//
//   controls-paint-bench [RUNS]
//
// Every measured repaint follows a change of what the control shows, so no repaint can be served
// from an image that is already right: the progress bar moves its position one step, the marquee
// moves one tick, the radio button shows the next frame of its hover fade, the Vista button turns
// its hover look on or off, the header panel swaps its main caption.
//
// The floor of each is a control of the same size, the same style and the same double-buffering
// setting whose paint is one copy of a ready image, repainted the same way. Two paths:
//   repaint     - invalidate and paint at once (Repaint), as a timer tick or the mouse does;
//   off-screen  - the control painting itself into an image (WM_PRINTCLIENT).
// Control and floor runs alternate, so both see the same load of the machine; each figure is the
// median of RUNS runs (default 1000) in microseconds, and the ratio the control's over its floor.

#include "KorHeaderPanel.h"
#include "KorRBRadioButton.h"
#include "KorVISTAButton.h"
#include "KorVISTAProgressBar.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vcl;

namespace {

// A control whose whole paint is one copy of an image made once.
class TFloorControl : public TCustomControl {
public:
  explicit TFloorControl(TComponent* owner, const TWinControl& model) : TCustomControl(owner) {
    ControlStyle = model.ControlStyle;
    DoubleBuffered = model.DoubleBuffered;
    ready_.SetSize(model.Width(), model.Height());
    ready_.Canvas().Brush().SetColor(0x00C08040);
    ready_.Canvas().FillRect(Rect(0, 0, model.Width(), model.Height()));
  }

protected:
  void Paint() override {
    ::BitBlt(Canvas().Handle(), 0, 0, ready_.Width(), ready_.Height(), ready_.Canvas().Handle(), 0, 0, SRCCOPY);
  }

private:
  TBitmap ready_;
};

// A radio button whose fade the benchmark drives frame by frame.
class TFadingRadioButton : public TKorRBRadioButton {
public:
  using TKorRBRadioButton::TKorRBRadioButton;
  // The next frame of a hover fade in and out, 0 to 100 and back in steps of 10, as the fade
  // timer moves it.
  void NextFadeFrame() {
    frame_ = (frame_ + 1) % 20;
    hoverLevel_ = frame_ <= 10 ? frame_ * 10 : (20 - frame_) * 10;
    Invalidate();
  }

private:
  int frame_ = 0;
};

using TClock = std::chrono::steady_clock;

double Microseconds(TClock::time_point start) {
  return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

double Median(std::vector<double>& times) {
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

struct TFigure {
  double Control;
  double Floor;
};

// Runs `control` and `floor` alternately, `runs` times each.
TFigure MeasurePair(int runs, const std::function<void()>& control, const std::function<void()>& floor) {
  std::vector<double> controlTimes;
  std::vector<double> floorTimes;
  for (int i = 0; i < runs; ++i) {
    auto start = TClock::now();
    control();
    controlTimes.push_back(Microseconds(start));
    start = TClock::now();
    floor();
    floorTimes.push_back(Microseconds(start));
  }
  return {Median(controlTimes), Median(floorTimes)};
}

struct TSubject {
  const char* Name;
  TWinControl* Control;
  // Changes what the control shows; `changeRepaints` when the change repaints the control itself.
  std::function<void()> Change;
  bool ChangeRepaints;
  TFloorControl* Floor;
};

void Print(const char* name, const char* path, const TFigure& figure) {
  std::printf("  %-32s %-10s %8.1f %8.1f %6.2f\n", name, path, figure.Control, figure.Floor,
              figure.Control / figure.Floor);
}

void Measure(const TSubject& subject, int runs) {
  TWinControl& control = *subject.Control;
  TFloorControl& floor = *subject.Floor;
  const TFigure repaint = MeasurePair(
      runs,
      [&] {
        subject.Change();
        if (!subject.ChangeRepaints) control.Repaint();
      },
      [&] { floor.Repaint(); });

  // The off-screen path alone: with drawing on the screen switched off, the change's own
  // invalidation or repaint reaches nothing; the floor makes the same call, to match.
  ::SendMessageW(control.Handle(), WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(floor.Handle(), WM_SETREDRAW, FALSE, 0);
  TBitmap image(control.Width(), control.Height(), pf24bit);
  const auto dc = reinterpret_cast<WPARAM>(image.Canvas().Handle());
  const TFigure offscreen = MeasurePair(
      runs,
      [&] {
        subject.Change();
        ::SendMessageW(control.Handle(), WM_PRINTCLIENT, dc, PRF_CLIENT);
      },
      [&] {
        if (subject.ChangeRepaints) floor.Repaint();
        else floor.Invalidate();
        ::SendMessageW(floor.Handle(), WM_PRINTCLIENT, dc, PRF_CLIENT);
      });
  ::SendMessageW(control.Handle(), WM_SETREDRAW, TRUE, 0);
  ::SendMessageW(floor.Handle(), WM_SETREDRAW, TRUE, 0);
  control.Repaint();
  floor.Repaint();

  Print(subject.Name, "repaint", repaint);
  Print(subject.Name, "off-screen", offscreen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 1000;
  TApplication application;
  application.Title = L"controls-paint-bench";
  auto* form = new TForm(&application);
  form->SetBounds(20, 20, 1000, 330);
  form->SetColor(clSilver);

  auto* bar = new TKorVISTAProgressBar(form);
  bar->SetParent(form);
  bar->SetBounds(8, 8, 457, 17);
  bar->SetMax(95);
  bar->SetPosition(57);

  auto* marquee = new TKorVISTAProgressBar(form);
  marquee->SetParent(form);
  marquee->SetBounds(8, 32, 457, 17);
  marquee->SetProgressStyle(psMarquee);
  marquee->SetMarqueeSpeed(0);  // the benchmark moves the block itself
  for (int i = 0; i < 70; ++i) marquee->MarqueeTimerTick(marquee);

  auto* button = new TKorVISTAButton(form);
  button->SetParent(form);
  button->SetBounds(8, 56, 105, 33);
  button->SetColor(scVista);
  button->Font().SetName(L"Segoe UI");
  button->Font().SetHeight(-15);
  button->SetCaption(L"Suivant");

  auto* radio = new TFadingRadioButton(form);
  radio->SetParent(form);
  radio->SetBounds(8, 96, 113, 17);
  radio->SetTextShadow(false);
  radio->SetShowCaption(true);
  radio->SetFadeSpeed(fsVeryFast);
  radio->SetCheckColor(0x00A66C39);
  radio->SetRadioType(rsLarge);
  radio->Font().SetName(L"Segoe UI");
  radio->Font().SetHeight(-15);
  radio->SetCaption(L"Delphi 2006");
  radio->SetChecked(true);

  auto* header = new TKorHeaderPanel(form);
  header->SetParent(form);
  header->SetBounds(8, 120, 472, 57);
  header->HeaderCaptions().MainFont().SetName(L"Segoe UI");
  header->HeaderCaptions().MainFont().SetHeight(-15);
  header->HeaderCaptions().SubFont().SetName(L"Segoe UI");
  header->HeaderCaptions().SubFont().SetHeight(-12);
  header->HeaderCaptions().SetMainCaption(L"Choisissez votre IDE");
  header->HeaderCaptions().SetSubCaption(L"Choisissez votre version de Delphi qui accueillera la KorrinVCL");
  header->HeaderImage().SetGradientColor(0x00B4763F);

  // Each floor sits beside its control, in the same form.
  const auto floorOf = [&](TWinControl& model) {
    auto* floor = new TFloorControl(form, model);
    floor->SetParent(form);
    floor->SetBounds(500, model.Top(), model.Width(), model.Height());
    return floor;
  };

  int position = 0;
  bool hover = false;
  bool otherCaption = false;
  const std::vector<TSubject> subjects = {
      {"progress bar 457 x 17, bar",
       bar,
       [&] {
         position = position % 95 + 1;
         bar->SetPosition(position);
       },
       false, floorOf(*bar)},
      {"progress bar 457 x 17, marquee", marquee,
[&] { marquee->MarqueeTimerTick(marquee); },
       false, floorOf(*marquee)},
      {"Vista button 105 x 33, hover", button,
       [&] {
         hover = !hover;
         button->SetState(hover ? bsHover : bsIdle);
       },
       true, floorOf(*button)},
      {"radio button 113 x 17, fade", radio, [&] { radio->NextFadeFrame(); }, false, floorOf(*radio)},
      {"header panel 472 x 57, caption", header,
       [&] {
         otherCaption = !otherCaption;
         header->HeaderCaptions().SetMainCaption(otherCaption ? L"Choisissez votre version" : L"Choisissez votre IDE");
       },
       false, floorOf(*header)},
  };

  form->Show();
  application.ProcessMessages();

  std::printf("one state-changing repaint against its floor, %d runs, median in us:\n", runs);
  std::printf("  %-32s %-10s %8s %8s %6s\n", "control", "path", "control", "floor", "ratio");
  for (const TSubject& subject : subjects) Measure(subject, runs);
  return 0;
}
