#pragma once
// Forms (top-level windows) and the application object: message loop, modal message boxes, the
// default error box, and the tracking of the control under the mouse.
//
// Error policy: an exception that reaches a window procedure or an event of the message loop is
// shown by TApplication::HandleException in the default error box (or given to OnException), and
// the program goes on.

#include "Controls.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                          mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO };

enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = std::uint8_t;

enum TPosition : std::uint8_t { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };

enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };

using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TCustomForm : public TCustomControl {
public:
  VCL_CLASS_NAME(TCustomForm)
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = poDesigned;

  TRect ClientRect() const override;
  void SetClientSize(int width, int height) override;
  TPoint ClientOrigin() const override;
  bool Showing() const override { return Visible(); }

  // Shows the form modeless, in front.
  void Show();
  void Hide() { SetVisible(false); }
  // Shows the form and runs messages until its ModalResult is set and it may close; returns that.
  int ShowModal();
  bool Modal() const { return modal_; }
  // Asks the form to close: OnCloseQuery may refuse, OnClose decides what closing means.
  void Close();
  // Destroys the form once the messages now waiting have been handled.
  void Release();
  virtual bool CloseQuery();

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  // The control that has, or gets when the form is active, the keyboard focus.
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  // The focus went to `control`; false when that was refused.
  bool SetFocusedControl(TWinControl* control);
  bool Active() const { return active_; }
  // `control` leaves the form: it (or a control inside it) is active or focused no longer.
  void ForgetControl(TControl* control);
  // Moves the focus to the next (or previous) control in tab order.
  void SelectNext(TWinControl* current, bool goForward);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;

  // Fires OnCreate; a form whose layout is built in code calls it at the end of its constructor.
  void DoCreate();

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  // The window shows the program's icon (its first icon group, MAINICON) where the system shows
  // a window's: the task bar, Alt+Tab, and the title bar of a frame that has one.
  void CreateWindowHandleDone() override;
  void Dispatch(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void BeforeDestroy() override;
  void Paint() override;

private:
  void PlaceOnFirstShow();
  void DoClose(TCloseAction& action);

  TFormBorderStyle borderStyle_ = bsSizeable;
  int modalResult_ = mrNone;
  bool modal_ = false;
  bool active_ = false;
  bool placed_ = false;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;  // the control that last got the keyboard focus
};

class TForm : public TCustomForm {
public:
  VCL_CLASS_NAME(TForm)
  using TCustomForm::TCustomForm;
};

class TApplication : public TComponent {
public:
  VCL_CLASS_NAME(TApplication)
  TApplication();
  ~TApplication() override;

  std::wstring Title;
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* form) { mainForm_ = form; }
  // Creates a form owned by the application; the first one becomes the main form.
  template <class TFormClass>
  TFormClass* CreateForm() {
    auto* form = new TFormClass(this);
    if (mainForm_ == nullptr) mainForm_ = form;
    return form;
  }

  // Shows the main form and handles messages until the program is asked to end.
  void Run();
  // Handles every message waiting now, then returns.
  void ProcessMessages();
  // The same for a loop that lets messages through after every few bytes of work: input, timers
  // and posted and sent messages are handled at once, but the windows repaint only when `interval`
  // has passed since they last did here. Otherwise they would repaint the same controls hundreds
  // of times a second.
  void ProcessMessagesRepaintingEvery(std::chrono::milliseconds interval);
  // How such a loop waits while its work has nothing for it: the kinds of message that call for its
  // next ProcessMessagesRepaintingEvery at once (QS_ flags), and the longest wait before the repaint
  // that is due. A repaint waiting for its turn wakes nobody before that turn, and a repaint or a
  // batch of lines waiting for it ends the wait when it comes; with nothing waiting, only a message
  // ends it.
  struct TIdleWait {
    DWORD WakeMask;
    DWORD TimeoutMs;  // INFINITE for no limit
  };
  TIdleWait IdleWaitRepaintingEvery(std::chrono::milliseconds interval) const;
  // Whether a message is being handled by the quick kind of those calls (no repaint due yet).
  bool BetweenRepaints() const { return betweenRepaints_; }
  // Posts `message` to `window` at the next full turn of the queue: the next repaint of
  // ProcessMessagesRepaintingEvery, a ProcessMessages, a message box, or the message loop running
  // out of messages. For work that only prepares a repaint, such as a log ending a batch of lines.
  void PostAtNextRepaint(HWND window, UINT message);
  // Handles one message, waiting for one when none is there.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // A modal message box owned by MessageBoxOwner(); returns the button pressed.
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);
  // The window a box belongs to: the active window, or, when the user has switched to another
  // program, the application's form highest in the window order (a dialog over the main form),
  // so that a box never opens unowned, behind the application's windows.
  HWND MessageBoxOwner() const;
  // Shows the exception being handled (call it inside a catch block) in the default error box.
  void HandleException();
  void ShowException(const std::wstring& message);

  // Test seams: message boxes and error reports go here instead of the screen when set.
  std::function<int(const std::wstring& text, const std::wstring& caption, UINT flags)> MessageBoxHook;
  std::function<void(const std::wstring& message)> OnException;

  // The control under the mouse; CM_MOUSELEAVE goes to the old one, CM_MOUSEENTER to the new.
  TControl* MouseControl() const { return mouseControl_; }
  void SetMouseControl(TControl* control);
  // Finds the control under the cursor after the mouse left a window.
  void UpdateMouseControlFromCursor();
  // The mouse capture was released or taken by another window.
  void MouseCaptureChanged();
  // Makes the control under the given screen point the mouse control.
  void UpdateMouseControlAt(TPoint screenPoint);
  void ControlDestroyed(TControl* control);

private:
  // `filter`: the PM_QS_ kinds of message to take; 0 for all.
  bool ProcessMessage(MSG& message, UINT filter = 0);
  bool IsKeyMessage(const MSG& message);
  void PostDeferred();

  TCustomForm* mainForm_ = nullptr;
  std::chrono::steady_clock::time_point lastRepaint_{};
  TControl* mouseControl_ = nullptr;
  bool terminated_ = false;
  bool betweenRepaints_ = false;
  std::vector<std::pair<HWND, UINT>> deferred_;
};

// The program's application object (set while one exists).
extern TApplication* Application;

// Reports the exception being handled through the application (call inside a catch block, such
// as a callback's boundary); throws nothing.
void HandleException();

}  // namespace vcl
