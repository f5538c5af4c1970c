// Windowed controls made on a system window class (superclassing): the system's procedure keeps
// each window's state in the window's extra bytes, runs its own mouse capture, and its
// notifications to the parent come back to the control that sent them.

#include "GuiSupport.h"
#include "vcl/OwnedHandle.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// A bare control on a system class, with the layer's default control style (which asks for the
// mouse capture on a press). It records the notifications handed back to it.
class TSystemWindow : public TWinControl {
public:
  TSystemWindow(TComponent* owner, std::wstring systemClass, DWORD style)
      : TWinControl(owner), systemClass_(std::move(systemClass)), style_(style) {}
  std::vector<std::pair<UINT, UINT>> Notifications;  // CN_ message, notification code

protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    params.WinClassName = L"TSystemWindow." + systemClass_;
    CreateSubClass(params, systemClass_.c_str());
    params.Style |= style_;
  }
  void Dispatch(TMessage& message) override {
    if (message.Msg == CN_COMMAND) Notifications.emplace_back(CN_COMMAND, HIWORD(message.WParam));
    if (message.Msg == CN_NOTIFY)
      Notifications.emplace_back(CN_NOTIFY, reinterpret_cast<const NMHDR*>(message.LParam)->code);
    TWinControl::Dispatch(message);
  }

private:
  std::wstring systemClass_;
  DWORD style_;
};

TSystemWindow* MakeSystemWindow(test::THostForm& host, const wchar_t* systemClass, DWORD style) {
  auto* window = new TSystemWindow(&host.Form(), systemClass, style);
  window->SetParent(&host.Form());
  window->SetBounds(10, 10, 200, 150);
  return window;
}

HTREEITEM InsertTreeItem(HWND tree, const wchar_t* text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<wchar_t*>(text);
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

TEST(SystemControls, KeepTheStateTheSystemClassKeepsInTheWindow) {
  // The rich edit's class exists once its library is loaded; the library outlives the form.
  const TModuleHandle richEdit(::LoadLibraryW(L"msftedit.dll"));
  ASSERT_TRUE(richEdit);
  test::THostForm host;

  auto* checkBox = MakeSystemWindow(host, L"BUTTON", BS_AUTOCHECKBOX);
  ::SendMessageW(checkBox->Handle(), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(::SendMessageW(checkBox->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);

  auto* tree = MakeSystemWindow(host, WC_TREEVIEWW, 0);
  EXPECT_NE(InsertTreeItem(tree->Handle(), L"item"), nullptr);
  EXPECT_EQ(::SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 1);

  auto* edit = MakeSystemWindow(host, L"RICHEDIT50W", ES_MULTILINE);
  ::SendMessageW(edit->Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"held"));
  wchar_t text[16] = {};
  ::GetWindowTextW(edit->Handle(), text, 16);
  EXPECT_STREQ(text, L"held");
}

// The tree's press handler runs a drag-detection loop that takes the release out of the queue
// itself, so the press is posted (a sent one would wait there) and the release posted behind it.
TEST(SystemControls, APressAndReleaseOnATreeViewLeaveNoCaptureBehind) {
  test::THostForm host;
  auto* tree = MakeSystemWindow(host, WC_TREEVIEWW, 0);
  ASSERT_TRUE(tree->ControlStyle & csCaptureMouse);
  const HTREEITEM item = InsertTreeItem(tree->Handle(), L"item");
  RECT row{};
  std::memcpy(&row, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
  ASSERT_TRUE(::SendMessageW(tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
  int presses = 0;
  tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };

  const LPARAM point = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  ::PostMessageW(tree->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(tree->Handle(), WM_LBUTTONUP, 0, point);
  test::PumpMessages();

  EXPECT_EQ(presses, 1);  // the press went through the layer
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(::SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0)), item);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST(SystemControls, NotificationsToTheParentGoBackToTheControlThatSentThem) {
  test::THostForm host;
  auto* button = MakeSystemWindow(host, L"BUTTON", BS_PUSHBUTTON);
  auto* tree = MakeSystemWindow(host, WC_TREEVIEWW, 0);
  const HTREEITEM item = InsertTreeItem(tree->Handle(), L"item");

  ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(button->Notifications, (std::vector<std::pair<UINT, UINT>>{{CN_COMMAND, BN_CLICKED}}));

  ::SendMessageW(tree->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  EXPECT_NE(std::find(tree->Notifications.begin(), tree->Notifications.end(),
                      std::pair<UINT, UINT>{CN_NOTIFY, static_cast<UINT>(TVN_SELCHANGEDW)}),
            tree->Notifications.end());
  EXPECT_TRUE(test::ReportedErrors().empty());
}

}  // namespace
