// What the system shows of the application's forms outside them: their icon, and which window a
// message box belongs to (the active one, or, when the user has switched to another program, the
// application's form highest in the window order).

#include "GuiSupport.h"
#include "RealInput.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vcl;

namespace {

// Another program's window, stood for by a window of another thread: the user switches to it.
class TOtherProgramWindow {
public:
  TOtherProgramWindow() {
    thread_ = std::thread([this] {
      window_ = ::CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
      ::SetForegroundWindow(window_);
      ready_ = true;
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
      ::DestroyWindow(window_);
    });
    while (!ready_) std::this_thread::yield();
    threadId_ = ::GetWindowThreadProcessId(window_, nullptr);
  }
  ~TOtherProgramWindow() {
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }

private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

// The task bar, Alt+Tab and a title bar show the program's icon, not the system's generic one:
// the window has it, and so has its class, which the system falls back to.
TEST(Forms, TheWindowAndItsClassCarryTheProgramsIcon) {
  test::THostForm form;
  for (const WPARAM kind : {ICON_BIG, ICON_SMALL})
    EXPECT_NE(::SendMessageW(form->Handle(), WM_GETICON, kind, 0), 0) << (kind == ICON_BIG ? "large" : "small");
  EXPECT_NE(::GetClassLongPtrW(form->Handle(), GCLP_HICON), 0u);
  EXPECT_NE(::GetClassLongPtrW(form->Handle(), GCLP_HICONSM), 0u);
}

TEST(MessageBoxOwnerRealInput, TheApplicationsTopFormWhenAnotherProgramIsActive) {
  test::THostForm main;
  TForm* dialog = new TForm(&main.Form());
  dialog->SetBounds(80, 80, 200, 100);
  dialog->Show();
  ::SetForegroundWindow(main->Handle());
  test::PumpMessages();
  EXPECT_EQ(Application->MessageBoxOwner(), ::GetActiveWindow());

  const TOtherProgramWindow other;
  test::PumpMessages();
  ASSERT_EQ(::GetActiveWindow(), nullptr) << "this application is still the active one";
  // The dialog is above the main window: the box belongs to it.
  ::SetWindowPos(dialog->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Application->MessageBoxOwner(), dialog->Handle());
  dialog->Hide();
  EXPECT_EQ(Application->MessageBoxOwner(), main->Handle());
  TComponent::Free(dialog);
}

// A loop that lets messages through after every few bytes of work repaints only now and then, but
// between its repaints it still takes the user's input at once: a click is never kept waiting.
TEST(QuickPassRealInput, TakesAClickBetweenRepaints) {
  test::TRealInputScope realInput;
  test::THostForm form;
  form->SetBounds(40, test::input::InputArea().top + 20, 200, 100);
  auto* button = new TButton(&form.Form());
  button->SetParent(&form.Form());
  button->SetBounds(20, 20, 100, 30);
  bool clicked = false;
  button->OnClick = [&](TObject*) { clicked = true; };
  ::SetForegroundWindow(form->Handle());
  test::PumpMessages();

  Application->ProcessMessagesRepaintingEvery(std::chrono::milliseconds(0));  // a repaint now
  RECT place{};
  ::GetWindowRect(button->Handle(), &place);
  test::input::ClickAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  // The next repaint is an hour away: every pass from now on is a quick one.
  for (int i = 0; i < 200 && !clicked; ++i) {
    Application->ProcessMessagesRepaintingEvery(std::chrono::hours(1));
    ::Sleep(10);
  }
  EXPECT_TRUE(clicked) << "the click waited for the next repaint";
}

}  // namespace
