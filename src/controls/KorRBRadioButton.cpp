// The RB radio button: its three circle images with an anti-aliased ring, the tinted dot and the
// caption kept as images between paints, and its fades.

#include "KorRBRadioButton.h"

#include "vcl/OwnedHandle.h"

using namespace vcl;

namespace {

using TRegionHandle = TGdiObject<HRGN>;

struct TRadioMetrics {
  int Diameter;
  int DotOffset;
};
constexpr TRadioMetrics kRadioMetrics[] = {{11, 2}, {13, 3}, {15, 4}};

// The outline is drawn this many times larger and shrunk back, which smooths it.
constexpr int kOutlineScale = 4;
// The dot's tint on a disabled button.
constexpr TColor kDisabledDotColor = 0x00808080;

}  // namespace

TKorRBRadioButton::TKorRBRadioButton(TComponent* owner) : TKorRBCustomControl(owner) {
  SetBounds(Left(), Top(), 130, 17);
  ControlStyle &= ~csOpaque;
  colors_ = std::make_unique<TKorRBControlColors>(this);
  defaultImage_ = std::make_unique<TBitmap>(diameter_, diameter_, pf24bit);
  overImage_ = std::make_unique<TBitmap>(diameter_, diameter_, pf24bit);
  clickedImage_ = std::make_unique<TBitmap>(diameter_, diameter_, pf24bit);
  fadeSpeed_ = fsMedium;
  BuildImages();
}

TKorRBRadioButton::~TKorRBRadioButton() = default;

void TKorRBRadioButton::SetBorderLines(TBorderLines lines) {
  if (lines == borderLines_) return;
  borderLines_ = lines;
  Invalidate();
}

void TKorRBRadioButton::SetBorderLinesColor(TColor color) {
  if (color == borderLinesColor_) return;
  borderLinesColor_ = color;
  Invalidate();
}

void TKorRBRadioButton::SetHotTrack(bool hotTrack) {
  if (hotTrack == hotTrack_) return;
  hotTrack_ = hotTrack;
  Invalidate();
}

void TKorRBRadioButton::SetSpacing(int spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  Invalidate();
}

void TKorRBRadioButton::SetCheckColor(TColor color) {
  if (color == checkColor_) return;
  checkColor_ = color;
  Invalidate();
}

void TKorRBRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (checked) UncheckSiblings();
  if (OnStateChange) OnStateChange(this);
  Invalidate();
}

// The count is read again on every pass: a state-change handler may add or remove controls.
void TKorRBRadioButton::UncheckSiblings() {
  TWinControl* parent = Parent();
  if (parent == nullptr) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TKorRBRadioButton*>(parent->Controls(i));
    if (sibling != nullptr && sibling != this) sibling->SetChecked(false);
  }
}

void TKorRBRadioButton::SetRadioType(TRadioSize radioType) {
  if (radioType == radioType_) return;
  radioType_ = radioType;
  diameter_ = kRadioMetrics[radioType].Diameter;
  dotOffset_ = kRadioMetrics[radioType].DotOffset;
  BuildImages();
}

void TKorRBRadioButton::BuildImages() {
  TImageInputs inputs;
  inputs.Diameter = diameter_;
  inputs.Background = Color();
  inputs.Border = colors_->BorderColor();
  inputs.From[0] = colors_->DefaultFrom();
  inputs.To[0] = colors_->DefaultTo();
  inputs.From[1] = colors_->OverFrom();
  inputs.To[1] = colors_->OverTo();
  inputs.From[2] = colors_->ClickedFrom();
  inputs.To[2] = colors_->ClickedTo();
  pendingImages_ = inputs;
  Invalidate();
}

