// The RB family's drawing routines, worked on the rows of 24-bit images, then the control base with
// its fade timer, the colour sets and the style manager.

#include "KorRBDrawCore.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Round to nearest, a tie going to the even neighbour (the default floating-point rounding mode).
// std::rint rounds the same as std::nearbyint; this runtime's nearbyint saves and restores the whole
// floating-point environment on every call, which made blending a fade frame cost more than
// painting it.
int Nearest(double value) { return static_cast<int>(std::rint(value)); }

std::uint8_t ClampToByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

double Length(int dx, int dy) { return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy); }

// The distance at which a gradient of `kind` reaches ColorTo.
int GradientSpan(TRBGradientKind kind, int width, int height) {
  const int diagonal = Nearest(Length(width, height));
  switch (kind) {
    case gkHorizontal: return width;
    case gkVertical: return height;
    case gkFromTopLeft:
    case gkFromTopRight: return diagonal;
    case gkFromCenter: return diagonal / 2;
    case gkHorizontalMirror: return width / 2;
    case gkVerticalMirror: return height / 2;
  }
  return width;
}

// How far pixel (x, y) lies from the gradient's ColorFrom end.
double GradientDistance(TRBGradientKind kind, const TRect& rect, int x, int y) {
  const int width = RectWidth(rect);
  const int height = RectHeight(rect);
  switch (kind) {
    case gkHorizontal: return x - rect.left;
    case gkVertical: return y - rect.top;
    case gkFromTopLeft: return Length(x - rect.left, y - rect.top);
    case gkFromTopRight: return Length(rect.right - x, y - rect.top);
    case gkFromCenter: return Length(x - (rect.left + width / 2), y - (rect.top + height / 2));
    case gkHorizontalMirror: return std::abs(x - width / 2 - rect.left);
    case gkVerticalMirror: return std::abs(y - height / 2 - rect.top);
  }
  return 0;
}

// The change of one channel per unit of distance.
double GradientStep(int from, int to, int span) {
  if (span == 0) return 0.0;  // only pixels at distance 0 exist then
  return std::min((to - from) / static_cast<double>(span), 255.0);
}

}  // namespace

void DrawBitmapGradient(TBitmap& bitmap, const TRect& rect, TColor colorFrom, TColor colorTo, TRBGradientKind kind,
                        HRGN region) {
  if (bitmap.Width() < 1 || bitmap.Height() < 1) return;
  if (colorFrom == colorTo) {
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(colorFrom);
    if (region != nullptr) ::FillRgn(canvas.Handle(), region, canvas.Brush().Handle());
    else canvas.FillRect(rect);
    return;
  }
  const COLORREF from = ColorToRGB(colorFrom);
  const COLORREF to = ColorToRGB(colorTo);
  const int span = GradientSpan(kind, RectWidth(rect), RectHeight(rect));
  const double stepRed = GradientStep(RedOf(from), RedOf(to), span);
  const double stepGreen = GradientStep(GreenOf(from), GreenOf(to), span);
  const double stepBlue = GradientStep(BlueOf(from), BlueOf(to), span);
  const int bytesPerPixel = bitmap.BytesPerPixel();
  // The distances still count from `rect`; only the pixels that exist are written.
  const int left = std::max<int>(rect.left, 0);
  const int right = std::min<int>(rect.right, bitmap.Width());
  const int top = std::max<int>(rect.top, 0);
  const int bottom = std::min<int>(rect.bottom, bitmap.Height());
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = left; x < right; ++x) {
      if (region != nullptr && !::PtInRegion(region, x, y)) continue;
      const double distance = GradientDistance(kind, rect, x, y);
      std::uint8_t* pixel = row + x * bytesPerPixel;
      pixel[0] = ClampToByte(Nearest(stepBlue * distance + BlueOf(from)));
      pixel[1] = ClampToByte(Nearest(stepGreen * distance + GreenOf(from)));
      pixel[2] = ClampToByte(Nearest(stepRed * distance + RedOf(from)));
    }
  }
}

void DrawShadowText(TCanvas& canvas, const std::wstring& text, const TFont& font, bool enabled, const TRect& rect,
                    UINT format, bool shadow, TColor shadowColor) {
  // Our canvas selects its brush again after a font change, which would make the background opaque.
  const int backgroundMode = ::GetBkMode(canvas.Handle());
  canvas.Font().Assign(font);
  std::wstring buffer = text;
  const auto draw = [&](const TRect& where) {
    HDC dc = canvas.Handle();
    ::SetBkMode(dc, backgroundMode);
    TRect area = where;
    ::DrawTextExW(dc, buffer.data(), static_cast<int>(buffer.size()), &area, format, nullptr);
  };
  TRect shifted = rect;
  ::OffsetRect(&shifted, 1, 1);
  if (enabled) {
    if (shadow) {
      const TColor textColor = canvas.Font().Color();
      canvas.Font().SetColor(shadowColor);
      draw(shifted);
      canvas.Font().SetColor(textColor);
    }
    draw(rect);
  } else {
    canvas.Font().SetColor(clBtnHighlight);
    draw(shifted);
    canvas.Font().SetColor(clBtnShadow);
    draw(rect);
  }
}

