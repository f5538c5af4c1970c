// Forms: client size, modal showing and closing, focus; the application's error box.

#include "GuiSupport.h"
#include "WizardDriver.h"
#include "vcl/CallbackError.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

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

// The application's own error box, as the user meets it (the tests' seams set aside; it comes up
// in front, so the suite takes turns with those that need the focus): a handler's exception in a
// window procedure the system called, for a message sent to the window, for one posted and
// dispatched by the application's loop, and in a timer's handler, shows a box with the error's
// text each time; once it is closed the window answers the next message. In the 32-bit build an
// exception that met the system's frames would end the program there: its unwinder cannot pass
// them.
TEST(Forms, AnErrorInAHandlerShowsTheErrorBoxAndTheProgramLivesOn) {
  test::THostForm host;
  auto* panel = new TPanel(&host.Form());
  panel->SetParent(&host.Form());
  panel->SetBounds(0, 0, 50, 50);
  int presses = 0;
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    ++presses;
    throw Exception(L"Panne du gestionnaire");
  };
  const auto onException = std::exchange(Application->OnException, nullptr);
  const auto messageBoxHook = std::exchange(Application->MessageBoxHook, nullptr);

  // The user, in a thread of their own (the box's loop holds this one): reads each box and closes it.
  std::vector<std::vector<std::wstring>> boxTexts;
  std::atomic<bool> done{false};
  TCallbackError userError;
  std::thread user([&] {
    userError.Guard(0, [&] {
      while (!done) {
        for (const test::TShownBox& box : test::MessageBoxesOf(::GetCurrentProcessId())) {
          boxTexts.push_back(box.Texts);
          ::PostMessageW(box.Window, WM_COMMAND, IDOK, 0);
          test::WaitUntil([&] { return !::IsWindowVisible(box.Window); }, std::chrono::seconds(5));
        }
        ::Sleep(20);
      }
      return 0;
    });
  });
  test::SendMouse(*panel, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
  test::SendMouse(*panel, WM_LBUTTONUP, 1, 1);
  ::PostMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ::PostMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  test::PumpMessages();
  // Set only now, so that it cannot fire inside the boxes' loops.
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    timer.SetEnabled(false);
    throw Exception(L"Panne du minuteur");
  });
  test::PumpFor(300);
  done = true;
  user.join();
  userError.Rethrow();
  Application->OnException = onException;
  Application->MessageBoxHook = messageBoxHook;

  EXPECT_EQ(presses, 2);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(boxTexts, (std::vector<std::vector<std::wstring>>{
                          {L"Panne du gestionnaire."}, {L"Panne du gestionnaire."}, {L"Panne du minuteur."}}));
  ASSERT_TRUE(::IsWindow(panel->Handle()));
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
  test::SendMouse(*panel, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
  EXPECT_EQ(presses, 3);
}

}  // namespace
