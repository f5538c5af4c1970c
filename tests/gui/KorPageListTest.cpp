// The page list: switching with its events, removal, order, border lines, naming, hidden pages,
// loading, focus, design-time drawing, and the editing interface.

#include "GuiSupport.h"
#include "KorPageList.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

// A page list of 300 x 200 at 10, 10 on a shown form with `count` pages named Page0, Page1 ...,
// the first one active, and the events of the list recorded.
struct TPageListHost {
  test::THostForm host;
  TKorPageList* list;
  std::vector<TKorStandardPage*> pages;
  std::vector<std::string> events;
  bool allowChange = true;

  explicit TPageListHost(int count) {
    list = new TKorPageList(&host.Form());
    list->SetParent(&host.Form());
    list->SetBounds(10, 10, 300, 200);
    for (int i = 0; i < count; ++i) pages.push_back(AddPage(L"Page" + std::to_wstring(i)));
    if (count > 0) list->SetActivePage(pages[0]);
    list->OnChanging = [this](TObject* sender, int index, bool& allow) {
      EXPECT_EQ(sender, list);
      events.push_back("changing " + std::to_string(index));
      allow = allowChange;
    };
    list->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, list);
      events.push_back("change to " + std::to_string(list->GetActivePageIndex()));
    };
  }

  TKorStandardPage* AddPage(const std::wstring& name) {
    auto* page = new TKorStandardPage(&host.Form());
    page->SetName(name);
    page->SetPageList(list);
    return page;
  }

  // The names of the pages in page order.
  std::vector<std::wstring> Order() const {
    std::vector<std::wstring> names;
    for (int i = 0; i < list->GetPageCount(); ++i) names.push_back(list->GetPage(i)->Name());
    return names;
  }

  // The names of the pages that are visible, checked against their windows.
  std::vector<std::wstring> Shown() const {
    std::vector<std::wstring> names;
    for (int i = 0; i < list->GetPageCount(); ++i) {
      TKorCustomPage* page = list->GetPage(i);
      if (page->HandleAllocated()) {
        EXPECT_EQ(::IsWindowVisible(page->Handle()) != FALSE, page->Visible());
      }
      if (page->Visible()) names.push_back(page->Name());
    }
    return names;
  }
};

using Names = std::vector<std::wstring>;
using Events = std::vector<std::string>;

TEST(KorPageList, SwitchingShowsOnlyTheActivePageAfterOnChangingAllowsIt) {
  TPageListHost f(3);
  EXPECT_EQ(f.Shown(), Names{L"Page0"});

  f.list->SetActivePage(f.pages[1]);
  EXPECT_EQ(f.events, (Events{"changing 1", "change to 1"}));
  EXPECT_EQ(f.Shown(), Names{L"Page1"});
  EXPECT_TRUE(f.pages[1]->BoundsRect() == Rect(0, 0, 300, 200));  // the page fills the list

  f.events.clear();
  f.allowChange = false;
  f.list->SetActivePageIndex(2);
  EXPECT_EQ(f.events, Events{"changing 2"});
  EXPECT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.Shown(), Names{L"Page1"});

  f.events.clear();
  f.allowChange = true;
  f.list->SetActivePage(f.pages[1]);  // again: asked, but no change
  EXPECT_EQ(f.events, Events{"changing 1"});
  EXPECT_EQ(f.Shown(), Names{L"Page1"});

  // None, an index out of range and a page of no list are refused without asking.
  f.events.clear();
  auto* stray = new TKorStandardPage(&f.host.Form());
  f.list->SetActivePage(nullptr);
  f.list->SetActivePageIndex(-1);
  f.list->SetActivePageIndex(3);
  f.list->SetActivePage(stray);
  EXPECT_EQ(f.events, Events{});
  EXPECT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.Shown(), Names{L"Page1"});
}