void CopyAndBlend(TBitmap& target, TBitmap& base, TBitmap& overlay, const TRect& rect, int percent) {
  ::BitBlt(target.Canvas().Handle(), rect.left, rect.top, RectWidth(rect), RectHeight(rect), base.Canvas().Handle(),
           0, 0, SRCCOPY);
  if (percent > 0) BlendBitmap(target, overlay, rect, std::min(percent, 100));
}

void BlendBitmap(TBitmap& target, TBitmap& overlay, const TRect& rect, int percent) {
  const double keep = (100 - percent) / 100.0;
  const double take = 1 - keep;
  const int targetBytes = target.BytesPerPixel();
  const int overlayBytes = overlay.BytesPerPixel();
  // Only pixels that exist in both images are blended.
  const int left = std::max<int>(rect.left, 0);
  const int top = std::max<int>(rect.top, 0);
  const int right = std::min<int>({rect.right, target.Width(), rect.left + overlay.Width()});
  const int bottom = std::min<int>({rect.bottom, target.Height(), rect.top + overlay.Height()});
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = target.ScanLine(y);
    const std::uint8_t* over = overlay.ScanLine(y - rect.top);
    for (int x = left; x < right; ++x) {
      std::uint8_t* pixel = row + x * targetBytes;
      const std::uint8_t* source = over + (x - rect.left) * overlayBytes;
      for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = ClampToByte(Nearest(keep * pixel[channel] + take * source[channel]));
    }
  }
}

UINT GetTextFormat(TAlignment alignment, bool wordWrap) {
  UINT format = DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  switch (alignment) {
    case taLeftJustify: format |= DT_LEFT; break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
  }
  format |= wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  return format;
}

void TintBitmap(TBitmap& bitmap, TColor tintColor) {
  const COLORREF tint = ColorToRGB(tintColor);
  TCanvas& canvas = bitmap.Canvas();
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const COLORREF color = ColorToRGB(canvas.Pixel(x, y));
      const int grey = (RedOf(color) + GreenOf(color) + BlueOf(color)) / 3;
      canvas.SetPixel(x, y, MakeRGB(std::min(grey + RedOf(tint), 255), std::min(grey + GreenOf(tint), 255),
                                    std::min(grey + BlueOf(tint), 255)));
    }
  }
}

void ShrinkBitmap(TBitmap& source, TBitmap& dest, int factor) {
  if (factor < 1) return;
  const int sourceBytes = source.BytesPerPixel();
  const int destBytes = dest.BytesPerPixel();
  const int block = factor * factor;
  // Only whole blocks of the source are read: a source smaller than factor times the destination
  // leaves the rest of the destination as it was.
  const int width = std::min(dest.Width(), source.Width() / factor);
  const int height = std::min(dest.Height(), source.Height() / factor);
  std::vector<int> sums(static_cast<size_t>(std::max(width, 0)) * 3);
  for (int r = 0; r < height; ++r) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int j = 0; j < factor; ++j) {
      const std::uint8_t* row = source.ScanLine(r * factor + j);
      for (int i = 0; i < width; ++i)
        for (int k = 0; k < factor; ++k) {
          const std::uint8_t* pixel = row + (i * factor + k) * sourceBytes;
          for (int channel = 0; channel < 3; ++channel) sums[static_cast<size_t>(i) * 3 + channel] += pixel[channel];
        }
    }
    std::uint8_t* out = dest.ScanLine(r);
    for (int i = 0; i < width; ++i)
      for (int channel = 0; channel < 3; ++channel)
        out[i * destBytes + channel] = static_cast<std::uint8_t>(sums[static_cast<size_t>(i) * 3 + channel] / block);
  }
}

UINT FadeInterval(TFadeSpeed speed) {
  switch (speed) {
    case fsSlow: return 40;
    case fsMedium: return 20;
    case fsFast: return 12;
    case fsVeryFast: return 6;
  }
  return 20;
}

// TKorRBCustomControl

namespace {
constexpr UINT_PTR kFadeTimer = 1;
}

