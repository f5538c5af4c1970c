// The control classes: windows made when first shown, system classes subclassed, mouse input routed
// to windowless children, alignment, tab order, and the kept back buffer.

#include "Controls.h"

#include "Forms.h"

#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

namespace vcl {

namespace {

// The windowed control whose window is being created: its first messages arrive before
// CreateWindowExW returns.
thread_local TWinControl* g_creating = nullptr;

// A windowless control that holds the mouse (its parent's window has the capture).
TControl* g_captureControl = nullptr;

// The system procedures of the window classes that controls subclass, by our class name.
std::map<std::wstring, WNDPROC, std::less<>>& SubclassedProcs() {
  static std::map<std::wstring, WNDPROC, std::less<>> procs;
  return procs;
}

HINSTANCE ModuleInstance() { return ::GetModuleHandleW(nullptr); }

// A window of ours with no control (yet, or any more): the procedure of the system class a control
// class copies, else the default. Called from the window procedure, it allocates nothing that
// could throw.
LRESULT DefaultWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  wchar_t className[256] = {};
  ::GetClassNameW(window, className, 256);
  const auto subclassed = SubclassedProcs().find(std::wstring_view(className));
  if (subclassed != SubclassedProcs().end()) return ::CallWindowProcW(subclassed->second, window, msg, wParam, lParam);
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

TPoint PointOf(LPARAM lParam) { return Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }
LPARAM PackPoint(TPoint point) { return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)); }

// A mouse message's point lies outside its control only while the control holds the capture.
bool InClientArea(const TControl& control, TPoint point) {
  const TRect client = control.ClientRect();
  return ::PtInRect(&client, point) != FALSE;
}

}  // namespace

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TShiftState KeyboardShiftState() {
  TShiftState shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TControl* GetCaptureControl() {
  TWinControl* holder = TWinControl::FindControl(::GetCapture());
  if (holder != nullptr && g_captureControl != nullptr && g_captureControl->Parent() == holder) return g_captureControl;
  return holder;
}

TCustomForm* GetParentForm(const TControl* control) {
  if (control == nullptr) return nullptr;
  const TControl* top = control;
  while (top->Parent() != nullptr) top = top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}

// TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
  WindowProc = [this](TMessage& message) { WndProc(message); };
  font_.OnChange = [this](TObject*) {
    parentFont_ = false;
    Perform(CM_FONTCHANGED);
  };
}