void TKorRBRadioButton::RenderImages() {
  const TImageInputs inputs = *pendingImages_;
  pendingImages_.reset();
  TBitmap* images[] = {defaultImage_.get(), overImage_.get(), clickedImage_.get()};
  for (TBitmap* image : images) image->SetSize(inputs.Diameter, inputs.Diameter);
  const TRect circle = Rect(0, 0, inputs.Diameter, inputs.Diameter);
  const TRegionHandle region(::CreateEllipticRgnIndirect(&circle));
  if (!region) throw Exception(L"Ressources syst\u00e8me insuffisantes");
  for (int i = 0; i < 3; ++i) {
    TCanvas& canvas = images[i]->Canvas();
    canvas.Brush().SetColor(inputs.Background);
    canvas.FillRect(circle);
    DrawBitmapGradient(*images[i], circle, inputs.From[i], inputs.To[i], gkFromTopLeft, region.Get());
    DrawOutline(*images[i], inputs.Border);
  }
}

// Draws the ring at four times the size and shrinks the image back, which anti-aliases it.
void TKorRBRadioButton::DrawOutline(TBitmap& image, TColor border) {
  const int width = image.Width() * kOutlineScale;
  const int height = image.Height() * kOutlineScale;
  TBitmap large(width, height, pf24bit);
  TCanvas& canvas = large.Canvas();
  canvas.StretchDraw(Rect(0, 0, width, height), image);
  canvas.Brush().SetStyle(bsClear);
  canvas.Pen().SetColor(border);
  canvas.Pen().SetWidth(4);
  canvas.Ellipse(3, 3, width - 3, height - 3);
  ShrinkBitmap(large, image, kOutlineScale);
}

// The check dot, tinted, made once per tint: loading and tinting it costs more than a whole fade
// frame.
TKorKeyedImage& TKorRBRadioButton::DotFor(TColor tint) {
  const COLORREF rgb = ColorToRGB(tint);
  if (dotReady_ && rgb == dotTint_) return dot_;
  dotReady_ = false;
  TBitmap dot;
  dot.LoadFromResourceName(::GetModuleHandleW(nullptr), L"CIRC3D");
  dot.SetPixelFormat(pf24bit);
  TintBitmap(dot, tint);
  // Its bottom-left pixel, white, is the see-through colour.
  dot_.Assign(dot, dot.TransparentColor());
  dotTint_ = rgb;
  dotReady_ = true;
  return dot_;
}

// The caption as the button's paint draws it over what lies under it.
void TKorRBRadioButton::DrawCaption(TCanvas& canvas, const TRect& textRect) {
  canvas.Brush().SetStyle(bsClear);  // the caption's background stays transparent
  canvas.Font().Assign(Font());
  if (hotTrack_ && (stateFlags_ & kMouseOver)) canvas.Font().SetColor(colors_->HotTrack());
  if (ShowCaption())
    DrawShadowText(canvas, Caption(), canvas.Font(), Enabled(), textRect, GetTextFormat(taLeftJustify, false),
                   TextShadow(), colors_->TextShadow());
}

// The background with the caption, made again only when one of them changes.
void TKorRBRadioButton::UpdateCaptionImage(const TRect& textRect) {
  const TFont& font = Font();
  const bool hot = hotTrack_ && (stateFlags_ & kMouseOver);
  TCaptionKey key{Width(),
                  Height(),
                  textRect.left,
                  ColorToRGB(Color()),
                  ShowCaption() ? Caption() : std::wstring(),
                  ShowCaption(),
                  Enabled(),
                  TextShadow(),
                  font.Name(),
                  font.Height(),
                  font.Style(),
                  font.Charset(),
                  ColorToRGB(hot ? colors_->HotTrack() : font.Color()),
                  ColorToRGB(colors_->TextShadow()),
                  ColorToRGB(clBtnHighlight),
                  ColorToRGB(clBtnShadow)};
  if (captionReady_ && key == captionKey_) return;
  captionReady_ = false;
  captionImage_.SetSize(Width(), Height());
  TCanvas& canvas = captionImage_.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(Rect(0, 0, Width(), Height()));
  DrawCaption(canvas, textRect);
  captionKey_ = std::move(key);
  captionReady_ = true;
}