TKorRBCustomControl::TKorRBCustomControl(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = (ControlStyle | csOpaque | csReplicatable) & ~csDoubleClicks;
  DoubleBuffered = true;
  TabStop = true;
  textShadow_ = true;
  showCaption_ = true;
}

TKorRBCustomControl::~TKorRBCustomControl() {
  if (styleManager_ != nullptr) {
    styleManager_->RemoveFreeNotification(this);
    styleManager_->UnregisterControl(this);
  }
}

void TKorRBCustomControl::SetTextShadow(bool textShadow) {
  if (textShadow == textShadow_) return;
  textShadow_ = textShadow;
  Invalidate();
}

void TKorRBCustomControl::SetShowCaption(bool showCaption) {
  if (showCaption == showCaption_) return;
  showCaption_ = showCaption;
  Invalidate();
}

// A control leaves its old manager's list when it moves to another, and hears of a manager's end
// whatever the manager's owner.
void TKorRBCustomControl::SetStyleManager(TKorRBStyleManager* manager) {
  if (manager == styleManager_) return;
  if (styleManager_ != nullptr) {
    styleManager_->UnregisterControl(this);
    styleManager_->RemoveFreeNotification(this);
  }
  if (manager != nullptr) {
    manager->RegisterControl(this);
    manager->FreeNotification(this);
  }
  styleManager_ = manager;
}

void TKorRBCustomControl::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && dynamic_cast<TKorRBStyleManager*>(component) != nullptr) SetStyleManager(nullptr);
  TCustomControl::Notification(component, operation);
}

void TKorRBCustomControl::StartFadeTimer() {
  HWND window = Handle();
  ::KillTimer(window, kFadeTimer);
  fadeTimerInterval_ = FadeInterval(fadeSpeed_);
  ::SetTimer(window, kFadeTimer, fadeTimerInterval_, nullptr);
}

void TKorRBCustomControl::StopFadeTimer() {
  if (HandleAllocated()) ::KillTimer(Handle(), kFadeTimer);
}

void TKorRBCustomControl::FadeInStep() {
  if ((stateFlags_ & (kMouseOver | kLeftPressed)) == (kMouseOver | kLeftPressed)) {
    if (clickLevel_ >= 100) {
      clickLevel_ = 100;
      Repaint();
      StopFadeTimer();
      return;
    }
    clickLevel_ += 25;
    Repaint();
    return;
  }
  if (clickLevel_ > 0) clickLevel_ -= 25;
  if (hoverLevel_ < 100) hoverLevel_ += 10;
  else hoverLevel_ = 100;
  Repaint();
  if (clickLevel_ <= 0 && hoverLevel_ >= 100) StopFadeTimer();
}

void TKorRBCustomControl::FadeOutStep() {
  if (clickLevel_ > 0) clickLevel_ -= 25;
  if (hoverLevel_ > 0 || clickLevel_ > 0) {
    hoverLevel_ -= 10;
  } else {
    hoverLevel_ = 0;
    clickLevel_ = 0;
    StopFadeTimer();
  }
  Repaint();
}

void TKorRBCustomControl::DoMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKorRBCustomControl::DoMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

void TKorRBCustomControl::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER && fadeStep_ != nullptr) {
    try {
      (this->*fadeStep_)();
    } catch (...) {
      // A failed tick is dropped: the timer runs on and the next tick tries again.
    }
  }
  TCustomControl::WndProc(message);
}

void TKorRBCustomControl::CMMouseEnter(TMessage& message) {
  DoMouseEnter();
  TCustomControl::CMMouseEnter(message);
}

void TKorRBCustomControl::CMMouseLeave(TMessage& message) {
  DoMouseLeave();
  TCustomControl::CMMouseLeave(message);
}

void TKorRBCustomControl::CMEnabledChanged(TMessage& message) {
  Invalidate();
  TCustomControl::CMEnabledChanged(message);
}

void TKorRBCustomControl::CMTextChanged(TMessage& message) {
  Invalidate();
  TCustomControl::CMTextChanged(message);
}

void TKorRBCustomControl::CMFocusChanged(TMessage& message) {
  Invalidate();
  TCustomControl::CMFocusChanged(message);
}

// Colour sets

TKorRBCustomColors::TKorRBCustomColors(TKorRBCustomControl* owner)
    : defaultFrom_(clWhite), defaultTo_(0x00D1BEAF), overFrom_(clWhite), overTo_(0x00BE9476), owner_(owner) {}

void TKorRBCustomColors::SetImageColor(TColor& field, TColor color) {
  if (color == field) return;
  field = color;
  Changed();
}