TControl::~TControl() {
  if (Application != nullptr) Application->ControlDestroyed(this);
  if (g_captureControl == this) g_captureControl = nullptr;
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

// A control leaves its parent while it is still whole.
void TControl::BeforeDestroy() {
  TComponent::BeforeDestroy();
  if (Application != nullptr) Application->ControlDestroyed(this);
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation(L"Un contr\u00f4le ne peut pas \u00eatre son propre parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (parent != nullptr) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  InvalidateInParent(BoundsRect());
  UpdateBoundsFields(left, top, width, height);
  InvalidateInParent(BoundsRect());
  RequestAlign();
  if (resized && !IsLoading()) Resize();
}

void TControl::SetClientSize(int width, int height) {
  const TRect client = ClientRect();
  SetBounds(left_, top_, width_ + width - RectWidth(client), height_ + height - RectHeight(client));
}

TPoint TControl::ClientOrigin() const {
  if (parent_ == nullptr) return Point(left_, top_);
  const TPoint origin = parent_->ClientOrigin();
  return Point(origin.x + left_, origin.y + top_);
}

TPoint TControl::ClientToScreen(TPoint point) const {
  const TPoint origin = ClientOrigin();
  return Point(point.x + origin.x, point.y + origin.y);
}

TPoint TControl::ScreenToClient(TPoint point) const {
  const TPoint origin = ClientOrigin();
  return Point(point.x - origin.x, point.y - origin.y);
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  const TAlign old = align_;
  align_ = align;
  if (old == alNone || align != alNone) RequestAlign();
  else if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::Show() {
  if (parent_ != nullptr) {
    parent_->ShowControl(this);
    if (parent_ != nullptr && parent_->DecidesVisibilityOf(this)) return;
  }
  if (!IsDesigning() || (ControlStyle & csNoDesignVisible)) SetVisible(true);
}

bool TControl::Showing() const { return visible_ && parent_ != nullptr && parent_->Showing(); }

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor color) {
  if (color == color_) {
    parentColor_ = false;
    return;
  }
  color_ = color;
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool parentColor) {
  if (parentColor == parentColor_) return;
  parentColor_ = parentColor;
  if (parentColor && parent_ != nullptr) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool parentFont) {
  if (parentFont == parentFont_) return;
  parentFont_ = parentFont;
  if (parentFont && parent_ != nullptr) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetText(const std::wstring& text) {
  if (text == GetText()) return;
  text_ = text;
  Perform(CM_TEXTCHANGED);
}

bool TControl::MouseCapture() const {
  if (IsWindowed()) {
    const auto* self = static_cast<const TWinControl*>(this);
    return self->HandleAllocated() && ::GetCapture() == self->handle_;
  }
  return g_captureControl == this;
}

void TControl::SetMouseCapture(bool capture) {
  if (capture == MouseCapture()) return;
  if (capture) {
    if (IsWindowed()) {
      ::SetCapture(static_cast<TWinControl*>(this)->Handle());
    } else if (parent_ != nullptr) {
      g_captureControl = this;
      ::SetCapture(parent_->Handle());
    }
  } else {
    g_captureControl = nullptr;
    ::ReleaseCapture();
  }
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  if (WindowProc) WindowProc(message);
  else WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    // Without double clicks, the second press of a double click is a plain press.
    if (!(ControlStyle & csDoubleClicks) &&
        (message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK))
      message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    switch (message.Msg) {
      case WM_MOUSEMOVE:
        if (Application != nullptr) {
          // A control holding the capture keeps getting moves after the pointer has left it: the
          // pointer is then over whatever lies under it, and this control gets its leave notice.
          const TPoint point = PointOf(message.LParam);
          if (InClientArea(*this, point)) Application->SetMouseControl(this);
          else Application->UpdateMouseControlAt(ClientToScreen(point));
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        ControlState |= csLButtonDown;
        break;
      case WM_LBUTTONUP:
        ControlState &= ~csLButtonDown;
        break;
      default:
        break;
    }
  }
  Dispatch(message);
}

void TControl::HandleMouse(TMessage& message, TMouseButton button, bool down, bool doubleClick) {
  DefaultHandler(message);
  const TPoint point = PointOf(message.LParam);
  TShiftState shift = KeysToShiftState(message.WParam);
  // A system control takes and lets go of the mouse in its own handler, which has just run: a
  // tree view's drag detection has already seen the release, so a capture taken now would stay
  // until the next click anywhere.
  const bool capture = (ControlStyle & csCaptureMouse) &&
                       !(IsWindowed() && static_cast<const TWinControl*>(this)->IsSystemControl());
  if (down) {
    if (capture) SetMouseCapture(true);
    if (button == mbLeft && (ControlStyle & csClickEvents)) {
      if (doubleClick) DblClick();
      else ControlState |= csClicked;
    }
    if (doubleClick) shift |= ssDouble;
    if (!(ControlStyle & csNoStdEvents)) MouseDown(button, shift, point.x, point.y);
  } else {
    if (capture) SetMouseCapture(false);
    if (button == mbLeft && (ControlState & csClicked)) {
      ControlState &= ~csClicked;
      if (InClientArea(*this, point)) {
        try {
          Click();
        } catch (...) {
          // The release still happens: a button whose click failed must not stay pressed.
          if (!(ControlStyle & csNoStdEvents)) MouseUp(button, shift, point.x, point.y);
          throw;
        }
      }
    }
    if (!(ControlStyle & csNoStdEvents)) MouseUp(button, shift, point.x, point.y);
  }
}

void TControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: HandleMouse(message, mbLeft, true, false); break;
    case WM_LBUTTONDBLCLK: HandleMouse(message, mbLeft, true, true); break;
    case WM_LBUTTONUP: HandleMouse(message, mbLeft, false, false); break;
    case WM_RBUTTONDOWN: HandleMouse(message, mbRight, true, false); break;
    case WM_RBUTTONDBLCLK: HandleMouse(message, mbRight, true, true); break;
    case WM_RBUTTONUP: HandleMouse(message, mbRight, false, false); break;
    case WM_MBUTTONDOWN: HandleMouse(message, mbMiddle, true, false); break;
    case WM_MBUTTONDBLCLK: HandleMouse(message, mbMiddle, true, true); break;
    case WM_MBUTTONUP: HandleMouse(message, mbMiddle, false, false); break;
    case WM_MOUSEMOVE: {
      DefaultHandler(message);
      const TPoint point = PointOf(message.LParam);
      if (!(ControlStyle & csNoStdEvents)) MouseMove(KeysToShiftState(message.WParam), point.x, point.y);
      break;
    }
    case CM_ENABLEDCHANGED: CMEnabledChanged(message); break;
    case CM_COLORCHANGED: CMColorChanged(message); break;
    case CM_FONTCHANGED: CMFontChanged(message); break;
    case CM_TEXTCHANGED: CMTextChanged(message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); break;
    case CM_MOUSEENTER: CMMouseEnter(message); break;
    case CM_MOUSELEAVE: CMMouseLeave(message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(message); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(message); break;
    default: DefaultHandler(message); break;
  }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMTextChanged(TMessage&) {}
void TControl::CMVisibleChanged(TMessage&) { InvalidateInParent(BoundsRect()); }
void TControl::CMFocusChanged(TMessage&) {}

void TControl::CMParentColorChanged(TMessage&) {
  if (parentColor_ && parent_ != nullptr) {
    SetColor(parent_->Color());
    parentColor_ = true;
  }
}

void TControl::CMParentFontChanged(TMessage&) {
  if (parentFont_ && parent_ != nullptr) {
    font_.Assign(parent_->Font());
    parentFont_ = true;
  }
}

void TControl::CMMouseEnter(TMessage& message) {
  if (parent_ != nullptr)
    parent_->Perform(CM_MOUSEENTER, 0, message.LParam != 0 ? message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::CMMouseLeave(TMessage& message) {
  if (parent_ != nullptr)
    parent_->Perform(CM_MOUSELEAVE, 0, message.LParam != 0 ? message.LParam : reinterpret_cast<LPARAM>(this));
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_ != nullptr) {
    if (parentColor_) Perform(CM_PARENTCOLORCHANGED);
    if (parentFont_) Perform(CM_PARENTFONTCHANGED);
  }
}

void TControl::InvalidateInParent(const TRect& area) {
  if (parent_ == nullptr || !parent_->HandleAllocated()) return;
  ::InvalidateRect(parent_->handle_, &area, (ControlStyle & csOpaque) ? FALSE : TRUE);
}

void TControl::Invalidate() {
  if (visible_ || IsDesigning()) InvalidateInParent(BoundsRect());
}

void TControl::Update() {
  if (parent_ != nullptr) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::SetZOrder(bool topmost) {
  if (parent_ == nullptr) return;
  auto& list = parent_->controls_;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found == list.end()) return;
  list.erase(found);
  if (topmost) list.push_back(this);
  else list.insert(list.begin(), this);
  Invalidate();
}

void TControl::RequestAlign() {
  if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& message) {
  if (message.Msg == WM_PAINT && message.WParam != 0) {
    const TCanvasBorrow borrow(canvas_, reinterpret_cast<HDC>(message.WParam));
    Paint();
    return;
  }
  TControl::Dispatch(message);
}

// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The children stay with their owner; they only lose this parent.
  for (TControl* control : controls_) control->parent_ = nullptr;
  for (TWinControl* control : winControls_) control->parent_ = nullptr;
  controls_.clear();
  winControls_.clear();
  if (handle_ != nullptr) {
    // This object is no longer whole: its window's last messages go to the default procedure.
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    HWND window = handle_;
    handle_ = nullptr;
    ::DestroyWindow(window);
  }
  if (parent_ != nullptr) {
    TWinControl* parent = parent_;
    parent_ = nullptr;
    auto& list = parent->winControls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (Align() != alNone) parent->Realign();
  }
}

TWinControl* TWinControl::FindControl(HWND window) {
  if (window == nullptr) return nullptr;
  // Another process running this same program has the same window procedure address, but its
  // user data points into that process.
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != ::GetCurrentProcessId()) return nullptr;
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) != &TWinControl::StaticWndProc)
    return nullptr;
  return reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  const size_t i = static_cast<size_t>(index);
  return i < controls_.size() ? controls_[i] : winControls_[i - controls_.size()];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  if (control->parent_ == this) return;
  control->parent_ = this;
  // The inherited colour and font come first, so a window made below starts with them.
  control->Perform(CM_PARENTCOLORCHANGED);
  control->Perform(CM_PARENTFONTCHANGED);
  if (control->IsWindowed()) {
    auto* windowed = static_cast<TWinControl*>(control);
    winControls_.push_back(windowed);
    if (HandleAllocated()) {
      if (windowed->HandleAllocated()) ::SetParent(windowed->handle_, handle_);
      else windowed->CreateHandle();
    } else if (windowed->HandleAllocated()) {
      windowed->DestroyHandle();
    }
  } else {
    controls_.push_back(control);
    control->Invalidate();
  }
  if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  if (control->parent_ != this) return;
  if (TCustomForm* form = GetParentForm(this)) form->ForgetControl(control);
  control->Invalidate();
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), static_cast<TWinControl*>(control)),
                     winControls_.end());
  if (control == g_captureControl) {
    g_captureControl = nullptr;
    ::ReleaseCapture();
  }
  control->parent_ = nullptr;
  if (control->IsWindowed()) {
    auto* windowed = static_cast<TWinControl*>(control);
    if (windowed->HandleAllocated() && !windowed->IsDestroying()) windowed->DestroyHandle();
  }
  if (control->Align() != alNone) Realign();
}

