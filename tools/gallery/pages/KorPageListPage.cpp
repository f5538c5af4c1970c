// The page list with its border lines, at run time and as a designer shows it, and the simple
// panels the wizard is made of: the blue left band, the content area, the footer and its white
// separator line. A click on a page shows the next one.

#include "GalleryPage.h"
#include "KorPageList.h"
#include "KorSimplePanel.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

constexpr TColor kInstallerBlue = 11826751;

TKorSimplePanel* NewPanel(TComponent& owner, TWinControl* parent, const TRect& bounds, TColor color,
                          TColor border) {
  auto* panel = new TKorSimplePanel(&owner);
  panel->SetParent(parent);
  panel->SetBoundsRect(bounds);
  panel->SetColor(color);
  panel->SetBorderColor(border);
  return panel;
}

// Three pages with different border lines; the second one is shown.
TKorPageList* NewPageList(TComponent& owner, TWinControl* parent) {
  auto* list = new TKorPageList(&owner);
  list->SetParent(parent);
  list->SetAlign(alClient);
  struct PageLook {
    const wchar_t* text;
    TColor color;
    TBorderLines lines;
  };
  const PageLook looks[] = {
      {L"Page 1: no border lines", clWhite, 0},
      {L"Page 2: lines top and bottom (click for next)", clWhite, blTop | blBottom},
      {L"Page 3: lines on all four edges", clSilver, blTop | blBottom | blLeft | blRight},
  };
  for (const PageLook& look : looks) {
    auto* page = new TKorStandardPage(&owner);
    page->SetPageList(list);
    page->SetColor(look.color);
    page->SetBorderLines(look.lines);
    page->OnClick = [list](TObject*) { list->SelectNextPage(); };
    auto* label = new TLabel(&owner);
    label->SetParent(page);
    label->SetBounds(12, 12, 240, 16);
    label->SetCaption(look.text);
  }
  list->SetActivePageIndex(1);
  return list;
}

const TGalleryPageRegistrar kPage({L"Page list and simple panels", 200, [](TComponent& owner, TCustomPanel& area) {
  NewPanel(owner, &area, Bounds(0, 0, 90, 180), kInstallerBlue, kInstallerBlue);
  TKorSimplePanel* content = NewPanel(owner, &area, Bounds(90, 0, 270, 180), clBtnFace, clGray);
  TKorSimplePanel* footer = NewPanel(owner, content, Bounds(1, 133, 268, 46), clSilver, clSilver);
  footer->SetAlign(alBottom);
  NewPanel(owner, footer, Bounds(1, 1, 266, 1), clWhite, clWhite)->SetAlign(alTop);
  NewPageList(owner, content);

  // A list as the designer shows it: dotted frames and the page's name in the middle.
  auto* designed = new TKorPageList(&owner);
  designed->SetParent(&area);
  designed->SetBounds(370, 0, 130, 180);
  designed->SetDesigning(true);
  auto* page = new TKorStandardPage(&owner);
  page->SetName(L"DesignedPage");
  page->SetDesigning(true);
  page->SetColor(clWhite);
  page->SetBorderLines(blBottom);
  page->SetPageList(designed);
  designed->SetActivePage(page);
  area.SetHeight(180);
}});

}  // namespace