void TKorRBRadioButton::Paint() {
  if (pendingImages_) RenderImages();
  // The images are kept from one paint to the next; everything on the buffer is painted again.
  TBitmap& buffer = buffer_;
  buffer.SetSize(Width(), Height());
  TCanvas& canvas = buffer.Canvas();
  const TRect circle = Bounds(2, (Height() - diameter_) / 2, diameter_, diameter_);
  const TRect textRect = Rect(diameter_ + spacing_ + 2, 0, Width(), Height());
  TKorKeyedImage* dot = checked_ ? &DotFor(Enabled() ? checkColor_ : kDisabledDotColor) : nullptr;

  // The caption is clipped to its rectangle: when that lies clear of the circle and the dot, the
  // caption can go under them, from an image made once for as long as it stays the same.
  const bool captionApart = textRect.left >= circle.right &&
                            (dot == nullptr || circle.left + dotOffset_ + dot->Width() <= textRect.left);
  if (captionApart) {
    UpdateCaptionImage(textRect);
    canvas.Draw(0, 0, captionImage_);
  } else {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
  }

  CopyAndBlend(buffer, *defaultImage_, *overImage_, circle, hoverLevel_);
  if (clickLevel_ > 0) CopyAndBlend(buffer, *overImage_, *clickedImage_, circle, clickLevel_);
  if (dot != nullptr) dot->Draw(canvas, circle.left + dotOffset_, circle.top + dotOffset_);
  if (!captionApart) DrawCaption(canvas, textRect);

  shown_.Assign(buffer, Color());
  shown_.Draw(Canvas(), 0, 0);

  if (borderLines_ != 0) {
    TCanvas& target = Canvas();
    target.Pen().SetColor(borderLinesColor_);
    const TRect clip = target.ClipRect();
    if (borderLines_ & blTop) {
      target.MoveTo(0, 0);
      target.LineTo(clip.right, clip.top);
    }
    if (borderLines_ & blBottom) {
      target.MoveTo(0, clip.bottom - 1);
      target.LineTo(clip.right, clip.bottom - 1);
    }
    if (borderLines_ & blLeft) {
      target.MoveTo(0, 0);
      target.LineTo(clip.left, clip.bottom);
    }
    if (borderLines_ & blRight) {
      target.MoveTo(clip.right - 1, clip.top);
      target.LineTo(clip.right - 1, clip.bottom);
    }
  }
}

void TKorRBRadioButton::DoMouseEnter() {
  TKorRBCustomControl::DoMouseEnter();
  stateFlags_ |= kMouseOver;
  fadeStep_ = &TKorRBRadioButton::FadeInStep;
  StartFadeTimer();
}

void TKorRBRadioButton::DoMouseLeave() {
  TKorRBCustomControl::DoMouseLeave();
  stateFlags_ &= static_cast<std::uint8_t>(~(kMouseOver | kLeftPressed));
  fadeStep_ = &TKorRBRadioButton::FadeOutStep;
  StartFadeTimer();
}

void TKorRBRadioButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKorRBCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  if (!Focused() && CanFocus()) SetFocus();
  stateFlags_ |= kLeftPressed;
  fadeStep_ = &TKorRBRadioButton::FadeInStep;
  StartFadeTimer();
}

void TKorRBRadioButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TKorRBCustomControl::MouseUp(button, shift, x, y);
  if (button != mbLeft || !(stateFlags_ & kLeftPressed)) return;
  if (!checked_) SetChecked(true);
  stateFlags_ &= static_cast<std::uint8_t>(~kLeftPressed);
  fadeStep_ = &TKorRBRadioButton::FadeInStep;
  StartFadeTimer();
}

// Also reached while the window is created, so the images take the colour the button has then.
void TKorRBRadioButton::WMSize(TMessage& message) {
  TKorRBCustomControl::WMSize(message);
  BuildImages();
}