TControl* TWinControl::ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls) const {
  const auto hit = [&](const TControl* c) {
    const TRect bounds = c->BoundsRect();
    return (c->Visible() || c->IsDesigning()) && (c->Enabled() || allowDisabled) && ::PtInRect(&bounds, point);
  };
  if (allowWinControls)
    for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

HWND TWinControl::Handle() {
  if (handle_ == nullptr) {
    if (parent_ != nullptr) parent_->HandleNeeded();
    if (handle_ == nullptr) CreateHandle();
  }
  return handle_;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = GetText();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle & csAcceptsControls) params.Style |= WS_CLIPCHILDREN;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (TabStop) params.Style |= WS_TABSTOP;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  if (parent_ != nullptr) params.WndParent = parent_->Handle();
  params.ClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& params, const wchar_t* systemClass) {
  WNDCLASSEXW system{};
  system.cbSize = sizeof system;
  if (!::GetClassInfoExW(nullptr, systemClass, &system)) return;
  SubclassedProcs()[params.WinClassName] = system.lpfnWndProc;
  defWndProc_ = system.lpfnWndProc;
  params.ClassStyle = system.style;
  params.SystemClass = systemClass;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if (params.WndParent == nullptr && (params.Style & WS_CHILD))
    throw EInvalidOperation(L"Le contr\u00f4le '" + Name() + L"' n'a pas de fen\u00eatre parent");

  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (!::GetClassInfoExW(ModuleInstance(), params.WinClassName.c_str(), &existing)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!params.SystemClass.empty()) {
      // A system class under our name: its look and messages, our procedure in front. Its window
      // extra bytes stay: the system's procedure keeps each window's state there.
      WNDCLASSEXW system{};
      system.cbSize = sizeof system;
      ::GetClassInfoExW(nullptr, params.SystemClass.c_str(), &system);
      windowClass = system;
    }
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = params.ClassStyle;
    windowClass.lpfnWndProc = &TWinControl::StaticWndProc;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = params.ClassIcon;
    windowClass.hIconSm = params.ClassSmallIcon;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = params.WinClassName.c_str();
    if (!::RegisterClassExW(&windowClass))
      throw EInvalidOperation(L"Impossible de cr\u00e9er la fen\u00eatre " + params.WinClassName);
  }
  const auto subclassed = SubclassedProcs().find(params.WinClassName);
  if (subclassed != SubclassedProcs().end()) defWndProc_ = subclassed->second;

  ControlState |= csCreating;
  g_creating = this;
  HWND window = ::CreateWindowExW(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                                  params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr,
                                  ModuleInstance(), nullptr);
  g_creating = nullptr;
  ControlState &= ~csCreating;
  if (window == nullptr) {
    throw EInvalidOperation(L"Impossible de cr\u00e9er la fen\u00eatre " + params.WinClassName + L" : " +
                            SysErrorMessage(::GetLastError()));
  }
  handle_ = window;
  if (defWndProc_ != ::DefWindowProcW) ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), 0);
  CreateWindowHandleDone();
}