// Show() on a page is a switch to it, asked of the list like any other; a refused one leaves the
// page hidden. Controls of other kinds inside the list just become visible.
TEST(KorPageList, ShowingAPageMakesItTheActivePageUnlessOnChangingRefuses) {
  TPageListHost f(3);
  f.pages[2]->Show();
  EXPECT_EQ(f.events, (Events{"changing 2", "change to 2"}));
  EXPECT_EQ(f.list->ActivePage(), f.pages[2]);
  EXPECT_EQ(f.Shown(), Names{L"Page2"});

  f.events.clear();
  f.allowChange = false;
  f.pages[0]->Show();
  EXPECT_EQ(f.events, Events{"changing 0"});
  EXPECT_EQ(f.list->ActivePage(), f.pages[2]);
  EXPECT_EQ(f.Shown(), Names{L"Page2"});

  auto* panel = new TPanel(&f.host.Form());
  panel->SetParent(f.list);
  panel->Hide();
  panel->Show();
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(f.events, Events{"changing 0"});
}

TEST(KorPageList, RemovingAPageActivatesTheNextOneInCyclicOrder) {
  struct Case {
    int count, active, removed;
    std::wstring expectedActive;
    Events expectedEvents;
  };
  const Case cases[] = {
      {2, 0, 0, L"Page1", {"changing 0", "change to 0"}},  // the first of two
      {3, 2, 2, L"Page0", {"changing 0", "change to 0"}},  // the active last of three
      {1, 0, 0, L"", {}},                                  // the only page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 10 + c.removed);
    TPageListHost f(c.count);
    f.list->SetActivePageIndex(c.active);
    f.events.clear();
    f.list->DeletePage(c.removed);
    EXPECT_EQ(f.list->GetPageCount(), c.count - 1);
    EXPECT_EQ(f.events, c.expectedEvents);
    if (c.expectedActive.empty()) {
      EXPECT_EQ(f.list->ActivePage(), nullptr);
    } else {
      ASSERT_NE(f.list->ActivePage(), nullptr);
      EXPECT_EQ(f.list->ActivePage()->Name(), c.expectedActive);
      EXPECT_EQ(f.Shown(), Names{c.expectedActive});
    }
  }
}

TEST(KorPageList, RefusedSwitchOnRemovalFallsBackToTheFirstRemainingPage) {
  TPageListHost f(3);
  f.list->SetActivePageIndex(1);
  f.allowChange = false;
  f.pages[1]->SetPageList(nullptr);
  ASSERT_NE(f.list->ActivePage(), nullptr);
  EXPECT_EQ(f.list->ActivePage()->Name(), L"Page0");
  EXPECT_EQ(f.pages[1]->Parent(), nullptr);
  EXPECT_FALSE(f.pages[1]->Visible());
}

TEST(KorPageList, PageIndexReordersThePages) {
  TPageListHost f(0);
  TKorStandardPage* welcome = f.AddPage(L"Welcome");
  f.AddPage(L"Task");
  TKorStandardPage* target = f.AddPage(L"Target");
  EXPECT_EQ(target->PageIndex(), 2);

  target->SetPageIndex(0);
  EXPECT_EQ(f.Order(), (Names{L"Target", L"Welcome", L"Task"}));
  EXPECT_EQ(welcome->PageIndex(), 1);

  welcome->SetPageIndex(7);  // out of range: stays where it is
  EXPECT_EQ(f.Order(), (Names{L"Target", L"Welcome", L"Task"}));
  EXPECT_THROW(f.list->MovePage(0, 3), EListError);

  // A page of no list keeps the index it is given for when it joins one.
  auto* free = new TKorStandardPage(&f.host.Form());
  EXPECT_EQ(free->PageIndex(), -1);
  free->SetPageIndex(4);
  EXPECT_EQ(free->PageIndex(), 4);
}

