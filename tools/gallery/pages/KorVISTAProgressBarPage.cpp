// The glass progress bar: empty, partial, full, without track, with its text, and a marquee.

#include "GalleryPage.h"
#include "KorVISTAProgressBar.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

const TGalleryPageRegistrar kPage({L"Vista progress bar", 300, [](TComponent& owner, TCustomPanel& area) {
  int top = 0;
  const auto add = [&](const wchar_t* title) {
    auto* label = new TLabel(&owner);
    label->SetParent(&area);
    label->SetCaption(title);
    label->SetBounds(0, top + 2, 130, 16);
    auto* bar = new TKorVISTAProgressBar(&owner);
    bar->SetParent(&area);
    bar->SetBounds(135, top, 357, 17);
    top += 25;
    return bar;
  };
  add(L"Position 0");
  add(L"Position 35")->SetPosition(35);
  add(L"Position 100")->SetPosition(100);
  auto* alt = add(L"AltMode, 60");
  alt->SetAltMode(true);
  alt->SetPosition(60);
  auto* text = add(L"Percentage, 1 of 3");
  text->SetMax(3);
  text->SetPosition(1);
  text->SetPercentage(true);
  text->SetShowPosText(true);
  text->SetPosTextPrefix(L"(");
  text->SetPosTextSuffix(L")");
  auto* red = add(L"clRed, 70");
  red->SetColor(clRed);
  red->SetPosition(70);
  add(L"Marquee")->SetProgressStyle(psMarquee);
  area.SetHeight(top);
}});

}  // namespace