void TWinControl::CreateHandle() {
  if (handle_ != nullptr) return;
  CreateWnd();
  MakeChildHandles();
}

// A hidden child gets its window when it is first shown (or when something asks for its handle):
// the pages of a page list not shown yet cost nothing at start.
void TWinControl::MakeChildHandles() {
  const std::vector<TWinControl*> children = winControls_;
  for (TWinControl* child : children)
    if (child->handle_ == nullptr && (child->Visible() || child->IsDesigning())) child->CreateHandle();
}

void TWinControl::DestroyWnd() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
}

void TWinControl::RecreateWnd() {
  if (handle_ == nullptr) return;
  DestroyHandle();
  CreateHandle();
}

void TWinControl::DestroyHandle() {
  if (handle_ == nullptr) return;
  DestroyWnd();
  handle_ = nullptr;  // also cleared by the window's last message
}

// The system calls it: nothing it runs may throw past it (the 32-bit build's unwinder cannot pass
// the system's frames, and would end the program), so every error goes to the error box here.
LRESULT CALLBACK TWinControl::StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<TWinControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr && g_creating != nullptr) {
    control = g_creating;
    g_creating = nullptr;
    control->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  if (control == nullptr) return DefaultWndProc(window, msg, wParam, lParam);
  TMessage message{msg, wParam, lParam, 0};
  try {
    if (control->WindowProc) control->WindowProc(message);
    else control->WndProc(message);
  } catch (...) {
    HandleException();
  }
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (control->handle_ == window) control->handle_ = nullptr;
    control->trackingLeave_ = false;
    if (!control->backBufferInUse_) control->backBuffer_.Release();
  }
  return message.Result;
}

void TWinControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    if (message.Msg == WM_MOUSEMOVE && handle_ != nullptr) {
      // The leave tracking a move outside would arm watches nothing, so the first move back
      // inside arms it again.
      if (!InClientArea(*this, PointOf(message.LParam))) {
        trackingLeave_ = false;
      } else if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
      }
    }
    if (RouteMouseToChild(message)) return;
  } else if (message.Msg == WM_MOUSELEAVE) {
    trackingLeave_ = false;
    if (Application != nullptr) Application->UpdateMouseControlFromCursor();
    return;
  } else if (message.Msg == WM_CAPTURECHANGED) {
    // Released, or taken by another window (a modal window takes it from a held button): a
    // windowless child of this window holds the mouse no longer.
    if (g_captureControl != nullptr && g_captureControl->Parent() == this &&
        reinterpret_cast<HWND>(message.LParam) != handle_)
      g_captureControl = nullptr;
    if (Application != nullptr) Application->MouseCaptureChanged();
  }
  TControl::WndProc(message);
}

// Mouse messages over a windowless child, or held by one, are that child's. While this window
// holds the capture for itself they are its own, wherever the pointer is: a press here that is
// released over a child is released here, and the capture with it.
bool TWinControl::RouteMouseToChild(TMessage& message) {
  TControl* target = nullptr;
  if (handle_ != nullptr && ::GetCapture() == handle_) {
    if (g_captureControl != nullptr && g_captureControl->Parent() == this) target = g_captureControl;
  } else {
    target = ControlAtPos(PointOf(message.LParam), false);
  }
  if (target == nullptr) return false;
  TPoint point = PointOf(message.LParam);
  point.x -= target->Left();
  point.y -= target->Top();
  TMessage routed{message.Msg, message.WParam, PackPoint(point), 0};
  if (target->WindowProc) target->WindowProc(routed);
  else target->WndProc(routed);
  message.Result = routed.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: WMPaint(message); break;
    case WM_PRINTCLIENT:
      // A system control prints itself, as it paints itself.
      if (IsSystemControl() && !PaintsItself()) {
        DefaultHandler(message);
        break;
      }
      if (!DoubleBuffered) EraseBackground(reinterpret_cast<HDC>(message.WParam));
      PaintHandler(reinterpret_cast<HDC>(message.WParam));
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      if (!ReflectNotification(message)) DefaultHandler(message);
      break;
    case CM_DIALOGKEY: Broadcast(message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(message); break;
    case WM_SIZE: WMSize(message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(message); break;
    case WM_SETFOCUS: WMSetFocus(message); break;
    case WM_KILLFOCUS: WMKillFocus(message); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = static_cast<WORD>(message.WParam);
      KeyDown(key, KeyboardShiftState());
      if (key != 0) DefaultHandler(message);
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = static_cast<WORD>(message.WParam);
      KeyUp(key, KeyboardShiftState());
      if (key != 0) DefaultHandler(message);
      break;
    }
    case WM_CHAR: {
      wchar_t key = static_cast<wchar_t>(message.WParam);
      KeyPress(key);
      if (key != 0) {
        message.WParam = key;
        DefaultHandler(message);
      }
      break;
    }
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    default: TControl::Dispatch(message); break;
  }
}

