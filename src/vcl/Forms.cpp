// Forms and the application: placing and showing forms, modal loops, dialog keys, the error box,
// and the mouse's enter and leave notices around a held capture.

#include "Forms.h"

#include "CallbackError.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace vcl {

TApplication* Application = nullptr;

// At a callback's boundary nothing may leave it, not even an error of the report itself (the
// application's OnException, the box's text).
void HandleException() {
  try {
    if (Application == nullptr) throw;
    Application->HandleException();
  } catch (...) {
    ::OutputDebugStringW(L"an exception that no error box could show\n");
  }
}

namespace {

// The program's icon (its first icon group) at a size of the system's; shared: the system keeps it
// for the program's life. None when the program has no such icon.
HICON ProgramIcon(int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric), LR_SHARED));
}

// The shown, enabled windows of a thread, for a modal form to disable.
struct TEnabledWindows {
  std::vector<HWND> Found;
  TCallbackError Error;
};

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TEnabledWindows*>(data);
  return search.Error.Guard(FALSE, [&] {
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) search.Found.push_back(window);
    return TRUE;
  });
}
}  // namespace

// Forms

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  SetVisible(false);
  SetColor(clBtnFace);
  UpdateBoundsFields(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
  if (Application != nullptr && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::BeforeDestroy() {
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      vcl::HandleException();
    }
  }
  TCustomControl::BeforeDestroy();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  const TRect client = ClientRect();
  borderStyle_ = style;
  SetClientSize(RectWidth(client), RectHeight(client));
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  params.ExStyle = 0;
  switch (borderStyle_) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow: params.Style |= WS_CAPTION; params.ExStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; params.ExStyle |= WS_EX_TOOLWINDOW; break;
  }
  if (borderStyle_ != bsNone && (BorderIcons & biSystemMenu)) {
    params.Style |= WS_SYSMENU;
    if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
      if (BorderIcons & biMinimize) params.Style |= WS_MINIMIZEBOX;
      if (BorderIcons & biMaximize) params.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (!Enabled()) params.Style |= WS_DISABLED;
  params.WndParent = nullptr;
  // A form other than the main form stays over the main form.
  if (Application != nullptr && Application->MainForm() != nullptr && Application->MainForm() != this &&
      Application->MainForm()->HandleAllocated())
    params.WndParent = Application->MainForm()->Handle();
  params.ClassStyle = CS_DBLCLKS;
  params.ClassIcon = ProgramIcon(SM_CXICON, SM_CYICON);
  params.ClassSmallIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
}

void TCustomForm::CreateWindowHandleDone() {
  TCustomControl::CreateWindowHandleDone();
  if (HICON big = ProgramIcon(SM_CXICON, SM_CYICON)) ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HICON small = ProgramIcon(SM_CXSMICON, SM_CYSMICON))
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

TRect TCustomForm::ClientRect() const {
  if (HandleAllocated()) return TCustomControl::ClientRect();
  TCreateParams params;
  const_cast<TCustomForm*>(this)->CreateParams(params);
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  return Rect(0, 0, Width() - RectWidth(frame), Height() - RectHeight(frame));
}

void TCustomForm::SetClientSize(int width, int height) {
  TCreateParams params;
  CreateParams(params);
  RECT frame{0, 0, width, height};
  ::AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  SetBounds(Left(), Top(), RectWidth(frame), RectHeight(frame));
  // The frame a window manager draws may differ from the computed one: correct once it exists.
  if (HandleAllocated()) {
    const TRect client = TCustomControl::ClientRect();
    if (RectWidth(client) != width || RectHeight(client) != height)
      SetBounds(Left(), Top(), Width() + width - RectWidth(client), Height() + height - RectHeight(client));
  }
}

TPoint TCustomForm::ClientOrigin() const {
  if (HandleAllocated()) return TCustomControl::ClientOrigin();
  return Point(Left(), Top());
}

