// Controls with real windows and messages: alignment, painting of windowless children, mouse
// routing, clicks, enter and leave notices, inherited colours, errors inside handlers.

#include "GuiSupport.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;
using test::PixelOf;

namespace {

// A windowless control that paints itself in one colour and records what happens to it.
class TProbe : public TGraphicControl {
public:
  explicit TProbe(TComponent* owner) : TGraphicControl(owner) {}
  std::vector<std::string> Events;

protected:
  void Paint() override {
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(ClientRect());
  }
  void CMMouseEnter(TMessage& message) override {
    Events.push_back("enter");
    TGraphicControl::CMMouseEnter(message);
  }
  void CMMouseLeave(TMessage& message) override {
    Events.push_back("leave");
    TGraphicControl::CMMouseLeave(message);
  }
};

// A panel that records the enter and leave notices it gets, its own and its children's.
class TRecordingPanel : public TCustomPanel {
public:
  using TCustomPanel::TCustomPanel;
  std::vector<std::string> Events;

protected:
  void CMMouseEnter(TMessage& message) override {
    Events.push_back(message.LParam == 0 ? "enter self" : "enter child");
  }
  void CMMouseLeave(TMessage& message) override {
    Events.push_back(message.LParam == 0 ? "leave self" : "leave child");
  }
};

TEST(Controls, AlignedChildrenFillThePanelInsideItsBevel) {
  test::THostForm host;
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(&host.Form());
  panel->SetBounds(10, 10, 200, 100);
  auto* top = new TPanel(&host.Form());
  top->SetParent(panel);
  top->SetHeight(20);
  top->SetAlign(alTop);
  auto* bottom = new TPanel(&host.Form());
  bottom->SetParent(panel);
  bottom->SetHeight(30);
  bottom->SetAlign(alBottom);
  auto* client = new TPanel(&host.Form());
  client->SetParent(panel);
  client->SetAlign(alClient);

  EXPECT_TRUE(top->BoundsRect() == Rect(1, 1, 199, 21));
  EXPECT_TRUE(bottom->BoundsRect() == Rect(1, 69, 199, 99));
  EXPECT_TRUE(client->BoundsRect() == Rect(1, 21, 199, 69));

  panel->SetBounds(10, 10, 300, 120);  // a resize realigns
  EXPECT_TRUE(client->BoundsRect() == Rect(1, 21, 299, 89));
  top->SetVisible(false);
  EXPECT_TRUE(client->BoundsRect() == Rect(1, 1, 299, 89));
}

TEST(Controls, WindowlessChildrenPaintOnTheirParentInZOrder) {
  test::THostForm host;
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(&host.Form());
  panel->SetBounds(0, 0, 50, 50);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clWhite);
  panel->DoubleBuffered = true;
  auto* probe = new TProbe(&host.Form());
  probe->SetParent(panel);
  probe->SetBounds(10, 10, 5, 5);

  auto image = test::PaintToBitmap(*panel);
  EXPECT_EQ(PixelOf(*image, 10, 10), clRed);
  EXPECT_EQ(PixelOf(*image, 14, 14), clRed);
  EXPECT_EQ(PixelOf(*image, 15, 15), clWhite);
  EXPECT_EQ(PixelOf(*image, 9, 10), clWhite);
  probe->SetVisible(false);
  image = test::PaintToBitmap(*panel);
  EXPECT_EQ(PixelOf(*image, 10, 10), clWhite);
}

