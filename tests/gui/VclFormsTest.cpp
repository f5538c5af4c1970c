// Forms: client size, modal showing and closing, focus.

#include "GuiSupport.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(Forms, ClientSizeIsKeptWhateverTheFrame) {
  TUniqueComponent<TForm> form(new TForm(nullptr));
  form->SetBorderStyle(bsDialog);
  form->SetClientSize(643, 406);
  EXPECT_EQ(form->ClientWidth(), 643);
  EXPECT_EQ(form->ClientHeight(), 406);
  form->Show();
  test::PumpMessages();
  EXPECT_EQ(form->ClientWidth(), 643);
  EXPECT_EQ(form->ClientHeight(), 406);
}

TEST(Forms, ModalFormRunsUntilItsResultIsSetAndItMayClose) {
  TUniqueComponent<TForm> form(new TForm(nullptr));
  int queries = 0;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries >= 2; };
  int step = 0;
  form->OnShow = [&](TObject*) {
    // Ask twice to end: the first time the close query refuses.
    ::PostMessageW(form->Handle(), WM_NULL, 0, 0);
    step = 1;
  };
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](TObject*) {
    if (step == 1 || step == 2) {
      form->SetModalResult(mrOk);
      ++step;
    }
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(form->Visible());
}

TEST(Forms, ModalFormKeepsOtherWindowsDisabledWhileUp) {
  test::THostForm host;
  TUniqueComponent<TForm> dialog(new TForm(nullptr));
  bool hostEnabledDuringModal = true;
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](TObject*) {
    hostEnabledDuringModal = ::IsWindowEnabled(host->Handle()) != FALSE;
    dialog->SetModalResult(mrCancel);
  });
  dialog->ShowModal();
  EXPECT_FALSE(hostEnabledDuringModal);
  EXPECT_TRUE(::IsWindowEnabled(host->Handle()));
}

TEST(Forms, FocusFollowsSetFocusAndFocusChangesAreBroadcast) {
  test::THostForm host;
  auto* first = new TPanel(&host.Form());
  first->SetParent(&host.Form());
  first->TabStop = true;
  auto* second = new TPanel(&host.Form());
  second->SetParent(&host.Form());
  second->TabStop = true;
  std::vector<std::string> events;
  first->OnExit = [&](TObject*) { events.push_back("exit first"); };
  second->OnEnter = [&](TObject*) { events.push_back("enter second"); };
  first->SetFocus();
  second->SetFocus();
  EXPECT_TRUE(second->Focused());
  EXPECT_EQ(host->ActiveControl(), second);
  EXPECT_EQ(events, (std::vector<std::string>{"exit first", "enter second"}));
}

}  // namespace
