// The tree view: nodes mirrored in the real control, state images (the ticks of a list), hit
// tests against what the control draws, expanding and collapsing, and a press on a node with real
// window messages.

#include "GuiSupport.h"
#include "vcl/ComCtrls.h"
#include "vcl/OwnedHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace vcl;
using test::PixelOf;

namespace {

// Solid 16 x 16 images: state image 0 is never drawn, 1 is red (unticked), 2 is lime (ticked).
std::unique_ptr<TBitmap> SolidStrip(const std::vector<TColor>& colors) {
  auto strip = std::make_unique<TBitmap>(16 * static_cast<int>(colors.size()), 16);
  for (size_t i = 0; i < colors.size(); ++i) {
    strip->Canvas().Brush().SetColor(colors[i]);
    strip->Canvas().FillRect(Bounds(16 * static_cast<int>(i), 0, 16, 16));
  }
  return strip;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[64] = {};
  TVITEMW query{};
  query.mask = TVIF_TEXT | TVIF_HANDLE;
  query.hItem = item;
  query.pszText = text;
  query.cchTextMax = 64;
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
  return text;
}

// A list of packages to tick: two groups of two, then a lone one.
class TreeView : public testing::Test {
protected:
  void SetUp() override {
    states = new TImageList(&host.Form());
    states->Add(*SolidStrip({clWhite, clRed, clLime}), nullptr);
    images = new TImageList(&host.Form());
    images->Add(*SolidStrip({clBlue, clYellow}), nullptr);
    tree = new TTreeView(&host.Form());
    tree->SetBounds(10, 10, 250, 200);
    tree->SetImages(images);
    tree->SetStateImages(states);
    // Built before the control has a window: the window gets them when it is made.
    TTreeNodes& items = tree->Items();
    runtime = items.AddChild(nullptr, L"Runtime");
    core = items.AddChild(runtime, L"KorCore");
    controls = items.AddChild(runtime, L"KorControls");
    design = items.Add(runtime, L"Design");
    editors = items.AddChild(design, L"KorEditors");
    items.AddChild(design, L"KorExperts");
    help = items.Add(nullptr, L"Help");
    for (TTreeNode* node = items.GetFirstNode(); node != nullptr; node = node->GetNext()) node->SetStateIndex(1);
    tree->SetParent(&host.Form());
    test::PumpMessages();
  }

  // A node's label, or its whole row; empty while the node is not shown.
  RECT ItemRect(TTreeNode* node, bool labelOnly) {
    RECT rect{};
    const HTREEITEM item = node->ItemId();
    std::memcpy(&rect, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
    if (!::SendMessageW(tree->Handle(), TVM_GETITEMRECT, labelOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(&rect)))
      return RECT{};
    return rect;
  }

  // Where the control drew `color` in the row of `node`, from its own painting.
  std::optional<TRect> Drawn(TTreeNode* node, TColor color) {
    auto image = test::PaintToBitmap(*tree);
    const RECT row = ItemRect(node, false);
    return test::BoundsOfPoints(row, [&](int x, int y) { return PixelOf(*image, x, y) == color; });
  }

  test::THostForm host;
  TImageList* states = nullptr;
  TImageList* images = nullptr;
  TTreeView* tree = nullptr;
  TTreeNode* runtime = nullptr;
  TTreeNode* core = nullptr;
  TTreeNode* controls = nullptr;
  TTreeNode* design = nullptr;
  TTreeNode* editors = nullptr;
  TTreeNode* help = nullptr;
};

TEST_F(TreeView, HoldsTheNodesInTreeOrderInTheRealControl) {
  TTreeNodes& items = tree->Items();
  ASSERT_EQ(items.Count(), 7);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 7);
  std::vector<std::wstring> order;
  for (TTreeNode* node = items.GetFirstNode(); node != nullptr; node = node->GetNext()) order.push_back(node->Text());
  EXPECT_EQ(order, (std::vector<std::wstring>{L"Runtime", L"KorCore", L"KorControls", L"Design", L"KorEditors",
                                              L"KorExperts", L"Help"}));
  EXPECT_EQ(items[4], editors);
  EXPECT_EQ(editors->AbsoluteIndex(), 4);
  EXPECT_THROW(items[7], EListError);

  EXPECT_EQ(editors->Level(), 1);
  EXPECT_EQ(editors->Parent(), design);
  EXPECT_EQ(help->Level(), 0);
  EXPECT_EQ(help->Parent(), nullptr);
  EXPECT_EQ(controls->Index(), 1);
  EXPECT_EQ(runtime->Count(), 2);
  EXPECT_EQ(runtime->Item(1), controls);

