// The timer, on a message-only window of its own; the panel and its 3-D frames; the bevel; and the image control.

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

// Images

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle = ControlStyle | csReplicatable;
  UpdateBoundsFields(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  if (style == style_) return;
  style_ = style;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  // Lowered: the shadow above and to the left, the light below and to the right.
  TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const auto rectangle = [&](int left, int top, int right, int bottom) {
    canvas.Pen().SetColor(first);
    canvas.Polyline({Point(left, bottom), Point(left, top), Point(right, top)});
    canvas.Pen().SetColor(second);
    canvas.Polyline({Point(right, top), Point(right, bottom), Point(left, bottom)});
  };
  const auto line = [&](int x1, int y1, int x2, int y2) {
    canvas.Pen().SetColor(first);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
    canvas.Pen().SetColor(second);
    const int dx = x1 == x2 ? 1 : 0;
    const int dy = y1 == y2 ? 1 : 0;
    canvas.MoveTo(x1 + dx, y1 + dy);
    canvas.LineTo(x2 + dx, y2 + dy);
  };
  const int w = Width();
  const int h = Height();
  switch (shape_) {
    case bsBox:
      rectangle(0, 0, w - 1, h - 1);
      break;
    case bsFrame: {
      const TColor outer = first;
      first = second;
      rectangle(1, 1, w - 1, h - 1);
      first = outer;
      second = outer;
      rectangle(0, 0, w - 2, h - 2);
      break;
    }
    case bsTopLine: line(0, 0, w, 0); break;
    case bsBottomLine: line(0, h - 2, w, h - 2); break;
    case bsLeftLine: line(0, 0, 0, h); break;
    case bsRightLine: line(w - 2, 0, w - 2, h); break;
    case bsSpacer: break;
  }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  UpdateBoundsFields(0, 0, 105, 105);
  picture_.OnChange = [this](TObject*) { PictureChanged(); };
}

// A new or changed graphic takes the image's transparency; the control follows its size.
void TImage::PictureChanged() {
  if (TGraphic* graphic = picture_.Graphic()) graphic->SetTransparent(transparent_);
  AdjustSize();
  Invalidate();
}

void TImage::AdjustSize() {
  if (autoSize_ && picture_.HasGraphic()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

TRect TImage::DestRect() const {
  const int clientWidth = RectWidth(ClientRect());
  const int clientHeight = RectHeight(ClientRect());
  int width = picture_.Width();
  int height = picture_.Height();
  if (stretch_) {
    width = clientWidth;
    height = clientHeight;
  }
  const int left = center_ ? (clientWidth - width) / 2 : 0;
  const int top = center_ ? (clientHeight - height) / 2 : 0;
  return Bounds(left, top, width, height);
}

void TImage::Paint() {
  if (!picture_.HasGraphic()) return;
  Canvas().StretchDraw(DestRect(), *picture_.Graphic());
}

void TImage::SetCenter(bool center) {
  if (center == center_) return;
  center_ = center;
  Invalidate();
}

void TImage::SetStretch(bool stretch) {
  if (stretch == stretch_) return;
  stretch_ = stretch;
  Invalidate();
}

void TImage::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  PictureChanged();
}

void TImage::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  AdjustSize();
}

}  // namespace vcl