void TCustomForm::PlaceOnFirstShow() {
  if (placed_) return;
  placed_ = true;
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  TRect around = area;
  if (Position == poMainFormCenter || Position == poOwnerFormCenter) {
    TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (main != nullptr && main != this && main->HandleAllocated() && main->Visible())
      ::GetWindowRect(main->Handle(), &around);
  } else if (Position != poScreenCenter) {
    return;
  }
  const int left = around.left + (RectWidth(around) - Width()) / 2;
  const int top = around.top + (RectHeight(around) - Height()) / 2;
  SetBounds(std::max(left, static_cast<int>(area.left)), std::max(top, static_cast<int>(area.top)), Width(),
            Height());
}

void TCustomForm::CMVisibleChanged(TMessage&) {
  if (Visible()) {
    HandleNeeded();
    PlaceOnFirstShow();
    if (OnShow) OnShow(this);
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    if (activeControl_ == nullptr) {
      if (TWinControl* first = FindNextControl(nullptr, true, true, false)) activeControl_ = first;
    }
    if (activeControl_ != nullptr && activeControl_->HandleAllocated()) ::SetFocus(activeControl_->Handle());
    ::UpdateWindow(Handle());
  } else if (HandleAllocated()) {
    if (OnHide) OnHide(this);
    ::ShowWindow(Handle(), SW_HIDE);
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal_)
    throw EInvalidOperation(L"Impossible de rendre modale une fen\u00eatre visible");
  if (::GetCapture() != nullptr) ::SendMessageW(::GetCapture(), WM_CANCELMODE, 0, 0);
  ::ReleaseCapture();
  // Every other window of the program waits while the form is up.
  TEnabledWindows enabled;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&enabled));
  enabled.Error.Rethrow();
  const std::vector<HWND> disabled = std::move(enabled.Found);
  modal_ = true;
  modalResult_ = mrNone;
  const auto finish = [&] {
    for (HWND window : disabled)
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    if (HandleAllocated()) Hide();
    modal_ = false;
  };
  try {
    for (HWND window : disabled) ::EnableWindow(window, FALSE);
    Show();
    while (true) {
      Application->HandleMessage();
      if (Application->Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        if (CloseQuery()) {
          TCloseAction action = caHide;
          DoClose(action);
          if (action != caNone) break;
        }
        if (Application->Terminated()) break;
        modalResult_ = mrNone;
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return modalResult_;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  const bool mainForm = Application != nullptr && Application->MainForm() == this;
  TCloseAction action = mainForm ? caFree : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (mainForm) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    ::ShowWindow(Handle(), SW_MINIMIZE);
  } else {
    Release();
  }
}

void TCustomForm::Release() {
  if (HandleAllocated()) ::PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  if (control != nullptr && (control == this || GetParentForm(control) != this || (!IsLoading() && !control->CanFocus())))
    throw EInvalidOperation(L"Impossible de focaliser une fen\u00eatre d\u00e9sactiv\u00e9e ou invisible");
  activeControl_ = control;
  if (!IsLoading() && active_ && control != nullptr && control->HandleAllocated()) ::SetFocus(control->Handle());
}

void TCustomForm::FocusControl(TWinControl* control) {
  SetActiveControl(control);
  if (control != nullptr && Visible() && control->HandleAllocated() && ::GetFocus() != control->Handle())
    ::SetFocus(control->Handle());
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  TWinControl* previous = focusedControl_;
  if (previous == control) return true;
  focusedControl_ = control;
  activeControl_ = control;
  if (previous != nullptr) previous->Perform(CM_EXIT);
  if (control != nullptr) control->Perform(CM_ENTER);
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
  return activeControl_ == control;
}

void TCustomForm::ForgetControl(TControl* control) {
  const auto inside = [control](TWinControl* candidate) {
    if (candidate == nullptr) return false;
    auto* container = dynamic_cast<TWinControl*>(control);
    return candidate == control || (container != nullptr && container->ContainsControl(candidate));
  };
  if (inside(activeControl_)) activeControl_ = nullptr;
  if (inside(focusedControl_)) focusedControl_ = nullptr;
}

void TCustomForm::SelectNext(TWinControl* current, bool goForward) {
  if (TWinControl* next = FindNextControl(current, goForward, true, false)) next->SetFocus();
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ACTIVATE:
      active_ = LOWORD(message.WParam) != WA_INACTIVE;
      if (active_ && OnActivate) OnActivate(this);
      if (active_ && activeControl_ != nullptr && activeControl_->HandleAllocated()) {
        ::SetFocus(activeControl_->Handle());
        message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case CM_RELEASE:
      TComponent::Free(this);
      return;
    case WM_SETTEXT:
      DefaultHandler(message);
      return;
    default:
      TCustomControl::Dispatch(message);
  }
}

void TCustomForm::Paint() {}

// Application

TApplication::TApplication() : TComponent(nullptr) {
  Application = this;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

TApplication::~TApplication() {
  mouseControl_ = nullptr;
  // The forms go first, while the application object they use is still whole.
  while (ComponentCount() > 0) TComponent::Free(Components(ComponentCount() - 1));
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (mainForm_ != nullptr) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

bool TApplication::IsKeyMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam == VK_TAB) {
    // Tab and Shift+Tab move the focus within a form.
    TWinControl* control = TWinControl::FindControl(message.hwnd);
    if (control == nullptr) return false;
    if (::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, 0) & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
      return false;
    TCustomForm* form = GetParentForm(control);
    if (form == nullptr) return false;
    form->SelectNext(control, ::GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  if (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) {
    // Enter and Escape are the form's, as a dialog's, unless the focused control wants them: the
    // focused push button, else the default one, takes Enter; the cancel button takes Escape.
    TWinControl* control = TWinControl::FindControl(message.hwnd);
    if (control == nullptr || KeyboardShiftState() != 0) return false;
    const LRESULT wanted = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                          reinterpret_cast<LPARAM>(&message));
    if (wanted & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    TCustomForm* form = GetParentForm(control);
    return form != nullptr && form->Perform(CM_DIALOGKEY, message.wParam, message.lParam) != 0;
  }
  return false;
}

bool TApplication::ProcessMessage(MSG& message, UINT filter) {
  if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | filter)) return false;
  if (message.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  try {
    if (!IsKeyMessage(message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  } catch (...) {
    HandleException();
  }
  return true;
}

void TApplication::ProcessMessages() {
  const bool quick = betweenRepaints_;
  betweenRepaints_ = false;
  PostDeferred();
  MSG message;
  while (ProcessMessage(message)) {
  }
  betweenRepaints_ = quick;
}

void TApplication::PostAtNextRepaint(HWND window, UINT message) {
  const std::pair<HWND, UINT> entry{window, message};
  if (std::find(deferred_.begin(), deferred_.end(), entry) == deferred_.end()) deferred_.push_back(entry);
}

void TApplication::PostDeferred() {
  for (const auto& [window, message] : deferred_) ::PostMessageW(window, message, 0, 0);
  deferred_.clear();
}

void TApplication::ProcessMessagesRepaintingEvery(std::chrono::milliseconds interval) {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRepaint_ >= interval) {
    lastRepaint_ = now;
    ProcessMessages();
    return;
  }
  MSG message;
  betweenRepaints_ = true;
  while (ProcessMessage(message, PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
  }
  betweenRepaints_ = false;
}

TApplication::TIdleWait TApplication::IdleWaitRepaintingEvery(std::chrono::milliseconds interval) const {
  // Input, timers, posted and sent messages are what the quick pass handles: each wakes the loop.
  constexpr DWORD kQuickKinds = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_HOTKEY | QS_SENDMESSAGE;
  const bool paintWaiting = (HIWORD(::GetQueueStatus(QS_PAINT)) & QS_PAINT) != 0;
  const bool drawingWaiting = paintWaiting || !deferred_.empty();
  const auto sinceRepaint = std::chrono::steady_clock::now() - lastRepaint_;
  if (sinceRepaint >= interval) return {QS_ALLINPUT, drawingWaiting ? 0 : INFINITE};
  // A paint that comes while the loop waits wakes it once; from then on it waits for its turn.
  const DWORD mask = kQuickKinds | (paintWaiting ? 0 : QS_PAINT);
  if (!drawingWaiting) return {mask, INFINITE};
  const auto untilRepaint = std::chrono::ceil<std::chrono::milliseconds>(interval - sinceRepaint);
  return {mask, static_cast<DWORD>(untilRepaint.count())};
}

void TApplication::HandleMessage() {
  MSG message;
  if (ProcessMessage(message)) return;
  if (!deferred_.empty()) {
    PostDeferred();
    return;
  }
  ::WaitMessage();
}

void TApplication::Terminate() {
  if (!terminated_) ::PostQuitMessage(0);
}

HWND TApplication::MessageBoxOwner() const {
  if (HWND active = ::GetActiveWindow()) return active;
  const DWORD thread = ::GetCurrentThreadId();
  for (HWND window = ::GetTopWindow(nullptr); window != nullptr; window = ::GetWindow(window, GW_HWNDNEXT)) {
    if (::GetWindowThreadProcessId(window, nullptr) != thread || !::IsWindowVisible(window) ||
        !::IsWindowEnabled(window))
      continue;
    if (dynamic_cast<TCustomForm*>(TWinControl::FindControl(window)) != nullptr) return window;
  }
  return mainForm_ != nullptr && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr;
}

int TApplication::MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  // The box's own loop handles them: what waits for a repaint is not held back while it shows.
  PostDeferred();
  if (MessageBoxHook) return MessageBoxHook(text, caption, flags);
  return ::MessageBoxW(MessageBoxOwner(), text.c_str(), caption.c_str(), flags);
}

void TApplication::ShowException(const std::wstring& message) {
  if (OnException) {
    OnException(message);
    return;
  }
  std::wstring text = message;
  // The error box ends the sentence when the message does not.
  if (!text.empty() && text.back() > L'.') text += L'.';
  MessageBox(text, Title, MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const Exception& error) {
    ShowException(error.Message());
  } catch (const std::exception& error) {
    ShowException(AnsiToWide(error.what()));
  } catch (...) {
    ShowException(L"Exception inconnue");
  }
}

// While a control holds the mouse capture the mouse is its alone, as the system gives it: only the
// holder hears of the pointer entering and leaving it, and the control under the pointer hears of
// it once the capture has ended. A neighbour entered during a drag would otherwise take the held
// button for a press of its own that no release ever ends.
void TApplication::SetMouseControl(TControl* control) {
  if (::GetCapture() != nullptr && control != GetCaptureControl()) control = nullptr;
  if (control == mouseControl_) return;
  TControl* previous = mouseControl_;
  mouseControl_ = control;
  if (previous != nullptr) previous->Perform(CM_MOUSELEAVE);
  if (control != nullptr && mouseControl_ == control) control->Perform(CM_MOUSEENTER);
}

void TApplication::MouseCaptureChanged() {
  // A button still held means the capture was taken, not ended by a release (a modal window came
  // up): an enter now would find the button down and show a press that no release ends. The old
  // holder hears that the mouse has left it; the next move tells whoever lies under the pointer.
  const bool held = ::GetAsyncKeyState(VK_LBUTTON) < 0 || ::GetAsyncKeyState(VK_RBUTTON) < 0 ||
                    ::GetAsyncKeyState(VK_MBUTTON) < 0;
  if (held) SetMouseControl(nullptr);
  else UpdateMouseControlFromCursor();
}

void TApplication::UpdateMouseControlFromCursor() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  UpdateMouseControlAt(TPoint{cursor.x, cursor.y});
}

void TApplication::UpdateMouseControlAt(TPoint screenPoint) {
  TControl* found = TWinControl::FindControl(::WindowFromPoint(POINT{screenPoint.x, screenPoint.y}));
  if (auto* windowed = dynamic_cast<TWinControl*>(found)) {
    if (TControl* child = windowed->ControlAtPos(windowed->ScreenToClient(screenPoint), false)) found = child;
  }
  SetMouseControl(found);
}

void TApplication::ControlDestroyed(TControl* control) {
  if (mouseControl_ == control) mouseControl_ = nullptr;
}

}  // namespace vcl
