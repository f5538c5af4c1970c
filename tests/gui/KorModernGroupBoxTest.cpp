// The modern group box: its frame and caption gap, embossed caption, the enabled state it passes
// on to its children (also when loaded), and its border highlight under the mouse.

#include "KorLabelsTestSupport.h"
#include "KorModernGroupBox.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

constexpr TColor kBorder = clNavy;

TKorModernGroupBox* NewBox(test::THostForm& host, const std::wstring& caption) {
  host->SetColor(clSilver);
  auto* box = new TKorModernGroupBox(&host.Form());
  box->SetParent(&host.Form());
  box->SetBounds(10, 10, 200, 120);
  box->SetCaption(caption);
  box->SetBorderColor(kBorder);
  return box;
}

TEST(KorModernGroupBox, StartsLeftAlignedInItsParentsColour) {
  test::THostForm host;
  TKorModernGroupBox* box = NewBox(host, L"");
  EXPECT_EQ(box->Alignment(), taLeftJustify);
  EXPECT_TRUE(box->ParentColor());
  EXPECT_EQ(box->Color(), clSilver);
  EXPECT_EQ(box->CornerSize(), 10);
  EXPECT_FALSE(box->Highlight());
  EXPECT_EQ(box->HighlightColor(), clGray);
  EXPECT_TRUE(box->DoubleBuffered);
}

TEST(KorModernGroupBox, CaptionCutsTheTopEdgeFromColumn15) {
  test::THostForm host;
  // A caption of blanks leaves nothing but the gap it cuts; in a real caption, only its leading
  // and trailing blanks are free of letters.
  const struct {
    const wchar_t* caption;
    bool blanksOnly;
  } kCases[] = {{L"      ", true}, {L" IDE Cible ", false}};
  for (const auto& c : kCases) {
    TKorModernGroupBox* box = NewBox(host, c.caption);
    const SIZE text = test::MeasureText(box->Font(), c.caption);
    const int edge = text.cy / 2;
    const int blank = test::MeasureText(box->Font(), L" ").cx;
    auto image = test::PaintToBitmap(*box);
    EXPECT_EQ(PixelOf(*image, 14, edge), kBorder);
    EXPECT_EQ(PixelOf(*image, 15 + text.cx, edge), kBorder);
    EXPECT_EQ(PixelOf(*image, 150, edge), kBorder);
    EXPECT_EQ(PixelOf(*image, 150, edge - 1), clSilver);  // the frame starts at mid-caption
    for (int x = 15; x < 15 + text.cx; ++x) {
      if (!c.blanksOnly && x >= 15 + blank && x < 15 + text.cx - blank) continue;
      EXPECT_EQ(PixelOf(*image, x, edge), clSilver) << "column " << x;
    }
    TComponent::Free(box);
  }
}

TEST(KorModernGroupBox, CornerSizeZeroGivesSquareCorners) {
  test::THostForm host;
  TKorModernGroupBox* box = NewBox(host, L"");
  const int top = test::MeasureText(box->Font(), L"").cy / 2;
  auto rounded = test::PaintToBitmap(*box);
  EXPECT_EQ(PixelOf(*rounded, 0, top), clSilver);
  EXPECT_EQ(PixelOf(*rounded, 199, 119), clSilver);
  EXPECT_EQ(PixelOf(*rounded, 0, 60), kBorder);
  EXPECT_EQ(PixelOf(*rounded, 100, 119), kBorder);

  box->SetCornerSize(0);
  auto square = test::PaintToBitmap(*box);
  for (auto [x, y] : {std::pair{0, top}, {199, top}, {0, 119}, {199, 119}})
    EXPECT_EQ(PixelOf(*square, x, y), kBorder) << x << ", " << y;
  EXPECT_EQ(PixelOf(*square, 1, top + 1), clSilver);
}

TEST(KorModernGroupBox, DisabledCaptionIsEmbossed) {
  test::THostForm host;
  for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
    SCOPED_TRACE(int(alignment));
    TKorModernGroupBox* box = NewBox(host, L"Cible");
    box->SetAlignment(alignment);
    const TRect captionArea = Rect(0, 0, 200, 20);
    auto enabled = test::PaintToBitmap(*box);
    EXPECT_EQ(test::BoundsOfColor(*enabled, captionArea, clWhite).right, 0);
    box->SetEnabled(false);
    auto disabled = test::PaintToBitmap(*box);
    test::ExpectEmbossed(*disabled, captionArea);
    TComponent::Free(box);
  }
}