TEST(KorPageList, BorderLinesKeepAlignedChildrenClearAndArePaintedInTheirColour) {
  struct Case {
    TBorderLines lines;
    TRect childBounds;
    bool top, bottom, left, right;
  };
  const Case cases[] = {
      {blTop | blLeft, Rect(1, 1, 40, 20), true, false, true, false},
      {blBottom | blRight, Rect(0, 0, 39, 19), false, true, false, true},
      {blTop | blBottom | blLeft | blRight, Rect(1, 1, 39, 19), true, true, true, true},
      {0, Rect(0, 0, 40, 20), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lines));
    TPageListHost f(1);
    f.list->SetBounds(0, 0, 40, 20);
    TKorStandardPage* page = f.pages[0];
    page->SetColor(clWhite);
    page->SetBorderLinesColor(clRed);
    page->SetBorderLines(c.lines);
    auto* child = new TPanel(&f.host.Form());
    child->SetParent(page);
    child->SetAlign(alClient);
    EXPECT_TRUE(child->BoundsRect() == c.childBounds);

    auto image = test::PaintToBitmap(*page);  // the page alone: its child window is not printed
    const auto expect = [&](int x, int y, bool line) {
      EXPECT_EQ(ColorText(PixelOf(*image, x, y)), ColorText(line ? clRed : clWhite)) << x << "," << y;
    };
    expect(20, 0, c.top);
    expect(20, 19, c.bottom);
    expect(0, 10, c.left);
    expect(39, 10, c.right);
    expect(20, 10, false);
  }
}

TEST(KorPageList, PaintEventsFrameThePagesOwnDrawingWhichOnBeforePaintMayReplace) {
  TPageListHost f(1);
  TKorStandardPage* page = f.pages[0];
  page->SetColor(clWhite);
  page->SetBorderLines(blTop);
  page->SetBorderLinesColor(clRed);
  Events events;
  bool defaultDraw = true;
  page->OnBeforePaint = [&](TObject*, TCanvas&, const TRect& rect, bool& draw) {
    EXPECT_TRUE(rect == Rect(0, 0, 300, 200));
    events.push_back("before");
    draw = defaultDraw;
  };
  page->OnPaint = [&](TObject*, TCanvas&, const TRect&) { events.push_back("paint"); };
  page->OnAfterPaint = [&](TObject*, TCanvas& canvas, const TRect&) {
    events.push_back("after");
    canvas.SetPixel(5, 5, clBlue);
  };

  auto image = test::PaintToBitmap(*page);
  EXPECT_EQ(events, (Events{"before", "paint", "after"}));
  EXPECT_EQ(ColorText(PixelOf(*image, 10, 0)), ColorText(clRed));
  EXPECT_EQ(ColorText(PixelOf(*image, 5, 5)), ColorText(clBlue));

  events.clear();
  defaultDraw = false;
  image = test::PaintToBitmap(*page);
  EXPECT_EQ(events, (Events{"before", "after"}));
  EXPECT_EQ(ColorText(PixelOf(*image, 10, 0)), ColorText(clWhite));
  EXPECT_EQ(ColorText(PixelOf(*image, 5, 5)), ColorText(clBlue));
}

TEST(KorPageList, AddPageNamesThePageAfterItsClassWithTheFirstFreeNumber) {
  TPageListHost f(0);
  for (const wchar_t* taken : {L"KorStandardPage1", L"KorStandardPage2"}) {
    auto* other = new TPanel(&f.host.Form());
    other->SetName(taken);
  }
  f.list->AddPage(L"Third");
  ASSERT_EQ(f.list->GetPageCount(), 1);
  TKorCustomPage* page = f.list->GetPage(0);
  EXPECT_EQ(page->Name(), L"KorStandardPage3");
  EXPECT_EQ(page->ClassName(), L"TKorStandardPage");
  EXPECT_EQ(page->Caption(), L"Third");
  EXPECT_EQ(page->Owner(), &f.host.Form());
  EXPECT_EQ(page->Parent(), f.list);

  // The base list makes base pages; a list without an owner owns them itself.
  TUniqueComponent<TKorCustomPageList> bare(new TKorCustomPageList(nullptr));
  bare->AddPage(L"");
  bare->AddPage(L"");
  EXPECT_EQ(bare->GetPage(0)->ClassName(), L"TKorCustomPage");
  EXPECT_EQ(bare->GetPage(1)->Name(), L"KorCustomPage2");
  EXPECT_EQ(bare->GetPage(1)->Owner(), bare.get());
}

