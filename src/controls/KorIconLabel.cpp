// The icon label: the picture drawn at its corner, the caption beside it, embossed in white and
// grey when disabled, and its mouse notices.

#include "KorIconLabel.h"

using namespace vcl;

namespace {
constexpr UINT kVerticalFlags[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
// Pixels between the picture and the caption.
constexpr int kIconSpace = 5;
}  // namespace

TKorIconLabel::TKorIconLabel(TComponent* owner) : TCustomLabel(owner) {
  SetAutoSize(false);
  ControlStyle &= ~csOpaque;
}

TKorIconLabel::~TKorIconLabel() = default;

void TKorIconLabel::SetIcon(const TPicture& picture) {
  if (&picture == &icon_) return;
  icon_.Assign(picture);
  // An empty picture clears the icon but leaves the size: taking its 0 height would hide the label.
  if (picture.HasGraphic()) SetBounds(Left(), Top(), picture.Width() + Width() + kIconSpace, picture.Height());
  Invalidate();
}

void TKorIconLabel::SetVerticalAlignment(TVerticalAlignment alignment) {
  if (alignment == verticalAlignment_) return;
  verticalAlignment_ = alignment;
  Invalidate();
}

void TKorIconLabel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = Rect(0, 0, Width(), Height());
  if (icon_.HasGraphic()) {
    TGraphic& graphic = *icon_.Graphic();
    rect.left += graphic.Width() + kIconSpace;
    graphic.SetTransparent(true);
    canvas.Draw(0, 0, graphic);
  }
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().Assign(Font());
  // No DT_NOPREFIX: an ampersand underlines the next character.
  const UINT flags = DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | kVerticalFlags[verticalAlignment_];
  const std::wstring caption = Caption();
  const auto drawCaption = [&] {
    ::DrawTextW(canvas.Handle(), caption.c_str(), static_cast<int>(caption.size()), &rect, flags);
  };
  if (!Enabled()) {
    ::OffsetRect(&rect, 1, 1);
    canvas.Font().SetColor(clWhite);
    drawCaption();
    ::OffsetRect(&rect, -1, -1);
    canvas.Font().SetColor(clGray);
  }
  drawCaption();
}

void TKorIconLabel::CMMouseEnter(TMessage& message) {
  if (OnMouseEnter) OnMouseEnter(this);
  TCustomLabel::CMMouseEnter(message);
}

void TKorIconLabel::CMMouseLeave(TMessage& message) {
  if (OnMouseLeave) OnMouseLeave(this);
  TCustomLabel::CMMouseLeave(message);
}