TEST(KorModernGroupBox, PassesItsEnabledStateToEveryDirectChild) {
  test::THostForm host;
  TKorModernGroupBox* box = NewBox(host, L"Cible");
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(box);
  auto* grandchild = new TLabel(&host.Form());
  grandchild->SetParent(panel);
  auto* label = new TLabel(&host.Form());
  label->SetParent(box);
  auto* disabledBefore = new TPanel(&host.Form());
  disabledBefore->SetParent(box);
  disabledBefore->SetEnabled(false);

  box->SetEnabled(false);
  EXPECT_FALSE(panel->Enabled());
  EXPECT_FALSE(label->Enabled());
  EXPECT_FALSE(disabledBefore->Enabled());
  EXPECT_FALSE(::IsWindowEnabled(panel->Handle()));
  EXPECT_TRUE(grandchild->Enabled());  // only the box's own children

  box->SetEnabled(true);
  EXPECT_TRUE(panel->Enabled());
  EXPECT_TRUE(label->Enabled());
  EXPECT_TRUE(disabledBefore->Enabled());
}

TEST(KorModernGroupBox, LoadedDisabledDisablesItsChildrenLoadedEnabledKeepsThem) {
  test::THostForm host;
  for (bool boxEnabled : {false, true}) {
    SCOPED_TRACE(boxEnabled);
    TUniqueComponent<TComponent> root(new TComponent(nullptr));
    root->BeginLoading();
    // Read in stored order: the box's own settings first, then its children's.
    auto* box = new TKorModernGroupBox(root.get());
    box->SetParent(&host.Form());
    box->SetEnabled(boxEnabled);
    auto* enabledChild = new TPanel(root.get());
    enabledChild->SetParent(box);
    auto* disabledChild = new TLabel(root.get());
    disabledChild->SetParent(box);
    disabledChild->SetEnabled(false);
    root->EndLoading();

    EXPECT_EQ(enabledChild->Enabled(), boxEnabled);
    EXPECT_FALSE(disabledChild->Enabled());
  }
}

TEST(KorModernGroupBox, HighlightFollowsTheLastEnterOrLeaveNotice) {
  test::THostForm host;
  TKorModernGroupBox* box = NewBox(host, L"Cible");
  box->SetHighlight(true);
  box->SetHighlightColor(clRed);
  auto* windowedChild = new TPanel(&host.Form());
  windowedChild->SetParent(box);
  windowedChild->SetBounds(20, 30, 50, 30);
  auto* windowlessChild = new TLabel(&host.Form());
  windowlessChild->SetParent(box);
  windowlessChild->SetAutoSize(false);
  windowlessChild->SetBounds(100, 30, 50, 30);
  std::vector<std::string> events;
  box->OnMouseEnter = [&](TObject* sender) { events.push_back(sender == box ? "enter" : "?"); };
  box->OnMouseLeave = [&](TObject* sender) { events.push_back(sender == box ? "leave" : "?"); };
  const auto border = [&] { return ColorText(PixelOf(*test::PaintToBitmap(*box), 0, 80)); };

  EXPECT_EQ(border(), ColorText(kBorder));
  test::SendMouse(*box, WM_MOUSEMOVE, 5, 100);
  EXPECT_EQ(border(), ColorText(clRed));
  test::SendMouse(*windowedChild, WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(border(), ColorText(clRed));
  test::SendMouse(*box, WM_MOUSEMOVE, 5, 100);  // from the child back to the box's own area
  EXPECT_EQ(border(), ColorText(clRed));
  test::SendMouse(*windowlessChild, WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(border(), ColorText(clRed));
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave", "enter", "leave", "enter", "leave", "enter"}));

  test::SendMouse(host.Form(), WM_MOUSEMOVE, 400, 300);  // out of the box
  EXPECT_EQ(border(), ColorText(kBorder));
  EXPECT_EQ(events.back(), "leave");

  // Disabled, or without Highlight, the border keeps its colour under the mouse.
  test::SendMouse(*box, WM_MOUSEMOVE, 5, 100);
  box->SetHighlight(false);
  EXPECT_EQ(border(), ColorText(kBorder));
  box->SetHighlight(true);
  EXPECT_EQ(border(), ColorText(clRed));
  box->SetEnabled(false);
  EXPECT_EQ(border(), ColorText(kBorder));
}

TEST(KorModernGroupBox, RepeatedPaintsLeakNoGdiObjects) {
  test::THostForm host;
  TKorModernGroupBox* box = NewBox(host, L" IDE Cible ");
  auto* child = new TLabel(&host.Form());
  child->SetParent(box);
  child->SetCaption(L"Delphi 7");
  test::PaintToBitmap(*box);
  const int before = test::GdiObjectCount();
  const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter};
  for (int i = 0; i < 60; ++i) {
    box->SetAlignment(alignments[i % 3]);
    box->SetEnabled(i % 2 == 0);
    test::PaintToBitmap(*box);
  }
  EXPECT_LE(test::GdiObjectCount(), before + 2);
}

}  // namespace