TEST(KorPageList, HiddenPagesComeBackWhereTheyWereOrWhereTheyAreAsked) {
  TPageListHost f(3);
  f.list->SetActivePageIndex(1);
  f.events.clear();

  EXPECT_EQ(f.list->HidePage(f.pages[1]), f.pages[1]);
  // The next page took over; taking the page out then asks again for the page after it.
  EXPECT_EQ(f.events, (Events{"changing 2", "change to 2", "changing 1"}));
  EXPECT_EQ(f.Order(), (Names{L"Page0", L"Page2"}));
  EXPECT_EQ(f.pages[1]->PageList(), nullptr);
  EXPECT_EQ(f.pages[1]->Parent(), nullptr);
  EXPECT_EQ(f.pages[1]->PageIndex(), 1);
  EXPECT_EQ(f.list->HidePage(f.pages[1]), nullptr);  // no longer in the list

  EXPECT_EQ(f.list->ShowPage(f.pages[1], -1), f.pages[1]);
  EXPECT_EQ(f.Order(), (Names{L"Page0", L"Page1", L"Page2"}));
  EXPECT_EQ(f.pages[1]->Parent(), f.list);
  EXPECT_FALSE(f.pages[1]->Visible());
  EXPECT_EQ(f.list->ShowPage(f.pages[1], -1), nullptr);  // already in a list

  f.list->HidePage(f.pages[0]);
  f.list->ShowPage(f.pages[0], 2);
  EXPECT_EQ(f.Order(), (Names{L"Page1", L"Page2", L"Page0"}));
}

TEST(KorPageList, LoadingJoinsPagesInOrderAndSwitchesWithoutEvents) {
  TPageListHost f(0);
  TForm& form = f.host.Form();
  form.BeginLoading();
  auto* list = new TKorPageList(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 200, 100);
  Events events;
  list->OnChanging = [&](TObject*, int index, bool&) { events.push_back("changing " + std::to_string(index)); };
  list->OnChange = [&](TObject*) { events.push_back("change"); };
  std::vector<TKorStandardPage*> pages;
  for (const wchar_t* name : {L"Welcome", L"Task", L"Target"}) {
    auto* page = new TKorStandardPage(&form);
    page->SetName(name);
    page->ReadState(list);
    pages.push_back(page);
  }
  list->SetActivePage(pages[1]);
  EXPECT_EQ(events, Events{});
  form.EndLoading();
  EXPECT_EQ(events, Events{});
  EXPECT_EQ(pages[2]->PageIndex(), 2);
  EXPECT_EQ(list->ActivePage(), pages[1]);
  EXPECT_TRUE(pages[1]->Visible() && !pages[0]->Visible() && !pages[2]->Visible());
  EXPECT_TRUE(pages[1]->BoundsRect() == Rect(0, 0, 200, 100));
}

TEST(KorPageList, LoadedActivatesTheFirstPageWhenNoneWasSet) {
  TUniqueComponent<TForm> form(new TForm(nullptr));
  form->BeginLoading();
  auto* list = new TKorPageList(form.get());
  list->SetParent(form.get());
  Events events;
  list->OnChanging = [&](TObject*, int index, bool&) { events.push_back("changing " + std::to_string(index)); };
  list->OnChange = [&](TObject*) { events.push_back("change"); };
  for (int i = 0; i < 2; ++i) (new TKorStandardPage(form.get()))->ReadState(list);
  form->EndLoading();
  // Loaded activates after its inherited step has ended the loading state.
  EXPECT_EQ(list->GetActivePageIndex(), 0);
  EXPECT_TRUE(list->GetPage(0)->Visible());
  EXPECT_EQ(events, (Events{"changing 0", "change"}));
}

