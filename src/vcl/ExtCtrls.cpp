#include "ExtCtrls.h"

#include "Forms.h"

namespace vcl {

// Timers

namespace {
constexpr wchar_t kTimerWindowClass[] = L"TKVCLTimerWindow";
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  if (window_ != nullptr) {
    ::KillTimer(window_, 1);
    ::DestroyWindow(window_);
  }
}

LRESULT CALLBACK TTimer::TimerWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    if (auto* timer = reinterpret_cast<TTimer*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      try {
        timer->Timer();
      } catch (...) {
        HandleException();
      }
    }
    return 0;
  }
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

// The timer runs exactly while it is enabled, has a handler and a non-zero interval.
void TTimer::UpdateTimer() {
  if (window_ != nullptr) ::KillTimer(window_, 1);
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  if (window_ == nullptr) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), kTimerWindowClass, &windowClass)) {
      windowClass.lpfnWndProc = &TTimer::TimerWindowProc;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.lpszClassName = kTimerWindowClass;
      ::RegisterClassExW(&windowClass);
    }
    window_ = ::CreateWindowExW(0, kTimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ::SetTimer(window_, 1, interval_, nullptr);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(UINT interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::Timer() {
  if (enabled_ && onTimer_) onTimer_(this);
}

// Panels

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
  canvas.Pen().SetWidth(1);
  --rect.bottom;
  --rect.right;
  for (int i = 0; i < width; ++i) {
    canvas.Pen().SetColor(topColor);
    canvas.Polyline({Point(rect.left, rect.bottom), Point(rect.left, rect.top), Point(rect.right, rect.top)});
    canvas.Pen().SetColor(bottomColor);
    canvas.Polyline({Point(rect.right, rect.top), Point(rect.right, rect.bottom), Point(rect.left - 1, rect.bottom)});
    ::InflateRect(&rect, -1, -1);
  }
  ++rect.bottom;
  ++rect.right;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                 csReplicatable;
  UpdateBoundsFields(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.ClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// The class keeps its old pixels on a resize (no full-redraw class styles), so the frame drawn at
// the old edges would stay; FullRepaint redraws the whole panel instead.
void TCustomPanel::WMSize(TMessage& message) {
  TCustomControl::WMSize(message);
  if (FullRepaint) Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  ::InflateRect(&rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  const auto frame = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(canvas, rect, top, bottom, bevelWidth_);
  };
  frame(bevelOuter_);
  Frame3D(canvas, rect, Color(), Color(), borderWidth_);
  frame(bevelInner_);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().Assign(Font());
  static constexpr UINT kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  std::wstring text = Caption();
  ::DrawTextW(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | kAlignments[alignment_]);
}

void TCustomPanel::CMTextChanged(TMessage&) { Invalidate(); }

void TCustomPanel::BordersChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut bevel) {
  if (bevel == bevelInner_) return;
  bevelInner_ = bevel;
  BordersChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel) {
  if (bevel == bevelOuter_) return;
  bevelOuter_ = bevel;
  BordersChanged();
}

void TCustomPanel::SetBevelWidth(int width) {
  if (width == bevelWidth_) return;
  bevelWidth_ = width;
  BordersChanged();
}

void TCustomPanel::SetBorderWidth(int width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  BordersChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  if (HandleAllocated()) {
    DestroyHandle();
    HandleNeeded();
  }
}

}  // namespace vcl