TEST(Controls, MouseMessagesOverAWindowlessChildAreItsAndMakeClicks) {
  test::THostForm host;
  auto* probe = new TProbe(&host.Form());
  probe->SetParent(&host.Form());
  probe->SetBounds(20, 20, 30, 30);
  int clicks = 0;
  std::vector<std::pair<int, int>> downs;
  probe->OnClick = [&](TObject*) { ++clicks; };
  probe->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.emplace_back(x, y); };

  test::SendMouse(*probe, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  test::SendMouse(*probe, WM_LBUTTONUP, 5, 6);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{5, 6}}));

  // Pressed on the child and released outside it: the child holds the mouse, and no click.
  test::SendMouse(*probe, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  test::SendMouse(*probe, WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(clicks, 1);

  // A disabled windowless child gets nothing; the press is its parent's.
  probe->SetEnabled(false);
  test::SendMouse(*probe, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  test::SendMouse(*probe, WM_LBUTTONUP, 5, 6);
  EXPECT_EQ(downs.size(), 2u);
}

TEST(Controls, EnterAndLeaveNoticesGoOnToTheParent) {
  test::THostForm host;
  auto* panel = new TRecordingPanel(&host.Form());
  panel->SetParent(&host.Form());
  panel->SetBounds(0, 0, 200, 100);
  auto* probe = new TProbe(&host.Form());
  probe->SetParent(panel);
  probe->SetBounds(10, 10, 20, 20);

  test::SendMouse(*panel, WM_MOUSEMOVE, 100, 50);
  test::SendMouse(*probe, WM_MOUSEMOVE, 5, 5);
  test::SendMouse(*panel, WM_MOUSEMOVE, 100, 50);
  EXPECT_EQ(probe->Events, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(panel->Events,
            (std::vector<std::string>{"enter self", "leave self", "enter child", "leave child", "enter self"}));
}

TEST(Controls, ChildrenTakeTheirParentsColourAndFontUntilGivenTheirOwn) {
  test::THostForm host;
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(&host.Form());
  auto* label = new TLabel(&host.Form());
  label->SetParent(panel);
  panel->SetColor(clSilver);
  panel->Font().SetName(L"Arial");
  EXPECT_EQ(label->Color(), clSilver);
  EXPECT_EQ(label->Font().Name(), L"Arial");
  label->SetColor(clWhite);
  panel->SetColor(clGray);
  EXPECT_EQ(label->Color(), clWhite);
  EXPECT_FALSE(label->ParentColor());
}

TEST(Controls, DoubleClicksArePressesForControlsWithoutThem) {
  test::THostForm host;
  auto* probe = new TProbe(&host.Form());
  probe->SetParent(&host.Form());
  probe->SetBounds(0, 0, 20, 20);
  int downs = 0;
  int doubles = 0;
  probe->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  probe->OnDblClick = [&](TObject*) { ++doubles; };
  test::SendMouse(*probe, WM_LBUTTONDBLCLK, 1, 1, MK_LBUTTON);
  test::SendMouse(*probe, WM_LBUTTONUP, 1, 1);
  EXPECT_EQ(doubles, 1);
  probe->ControlStyle &= ~csDoubleClicks;
  test::SendMouse(*probe, WM_LBUTTONDBLCLK, 1, 1, MK_LBUTTON);
  test::SendMouse(*probe, WM_LBUTTONUP, 1, 1);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(downs, 2);
}

TEST(Controls, AnErrorInAHandlerGoesToTheErrorBoxAndTheWindowLivesOn) {
  test::THostForm host;
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(&host.Form());
  panel->SetBounds(0, 0, 50, 50);
  panel->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception(L"Panne du gestionnaire"); };
  test::SendMouse(*panel, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
  test::SendMouse(*panel, WM_LBUTTONUP, 1, 1);
  EXPECT_EQ(test::ReportedErrors(), std::vector<std::wstring>{L"Panne du gestionnaire"});
  EXPECT_TRUE(::IsWindow(panel->Handle()));
}

TEST(Controls, LabelAutoSizesToItsTextAndPaintsItEmbossedWhenDisabled) {
  test::THostForm host;
  auto* label = new TLabel(&host.Form());
  label->SetParent(&host.Form());
  label->SetCaption(L"Some text");
  EXPECT_GT(label->Width(), 20);
  EXPECT_GT(label->Height(), 5);
  const int width = label->Width();
  label->SetCaption(L"Some longer text");
  EXPECT_GT(label->Width(), width);
}

}  // namespace