TEST(KorPageList, FocusInsideTheLeftPageMovesToTheFirstControlOfTheNewPage) {
  TPageListHost f(2);
  const auto addBox = [&](TWinControl* parent, int tabOrder) {
    auto* box = new TPanel(&f.host.Form());
    box->SetParent(parent);
    box->SetBounds(10, 10 + 40 * tabOrder, 50, 30);
    box->TabStop = true;
    box->TabOrder = tabOrder;
    return box;
  };
  TPanel* onFirst = addBox(f.pages[0], 0);
  addBox(f.pages[1], 1);
  TPanel* first = addBox(f.pages[1], 0);
  onFirst->SetFocus();
  ASSERT_EQ(f.host->ActiveControl(), onFirst);

  f.list->SetActivePage(f.pages[1]);
  EXPECT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.host->ActiveControl(), first);
  EXPECT_TRUE(first->Focused());

  // A control that takes the focus back when it loses it keeps its page in front.
  first->OnExit = [&](TObject*) { first->SetFocus(); };
  f.list->SetActivePage(f.pages[0]);
  first->OnExit = nullptr;
  EXPECT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.host->ActiveControl(), first);
  EXPECT_EQ(f.Shown(), Names{L"Page1"});
}

TEST(KorPageList, RemovingTheActivePageThatHoldsTheFocusSwitchesWithoutAnError) {
  TPageListHost f(2);
  auto* box = new TPanel(&f.host.Form());
  box->SetParent(f.pages[0]);
  box->TabStop = true;
  box->SetFocus();
  ASSERT_EQ(f.host->ActiveControl(), box);
  EXPECT_NO_THROW(f.list->DeletePage(0));
  ASSERT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.Shown(), Names{L"Page1"});
  EXPECT_EQ(f.host->ActiveControl(), f.pages[1]);
}

TEST(KorPageList, LeavingADisabledPageMovesTheFocusToTheFirstControlOfTheNewOne) {
  TPageListHost f(2);
  std::vector<TPanel*> boxes;
  for (TKorCustomPage* page : f.pages) {
    auto* box = new TPanel(&f.host.Form());
    box->SetParent(page);
    box->TabStop = true;
    boxes.push_back(box);
  }
  boxes[0]->SetFocus();
  f.pages[0]->SetEnabled(false);
  f.list->SetActivePage(f.pages[1]);
  ASSERT_EQ(f.list->ActivePage(), f.pages[1]);
  EXPECT_EQ(f.host->ActiveControl(), boxes[1]);
}

// The bounds of the pixels of `color` inside `area` of an image; empty when there are none.
TRect InkBounds(TBitmap& image, TColor color, const TRect& area) {
  TRect ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (PixelOf(image, x, y) == ColorToRGB(color)) {
        ink = Rect(std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                   std::max<int>(ink.bottom, y + 1));
      }
  return ink.left == INT_MAX ? Rect(0, 0, 0, 0) : ink;
}