// A child control's notification is the child's: it hears it as CN_COMMAND or CN_NOTIFY.
// Notifications of windows that are no controls of ours (a tree view's tool tip) stay here.
bool TWinControl::ReflectNotification(TMessage& message) {
  HWND from = nullptr;
  if (message.Msg == WM_COMMAND) from = reinterpret_cast<HWND>(message.LParam);
  else if (const auto* header = reinterpret_cast<const NMHDR*>(message.LParam)) from = header->hwndFrom;
  TWinControl* child = FindControl(from);
  if (child == nullptr || child == this) return false;
  message.Result = child->Perform(message.Msg == WM_COMMAND ? CN_COMMAND : CN_NOTIFY, message.WParam, message.LParam);
  return true;
}

bool TWinControl::PaintsItself() const { return (ControlState & csCustomPaint) || !controls_.empty(); }

void TWinControl::DefaultHandler(TMessage& message) {
  if (message.Msg >= CM_BASE && message.Msg < CM_BASE + 0x100) return;
  if (message.Msg >= CN_BASE && message.Msg <= CN_LAST) return;
  if (handle_ == nullptr) return;
  message.Result = ::CallWindowProcW(defWndProc_, handle_, message.Msg, message.WParam, message.LParam);
}

void TWinControl::WMPaint(TMessage& message) {
  if (!PaintsItself()) {
    DefaultHandler(message);
    return;
  }
  if (message.WParam != 0) {
    PaintHandler(reinterpret_cast<HDC>(message.WParam));
    return;
  }
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(handle_, &paint);
  try {
    PaintHandler(dc);
  } catch (...) {
    ::EndPaint(handle_, &paint);
    throw;
  }
  ::EndPaint(handle_, &paint);
}

void TWinControl::PaintHandler(HDC dc) {
  if (dc == nullptr) return;
  if (!DoubleBuffered) {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
    return;
  }
  const TRect client = ClientRect();
  const int width = std::max(RectWidth(client), 1);
  const int height = std::max(RectHeight(client), 1);
  // A paint that starts while this one runs (a handler that pumps messages, a print of the window
  // from within its paint) gets an image of its own, as the kept one is in use.
  TBackBuffer nested;
  TBackBuffer& buffer = backBufferInUse_ ? nested : backBuffer_;
  HDC memory = buffer.Prepare(dc, width, height);
  if (memory == nullptr) return;  // out of system resources: nothing can be painted
  const bool wasInUse = std::exchange(backBufferInUse_, true);
  try {
    // The kept image starts every paint as black as a new one would.
    ::PatBlt(memory, 0, 0, width, height, BLACKNESS);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(memory));
    PaintWindow(memory);
    PaintControls(memory, nullptr);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  } catch (...) {
    backBufferInUse_ = wasInUse;
    buffer.Finish();
    throw;
  }
  backBufferInUse_ = wasInUse;
  buffer.Finish();
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto start = controls_.begin();
  if (first != nullptr) start = std::find(controls_.begin(), controls_.end(), first);
  const std::vector<TControl*> children(start, controls_.end());
  for (TControl* control : children) {
    const bool shown = control->Visible() || (control->IsDesigning() && !(control->ControlStyle & csNoDesignVisible));
    const TRect bounds = control->BoundsRect();
    if (!shown || !::RectVisible(dc, &bounds)) continue;
    const int saved = ::SaveDC(dc);
    ::OffsetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
    ::IntersectClipRect(dc, 0, 0, RectWidth(bounds), RectHeight(bounds));
    try {
      control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    } catch (...) {
      ::RestoreDC(dc, saved);
      throw;
    }
    ::RestoreDC(dc, saved);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& message) {
  // A double-buffered control erases its off-screen image itself (WParam equals LParam then).
  if (!DoubleBuffered || message.WParam == static_cast<WPARAM>(message.LParam))
    EraseBackground(reinterpret_cast<HDC>(message.WParam));
  message.Result = 1;
}

