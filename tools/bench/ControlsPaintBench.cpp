// Benchmark of one full paint of the wizard's Vista-look controls, with the wizard's sizes and
// settings: the progress bar (457 x 17) showing a bar and showing the marquee, the Vista button
// (105 x 33) and the header panel (472 x 57).
//
//   controls-paint-bench [RUNS]
//
// For each, the median of RUNS runs (default 1000) in microseconds of two measures: the control
// painting itself into an off-screen image (WM_PRINTCLIENT: its own drawing and the one copy),
// and a repaint of its window on the screen (Repaint: invalidate and paint at once). The marquee
// ticks every 25 ms; its paint has to leave most of that to the rest of the program.

#include "KorHeaderPanel.h"
#include "KorVISTAButton.h"
#include "KorVISTAProgressBar.h"
#include "BenchTiming.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vcl;

namespace {

void Measure(const char* name, TWinControl& control, int runs) {
  TBitmap image(control.ClientWidth(), control.ClientHeight(), pf24bit);
  HDC dc = image.Canvas().Handle();
  const double offscreen = MedianMicroseconds(runs, [&] {
    ::SendMessageW(control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
  const double onscreen = MedianMicroseconds(runs, [&] { control.Repaint(); });
  std::printf("  %-34s %8.1f us off-screen %8.1f us repaint\n", name, offscreen, onscreen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 1000;
  TApplication application;
  application.Title = L"controls-paint-bench";
  auto* form = new TForm(&application);
  form->SetBounds(50, 50, 520, 260);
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

  auto* header = new TKorHeaderPanel(form);
  header->SetParent(form);
  header->SetBounds(8, 96, 472, 57);
  header->HeaderCaptions().MainFont().SetName(L"Segoe UI");
  header->HeaderCaptions().MainFont().SetHeight(-15);
  header->HeaderCaptions().SubFont().SetName(L"Segoe UI");
  header->HeaderCaptions().SubFont().SetHeight(-12);
  header->HeaderCaptions().SetMainCaption(L"Choisissez votre IDE");
  header->HeaderCaptions().SetSubCaption(L"Choisissez votre version de Delphi qui accueillera la KorrinVCL");
  header->HeaderImage().SetGradientColor(0x00B4763F);

  form->Show();
  application.ProcessMessages();

  std::printf("one full paint, %d runs, median:\n", runs);
  Measure("progress bar 457 x 17, bar", *bar, runs);
  Measure("progress bar 457 x 17, marquee", *marquee, runs);
  Measure("Vista button 105 x 33", *button, runs);
  Measure("header panel 472 x 57", *header, runs);
  return 0;
}