TEST(KorPageList, DesignTimeCaptionIsPlacedAsShowDesignCaptionSays) {
  // Where the caption's ink lies in a 300 x 210 page: 0, 1, 2 for left (top), centre, right (bottom).
  struct Case {
    TKorShowDesignCaption placement;
    bool designing;
    int column, row;  // -1: no caption
  };
  const Case cases[] = {
      {sdcTopLeft, true, 0, 0},     {sdcTopCenter, true, 1, 0},    {sdcTopRight, true, 2, 0},
      {sdcLeftCenter, true, 0, 1},  {sdcCenter, true, 1, 1},       {sdcRightCenter, true, 2, 1},
      {sdcBottomLeft, true, 0, 2},  {sdcBottomCenter, true, 1, 2}, {sdcBottomRight, true, 2, 2},
      {sdcRunTime, true, 0, 0},     {sdcNone, true, -1, -1},       {sdcCenter, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.placement) * 10 + c.designing);
    TPageListHost f(1);
    f.list->SetBounds(0, 0, 300, 210);
    TKorStandardPage* page = f.pages[0];
    page->SetColor(clWhite);
    page->Font().SetColor(clBlue);
    page->SetCaption(L"Welcome");
    f.list->SetShowDesignCaption(c.placement);
    f.list->SetDesigning(c.designing);
    page->SetDesigning(c.designing);
    auto image = test::PaintToBitmap(*page);

    const TRect ink = InkBounds(*image, clBlue, Rect(0, 0, 300, 210));
    if (c.column < 0) {
      EXPECT_TRUE(ink == Rect(0, 0, 0, 0));
    } else {
      ASSERT_FALSE(ink == Rect(0, 0, 0, 0));
      EXPECT_EQ((ink.left + ink.right) / 2 / 100, c.column);
      EXPECT_EQ((ink.top + ink.bottom) / 2 / 70, c.row);
      EXPECT_GE(ink.left, 4);
      EXPECT_GE(ink.top, 4);
      EXPECT_LE(ink.right, 296);
      EXPECT_LE(ink.bottom, 206);
    }
    // The dotted frame: black and background pixels alternate along the edge at design time.
    const TRect frame = InkBounds(*image, clBlack, Rect(0, 0, 300, 1));
    EXPECT_EQ(frame == Rect(0, 0, 0, 0), !c.designing);
  }
}

TEST(KorPageList, DisabledPageDrawsItsDesignCaptionEmbossedAndAnEmptyOneShowsItsName) {
  TPageListHost f(1);
  TKorStandardPage* page = f.pages[0];
  page->SetColor(clYellow);
  f.list->SetDesigning(true);
  page->SetDesigning(true);
  page->SetEnabled(false);
  auto image = test::PaintToBitmap(*page);  // no caption: the name Page0
  const TRect all = Rect(1, 1, 299, 199);
  const TRect light = InkBounds(*image, clHighlightText, all);
  const TRect grey = InkBounds(*image, clGrayText, all);
  ASSERT_FALSE(light == Rect(0, 0, 0, 0));
  ASSERT_FALSE(grey == Rect(0, 0, 0, 0));
  EXPECT_EQ(light.right, grey.right + 1);
  EXPECT_EQ(light.bottom, grey.bottom + 1);
}

TEST(KorPageList, DesignTimeListFrameHitTestAndStoredChildren) {
  TPageListHost f(0);
  f.list->SetDesigning(true);
  auto image = test::PaintToBitmap(*f.list);
  EXPECT_FALSE(InkBounds(*image, clBlack, Rect(0, 0, 300, 1)) == Rect(0, 0, 0, 0));
  EXPECT_EQ(f.list->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(50, 50)), 0);

  TKorStandardPage* first = f.AddPage(L"First");
  TKorStandardPage* second = f.AddPage(L"Second");
  f.list->SetActivePage(first);
  image = test::PaintToBitmap(*f.list);
  EXPECT_TRUE(InkBounds(*image, clBlack, Rect(0, 0, 300, 1)) == Rect(0, 0, 0, 0));
  first->SetAlign(alNone);
  first->SetBounds(0, 0, 100, 100);
  EXPECT_EQ(f.list->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(50, 50)), 1);
  EXPECT_EQ(f.list->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(150, 50)), 0);

  // Stored: the pages in page order, then the other children the root owns, in child order.
  auto* other = new TPanel(&f.host.Form());
  other->SetName(L"Other");
  other->SetParent(f.list);
  TUniqueComponent<TPanel> foreign(new TPanel(nullptr));
  foreign->SetParent(f.list);
  f.list->MovePage(second->PageIndex(), 0);
  Names stored;
  f.list->GetChildren([&](TComponent* child) { stored.push_back(child->Name()); }, &f.host.Form());
  EXPECT_EQ(stored, (Names{L"Second", L"First", L"Other"}));
}