void TKorRBCustomColors::SetDefaultFrom(TColor color) { SetImageColor(defaultFrom_, color); }
void TKorRBCustomColors::SetDefaultTo(TColor color) { SetImageColor(defaultTo_, color); }
void TKorRBCustomColors::SetOverFrom(TColor color) { SetImageColor(overFrom_, color); }
void TKorRBCustomColors::SetOverTo(TColor color) { SetImageColor(overTo_, color); }

void TKorRBCustomColors::AssignTo(TPersistent& destination) const {
  auto* colors = dynamic_cast<TKorRBCustomColors*>(&destination);
  if (colors == nullptr) {
    TPersistent::AssignTo(destination);
    return;
  }
  colors->defaultFrom_ = defaultFrom_;
  colors->defaultTo_ = defaultTo_;
  colors->overFrom_ = overFrom_;
  colors->overTo_ = overTo_;
}

TKorRBControlColors::TKorRBControlColors(TKorRBCustomControl* owner)
    : TKorRBCustomColors(owner),
      clickedFrom_(0x00C6CFD6),
      clickedTo_(0x00EBF3F7),
      hotTrack_(clBlue),
      borderColor_(clGray),
      textShadow_(clWhite) {}

void TKorRBControlColors::SetClickedFrom(TColor color) { SetImageColor(clickedFrom_, color); }
void TKorRBControlColors::SetClickedTo(TColor color) { SetImageColor(clickedTo_, color); }
void TKorRBControlColors::SetBorderColor(TColor color) { SetImageColor(borderColor_, color); }

// The caption colours are only read while painting: a repaint shows them.
void TKorRBControlColors::SetPaintColor(TColor& field, TColor color) {
  if (color == field) return;
  field = color;
  if (Owner() != nullptr) Owner()->Invalidate();
}

void TKorRBControlColors::SetHotTrack(TColor color) { SetPaintColor(hotTrack_, color); }
void TKorRBControlColors::SetTextShadow(TColor color) { SetPaintColor(textShadow_, color); }

void TKorRBControlColors::AssignTo(TPersistent& destination) const {
  auto* colors = dynamic_cast<TKorRBControlColors*>(&destination);
  if (colors == nullptr) {
    TKorRBCustomColors::AssignTo(destination);
    return;
  }
  colors->defaultFrom_ = defaultFrom_;
  colors->defaultTo_ = defaultTo_;
  colors->overFrom_ = overFrom_;
  colors->overTo_ = overTo_;
  colors->clickedFrom_ = clickedFrom_;
  colors->clickedTo_ = clickedTo_;
  colors->hotTrack_ = hotTrack_;
  colors->borderColor_ = borderColor_;
  colors->textShadow_ = textShadow_;
}

void TKorRBControlColors::Changed() {
  if (Owner() != nullptr) Owner()->BuildImages();
}

TKorRBSplitterColors::TKorRBSplitterColors(TKorRBCustomControl* owner) : TKorRBCustomColors(owner) {
  defaultFrom_ = clBtnFace;
  defaultTo_ = clBtnFace;
}

// A splitter renders its grip images in BuildImages.
void TKorRBSplitterColors::Changed() {
  if (Owner() != nullptr) Owner()->BuildImages();
}

// Style manager

TKorRBStyleManager::TKorRBStyleManager(TComponent* owner)
    : TComponent(owner),
      colors_(std::make_unique<TKorRBControlColors>(nullptr)),
      splitterColors_(std::make_unique<TKorRBSplitterColors>(nullptr)) {}

TKorRBStyleManager::~TKorRBStyleManager() = default;

void TKorRBStyleManager::RegisterControl(TKorRBCustomControl* control) {
  if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
}

void TKorRBStyleManager::UnregisterControl(TKorRBCustomControl* control) {
  if (IsDestroying()) return;
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void TKorRBStyleManager::SetFont(const TFont& font) {
  if (&font != &font_) font_.Assign(font);
}

void TKorRBStyleManager::AssignTo(TPersistent& destination) const {
  auto* manager = dynamic_cast<TKorRBStyleManager*>(&destination);
  if (manager == nullptr) {
    TComponent::AssignTo(destination);
    return;
  }
  manager->colors_->Assign(*colors_);
  manager->splitterColors_->Assign(*splitterColors_);
  manager->SetHotTrack(hotTrack_);
  manager->SetGradientBorder(gradientBorder_);
  manager->SetCheckColor(checkColor_);
  manager->SetFont(font_);
  manager->SetFadeSpeed(fadeSpeed_);
  manager->SetPanelColor(panelColor_);
  manager->SetBorderColor(borderColor_);
  manager->SetTextShadow(textShadow_);
}