  // The control's own items, in the same places.
  HWND window = tree->Handle();
  const auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(window, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  EXPECT_EQ(root, runtime->ItemId());
  const auto child = reinterpret_cast<HTREEITEM>(
      ::SendMessageW(window, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(design->ItemId())));
  EXPECT_EQ(ItemText(window, child), L"KorEditors");
  editors->SetText(L"KorPropertyEditors");
  EXPECT_EQ(ItemText(window, child), L"KorPropertyEditors");
  EXPECT_EQ(items.GetNode(child), editors);
}

TEST_F(TreeView, StateIndexIsTheItemsStateImage) {
  HWND window = tree->Handle();
  const auto stateOf = [&](TTreeNode* node) {
    return static_cast<UINT>(::SendMessageW(window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node->ItemId()),
                                            TVIS_STATEIMAGEMASK));
  };
  EXPECT_EQ(stateOf(core), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  core->SetStateIndex(2);
  EXPECT_EQ(stateOf(core), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  EXPECT_EQ(core->StateIndex(), 2);
  core->SetStateIndex(-1);
  EXPECT_EQ(stateOf(core), 0u);
  EXPECT_EQ(core->StateIndex(), -1);
  EXPECT_THROW(core->SetStateIndex(16), EListError);

  // The control draws the state image and the item image of each node.
  runtime->SetStateIndex(2);
  runtime->SetImageIndex(1);
  runtime->SetSelectedIndex(1);
  EXPECT_TRUE(Drawn(runtime, clLime).has_value());
  EXPECT_FALSE(Drawn(runtime, clRed).has_value());
  EXPECT_TRUE(Drawn(runtime, clYellow).has_value());
  EXPECT_EQ(::SendMessageW(window, TVM_GETIMAGELIST, TVSIL_STATE, 0), reinterpret_cast<LRESULT>(states->Handle()));
}

TEST_F(TreeView, HitTestFindsTheStateIconWhereTheControlDrawsIt) {
  const auto stateIcon = Drawn(help, clRed);
  ASSERT_TRUE(stateIcon.has_value());
  const int x = (stateIcon->left + stateIcon->right) / 2;
  const int y = (stateIcon->top + stateIcon->bottom) / 2;
  EXPECT_EQ(tree->GetHitTestInfoAt(x, y), htOnStateIcon | htOnItem);
  EXPECT_EQ(tree->GetNodeAt(x, y), help);

  const RECT label = ItemRect(help, true);
  EXPECT_EQ(tree->GetHitTestInfoAt(label.left + 2, y), htOnLabel | htOnItem);
  EXPECT_EQ(tree->GetHitTestInfoAt(x, ItemRect(help, false).bottom + 40) & htNowhere, htNowhere);
  EXPECT_EQ(tree->GetNodeAt(x, ItemRect(help, false).bottom + 40), nullptr);
}

// A border width is a margin of the tree's colour inside its sunken edge: the items move in by it.
TEST_F(TreeView, ABorderWidthIsAMarginOfTheTreesColourInsideItsEdge) {
  const HWND window = tree->Handle();
  const auto clientPlace = [window] {
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    return TRect{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  };
  const TRect before = clientPlace();
  tree->SetColor(clAqua);
  tree->SetBorderWidth(3);
  ::RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const TRect after = clientPlace();
  EXPECT_EQ(after.left, before.left + 3);
  EXPECT_EQ(after.top, before.top + 3);
  EXPECT_EQ(after.right, before.right - 3);
  EXPECT_EQ(after.bottom, before.bottom - 3);
  EXPECT_EQ(tree->ClientRect().right, RectWidth(before) - 6);

  // The margin's pixels, in window coordinates: inside the edge, around the client area.
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const TWindowDC dc(window, TWindowDC::waWhole);
  const int edgeX = after.left - outer.left - 3;
  const int edgeY = after.top - outer.top - 3;
  for (const POINT point : {POINT{edgeX, edgeY}, POINT{edgeX + 2, edgeY + 100}, POINT{edgeX + 100, after.bottom - outer.top + 2}})
    EXPECT_EQ(test::ColorText(::GetPixel(dc.Get(), point.x, point.y)), test::ColorText(clAqua)) << point.x << "," << point.y;
}

TEST_F(TreeView, CollapsedNodesHideTheirChildren) {
  EXPECT_FALSE(runtime->Expanded());
  EXPECT_EQ(ItemRect(core, false).bottom, 0);  // not shown
  runtime->Expand(false);
  EXPECT_TRUE(runtime->Expanded());
  const RECT coreRow = ItemRect(core, false);
  EXPECT_EQ(tree->GetNodeAt(coreRow.left + 40, (coreRow.top + coreRow.bottom) / 2), core);

  runtime->Collapse(false);
  EXPECT_FALSE(runtime->Expanded());
  EXPECT_EQ(ItemRect(core, false).bottom, 0);
  // The row where the child was now holds the next top-level node.
  EXPECT_EQ(tree->GetNodeAt(coreRow.left + 40, (coreRow.top + coreRow.bottom) / 2), design);

  tree->FullExpand();
  EXPECT_TRUE(runtime->Expanded());
  EXPECT_TRUE(design->Expanded());
}

// The tree's press handler runs a drag-detection loop that takes the release out of the queue
// itself: the press is posted (a sent one would wait in that loop), the release behind it.
TEST_F(TreeView, APressSelectsTheNodeBeforeOnMouseDownAndLeavesNoCapture) {
  std::vector<TTreeNode*> selectedAtPress;
  std::vector<TTreeNode*> changes;
  tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { selectedAtPress.push_back(tree->Selected()); };
  tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node); };

  const RECT label = ItemRect(design, true);
  const LPARAM point = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
  ::PostMessageW(tree->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(tree->Handle(), WM_LBUTTONUP, 0, point);
  test::PumpMessages();

  EXPECT_EQ(selectedAtPress, std::vector<TTreeNode*>{design});
  EXPECT_EQ(changes, std::vector<TTreeNode*>{design});
  EXPECT_TRUE(design->Selected());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(::GetFocus(), tree->Handle());
}

TEST_F(TreeView, IsReadOnlyUnlessToldOtherwise) {
  HWND window = tree->Handle();
  EXPECT_FALSE(::GetWindowLongPtrW(window, GWL_STYLE) & TVS_EDITLABELS);
  EXPECT_EQ(::SendMessageW(window, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(help->ItemId())), 0);
  tree->SetReadOnly(false);
  EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_STYLE) & TVS_EDITLABELS);
}

TEST_F(TreeView, ANewWindowShowsTheSameNodesExpandedAndSelectedAsBefore) {
  runtime->Expand(false);
  core->SetStateIndex(2);
  tree->SetSelected(editors);  // expands its parent too
  HWND before = tree->Handle();
  tree->SetParent(nullptr);
  EXPECT_FALSE(tree->HandleAllocated());
  tree->SetParent(&host.Form());
  ASSERT_NE(tree->Handle(), before);

  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 7);
  EXPECT_TRUE(runtime->Expanded());
  EXPECT_TRUE(design->Expanded());
  EXPECT_FALSE(help->Expanded());
  EXPECT_EQ(core->StateIndex(), 2);
  EXPECT_EQ(tree->Selected(), editors);
}