TEST(KorPageList, PropagateEnablePassesTheListsEnabledDownOnceWhenTurnedOn) {
  TPageListHost f(2);
  auto* panel = new TPanel(&f.host.Form());
  panel->SetParent(f.pages[1]);
  auto* inner = new TPanel(&f.host.Form());
  inner->SetParent(panel);
  f.list->SetEnabled(false);
  EXPECT_TRUE(inner->Enabled());  // not without PropagateEnable

  f.list->SetPropagateEnable(true);
  EXPECT_FALSE(f.pages[0]->Enabled());
  EXPECT_FALSE(panel->Enabled());
  EXPECT_FALSE(inner->Enabled());

  f.list->SetEnabled(true);  // later changes are not passed on
  EXPECT_FALSE(inner->Enabled());
  f.list->SetPropagateEnable(false);
  f.list->SetPropagateEnable(true);
  EXPECT_TRUE(inner->Enabled());
  EXPECT_TRUE(f.pages[1]->Enabled());
}

TEST(KorPageList, NextPageSelectionIsCyclicAndFindingMaySkipDisabledPages) {
  TPageListHost f(3);
  std::vector<int> visited;
  for (int i = 0; i < 4; ++i) {
    f.list->SelectNextPage();
    visited.push_back(f.list->GetActivePageIndex());
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));

  f.pages[0]->SetEnabled(false);
  EXPECT_EQ(f.list->FindNextPage(f.pages[2], true), f.pages[0]);
  EXPECT_EQ(f.list->FindNextPage(f.pages[2], false), f.pages[1]);
  EXPECT_EQ(f.list->FindNextPage(nullptr, true), f.pages[0]);  // from the last page
  f.pages[1]->SetEnabled(false);
  f.pages[2]->SetEnabled(false);
  EXPECT_EQ(f.list->FindNextPage(f.pages[1], false), nullptr);
  EXPECT_EQ(f.list->FindNextPage(f.pages[1], true), f.pages[2]);
}

TEST(KorPageList, EditorInterfaceManagesThePages) {
  TPageListHost f(2);
  IKorPageListEditor& editor = *f.list;
  editor.AddPage(L"Added");
  EXPECT_EQ(editor.GetPageCount(), 3);
  EXPECT_EQ(editor.GetPageCaption(2), L"Added");
  EXPECT_EQ(editor.GetPageCaption(3), L"");
  editor.SetPageCaption(2, L"Renamed");
  editor.MovePage(2, 0);
  EXPECT_EQ(f.list->GetPage(0)->Caption(), L"Renamed");
  EXPECT_TRUE(editor.CanChange(0));
  EXPECT_FALSE(editor.CanChange(3));
  editor.SetActivePageIndex(0);
  EXPECT_EQ(f.list->ActivePage()->Caption(), L"Renamed");
  editor.DeletePage(0);
  EXPECT_EQ(f.Order(), (Names{L"Page0", L"Page1"}));
  EXPECT_EQ(IID_IKorPageListEditor.Data1, 0xFED5FADAu);
}

TEST(KorPageList, DestroyingTheListOrTheWholeFormCallsNoEvents) {
  {
    TPageListHost f(2);
    TComponent::Free(f.list);
    EXPECT_EQ(f.pages[0]->PageList(), nullptr);
    EXPECT_EQ(f.pages[0]->Parent(), nullptr);
    TComponent::Free(f.pages[0]);  // the pages live on and go without calling back
  }
  Events events;
  {
    TUniqueComponent<TForm> form(new TForm(nullptr));
    auto* list = new TKorPageList(form.get());
    list->SetParent(form.get());
    for (int i = 0; i < 3; ++i) (new TKorStandardPage(form.get()))->SetPageList(list);
    list->SetActivePageIndex(2);
    list->OnChanging = [&](TObject*, int, bool&) { events.push_back("changing"); };
    list->OnChange = [&](TObject*) { events.push_back("change"); };
  }
  EXPECT_EQ(events, Events{});
}

}  // namespace