void TWinControl::EraseBackground(HDC dc) {
  const TRect client = ClientRect();
  HBRUSH brush = ::CreateSolidBrush(ColorToRGB(Color()));
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
}

void TWinControl::UpdateBoundsFromWindow() {
  if (handle_ == nullptr) return;
  RECT window{};
  ::GetWindowRect(handle_, &window);
  if (::GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) {
    HWND parentWindow = ::GetParent(handle_);
    ::MapWindowPoints(nullptr, parentWindow, reinterpret_cast<POINT*>(&window), 2);
  }
  UpdateBoundsFields(window.left, window.top, RectWidth(window), RectHeight(window));
}

void TWinControl::WMWindowPosChanged(TMessage& message) {
  const auto* position = reinterpret_cast<const WINDOWPOS*>(message.LParam);
  if (position != nullptr && (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    UpdateBoundsFromWindow();
  DefaultHandler(message);
}

void TWinControl::WMSize(TMessage& message) {
  UpdateBoundsFromWindow();
  DefaultHandler(message);
  Realign();
  if (!IsLoading()) Resize();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  if (handle_ != nullptr && !(ControlState & csCreating)) {
    // The window tells the new bounds back (and realigns) through its position and size messages.
    UpdateBoundsFields(left, top, width, height);
    ::SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RequestAlign();
    return;
  }
  const bool resized = width != Width() || height != Height();
  UpdateBoundsFields(left, top, width, height);
  RequestAlign();
  if (resized) {
    Realign();
    if (!IsLoading()) Resize();
  }
}

TRect TWinControl::ClientRect() const {
  if (handle_ != nullptr) {
    TRect client{};
    ::GetClientRect(handle_, &client);
    return client;
  }
  return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const {
  if (handle_ != nullptr) {
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    return origin;
  }
  return TControl::ClientOrigin();
}

bool TWinControl::Showing() const {
  if (!Visible()) return false;
  return Parent() != nullptr && Parent()->Showing();
}

void TWinControl::SetText(const std::wstring& text) {
  if (text == GetText()) return;
  SetTextField(text);
  if (handle_ != nullptr) ::SetWindowTextW(handle_, text.c_str());
  Perform(CM_TEXTCHANGED);
}

void TWinControl::Invalidate() {
  if (handle_ != nullptr) ::InvalidateRect(handle_, nullptr, (ControlStyle & csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (handle_ != nullptr) ::UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::EnableAlign() {
  if (alignDisabled_ > 0 && --alignDisabled_ == 0 && (ControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || IsLoading() || IsDestroying()) {
    ControlState |= csAlignmentNeeded;
    return;
  }
  if (aligning_) return;
  aligning_ = true;
  try {
    TRect rect = ClientRect();
    AlignControls(nullptr, rect);
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
  ControlState &= ~csAlignmentNeeded;
}

void TWinControl::AlignControls(TControl*, TRect& rect) {
  AdjustClientRect(rect);
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) DoAlign(align, rect);
}

// Places the visible children of one alignment, nearest to their edge first.
void TWinControl::DoAlign(TAlign align, TRect& rect) {
  std::vector<TControl*> aligned;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    if (control->Align() == align && (control->Visible() || control->IsDesigning())) aligned.push_back(control);
  }
  const auto key = [align](const TControl* c) {
    switch (align) {
      case alTop: return c->Top();
      case alBottom: return -(c->Top() + c->Height());
      case alLeft: return c->Left();
      case alRight: return -(c->Left() + c->Width());
      default: return 0;
    }
  };
  std::stable_sort(aligned.begin(), aligned.end(),
                   [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
  for (TControl* control : aligned) {
    const int width = RectWidth(rect);
    const int height = RectHeight(rect);
    switch (align) {
      case alTop:
        control->SetBounds(rect.left, rect.top, width, control->Height());
        rect.top += control->Height();
        break;
      case alBottom:
        control->SetBounds(rect.left, rect.bottom - control->Height(), width, control->Height());
        rect.bottom -= control->Height();
        break;
      case alLeft:
        control->SetBounds(rect.left, rect.top, control->Width(), height);
        rect.left += control->Width();
        break;
      case alRight:
        control->SetBounds(rect.right - control->Width(), rect.top, control->Width(), height);
        rect.right -= control->Width();
        break;
      case alClient:
        control->SetBounds(rect.left, rect.top, width, height);
        break;
      default:
        break;
    }
  }
}

void TWinControl::ShowControl(TControl*) {
  if (Parent() != nullptr) Parent()->ShowControl(this);
}

bool TWinControl::Focused() const { return handle_ != nullptr && ::GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
  const TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  for (const TControl* c = this; c != nullptr && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this)) {
    form->FocusControl(this);
  } else if (handle_ != nullptr) {
    ::SetFocus(handle_);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  // The tab order: children by TabOrder (unset ones after, in child order), each followed by its own.
  std::vector<TWinControl*> order;
  const std::function<void(const TWinControl*)> collect = [&](const TWinControl* parent) {
    std::vector<TWinControl*> children = parent->winControls_;
    std::stable_sort(children.begin(), children.end(), [](const TWinControl* a, const TWinControl* b) {
      const int ka = a->TabOrder < 0 ? INT_MAX : a->TabOrder;
      const int kb = b->TabOrder < 0 ? INT_MAX : b->TabOrder;
      return ka < kb;
    });
    for (TWinControl* child : children) {
      order.push_back(child);
      collect(child);
    }
  };
  collect(this);
  if (order.empty()) return nullptr;
  if (!goForward) std::reverse(order.begin(), order.end());
  const auto start = std::find(order.begin(), order.end(), current);
  const size_t first = start == order.end() ? 0 : static_cast<size_t>(start - order.begin()) + 1;
  for (size_t step = 0; step < order.size(); ++step) {
    TWinControl* candidate = order[(first + step) % order.size()];
    if (candidate == current) continue;
    if ((!checkTabStop || candidate->TabStop) && (!checkParent || candidate->Parent() == this) &&
        candidate->CanFocus())
      return candidate;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    if (control->WindowProc) control->WindowProc(message);
    else control->WndProc(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  TMessage message{msg, 0, 0, 0};
  Broadcast(message);
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    if (control->Owner() == root) proc(control);
  }
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (handle_ != nullptr) ::EnableWindow(handle_, Enabled() ? TRUE : FALSE);
}

void TWinControl::CMColorChanged(TMessage& message) {
  TControl::CMColorChanged(message);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& message) {
  TControl::CMFontChanged(message);
  if (handle_ != nullptr && defWndProc_ != ::DefWindowProcW)
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMVisibleChanged(TMessage&) {
  if (handle_ == nullptr) {
    if (Visible() && Parent() != nullptr && Parent()->HandleAllocated()) CreateHandle();
    return;
  }
  ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMFocusChanged(TMessage& message) { Broadcast(message); }

void TWinControl::WMSetFocus(TMessage& message) {
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
  DefaultHandler(message);
}

void TWinControl::WMKillFocus(TMessage& message) { DefaultHandler(message); }

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(wchar_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

void TWinControl::SetZOrder(bool topmost) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->winControls_;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found == list.end()) return;
  list.erase(found);
  if (topmost) list.push_back(this);
  else list.insert(list.begin(), this);
  if (handle_ != nullptr)
    ::SetWindowPos(handle_, topmost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}


// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  ControlState |= csCustomPaint;
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc) {
  const TCanvasBorrow borrow(canvas_, dc);
  Paint();
}

}  // namespace vcl