TEST_F(TreeView, DeletingNodesAndImageListsLeavesTheControlConsistent) {
  tree->Items().Delete(design);
  EXPECT_EQ(tree->Items().Count(), 4);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(runtime->GetNextSibling(), help);

  TComponent::Free(states);
  EXPECT_EQ(tree->StateImages(), nullptr);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);

  tree->Items().Clear();
  EXPECT_EQ(tree->Items().Count(), 0);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 0);
}

TEST(TreeViewResources, LeavesNoGdiObjectsBehind) {
  test::THostForm host;
  const auto build = [&] {
    auto* states = new TImageList(&host.Form());
    states->Add(*SolidStrip({clWhite, clRed, clLime}), nullptr);
    auto* tree = new TTreeView(&host.Form());
    tree->SetParent(&host.Form());
    tree->SetBounds(10, 10, 200, 200);
    tree->SetStateImages(states);
    for (int i = 0; i < 20; ++i) tree->Items().AddChild(nullptr, L"node " + std::to_wstring(i))->SetStateIndex(1 + i % 2);
    test::PaintToBitmap(*tree);
    test::PumpMessages();
    TComponent::Free(tree);
    TComponent::Free(states);
    test::PumpMessages();
  };
  // A leak of one object per tree would leave twenty.
  EXPECT_LE(test::GdiObjectsLeftAfter(build, 20), 4);
}

}  // namespace
