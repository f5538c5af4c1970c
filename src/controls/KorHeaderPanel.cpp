#include "KorHeaderPanel.h"

#include "KorGraphics.h"

using namespace vcl;

namespace {

constexpr int kGradientBands = 256;
constexpr int kCaptionLeft = 10;

}  // namespace

// THeaderCaptions

THeaderCaptions::THeaderCaptions(TKorHeaderPanel* panel) : panel_(panel) {}

void THeaderCaptions::Changed() {
  if (panel_ != nullptr) panel_->Invalidate();
}

void THeaderCaptions::SetMainCaption(const std::wstring& caption) {
  if (caption == mainCaption_) return;
  mainCaption_ = caption;
  Changed();
}

void THeaderCaptions::SetSubCaption(const std::wstring& caption) {
  if (caption == subCaption_) return;
  subCaption_ = caption;
  Changed();
}

void THeaderCaptions::SetMainFont(const TFont& font) {
  if (&font == &mainFont_) return;
  mainFont_.Assign(font);
  Changed();
}

void THeaderCaptions::SetSubFont(const TFont& font) {
  if (&font == &subFont_) return;
  subFont_.Assign(font);
  Changed();
}

void THeaderCaptions::SetSubCaptionBorderSpace(int space) {
  if (space == subCaptionBorderSpace_) return;
  subCaptionBorderSpace_ = space;
  Changed();
}

void THeaderCaptions::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const THeaderCaptions*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  mainCaption_ = other->mainCaption_;
  subCaption_ = other->subCaption_;
  mainFont_.Assign(other->mainFont_);
  subFont_.Assign(other->subFont_);
  subCaptionBorderSpace_ = other->subCaptionBorderSpace_;
  Changed();
}

// THeaderImage

THeaderImage::THeaderImage(TKorHeaderPanel* panel) : panel_(panel) {}

void THeaderImage::Changed() {
  if (panel_ != nullptr) panel_->Invalidate();
}

void THeaderImage::SetBkgImage(const TPicture& picture) {
  if (&picture == &bkgImage_) return;
  bkgImage_.Assign(picture);
  Changed();
}

void THeaderImage::SetGlyph(const TPicture& picture) {
  if (&picture == &glyph_) return;
  glyph_.Assign(picture);
  Changed();
}

void THeaderImage::SetGlyphLeftSpace(int space) {
  if (space == glyphLeftSpace_) return;
  glyphLeftSpace_ = space;
  Changed();
}

void THeaderImage::SetGradientColor(TColor color) {
  if (color == gradientColor_) return;
  gradientColor_ = color;
  Changed();
}

void THeaderImage::SetGradientSize(int size) {
  if (size == gradientSize_) return;
  gradientSize_ = size;
  Changed();
}

void THeaderImage::SetHeaderStyle(THeaderStyle style) {
  if (style == headerStyle_) return;
  headerStyle_ = style;
  Changed();
}

void THeaderImage::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const THeaderImage*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  bkgImage_.Assign(other->bkgImage_);
  glyph_.Assign(other->glyph_);
  glyphLeftSpace_ = other->glyphLeftSpace_;
  gradientColor_ = other->gradientColor_;
  gradientSize_ = other->gradientSize_;
  headerStyle_ = other->headerStyle_;
  Changed();
}

// TKorHeaderPanel

TKorHeaderPanel::TKorHeaderPanel(TComponent* owner)
    : TCustomControl(owner),
      headerCaptions_(std::make_unique<THeaderCaptions>(this)),
      headerImage_(std::make_unique<THeaderImage>(this)) {
  ControlStyle |= csAcceptsControls;
  DoubleBuffered = true;
  SetColor(clWhite);
  UpdateBoundsFields(Left(), Top(), 185, 41);
}

TKorHeaderPanel::~TKorHeaderPanel() = default;

void TKorHeaderPanel::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  Invalidate();
}

void TKorHeaderPanel::SetHeaderCaptions(const THeaderCaptions& captions) {
  headerCaptions_->Assign(captions);
  Invalidate();
}

void TKorHeaderPanel::SetHeaderImage(const THeaderImage& image) {
  headerImage_->Assign(image);
  Invalidate();
}

// The band is drawn relative to the right edge, so every new size repaints all of it.
void TKorHeaderPanel::WMSize(TMessage& message) {
  TCustomControl::WMSize(message);
  Invalidate();
}

void TKorHeaderPanel::Paint() {
  TCanvas& canvas = Canvas();
  const int w = Width();
  const int h = Height();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(canvas.ClipRect());
  canvas.Brush().SetStyle(bsClear);

  THeaderImage& image = *headerImage_;
  switch (image.HeaderStyle()) {
    case hsImage:
      if (TPicture& background = image.BkgImage(); background.HasGraphic())
        canvas.Draw(w - background.Width() - 1, h - background.Height() - 1, *background.Graphic());
      break;
    case hsGradient:
      DrawGradient(canvas, Rect(w - image.GradientSize(), 1, w - 1, h - 1), kGradientBands, Color(),
                   image.GradientColor(), gdHorizontal);
      break;
    case hsNone: break;
  }

  if (TPicture& glyph = image.Glyph(); glyph.HasGraphic()) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(glyph.Graphic())) {
      bitmap->SetPixelFormat(pf24bit);
      bitmap->SetTransparentColor(clDefault);  // the bottom-left pixel's
      bitmap->SetTransparent(true);
    }
    canvas.Draw(w - glyph.Width() - image.GlyphLeftSpace(), h / 2 - glyph.Height() / 2, *glyph.Graphic());
  }

  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(borderColor_);
  canvas.Rectangle(0, 0, w, h);

  const THeaderCaptions& captions = *headerCaptions_;
  canvas.Font().Assign(captions.MainFont());
  const int mainHeight = canvas.TextHeight(captions.MainCaption());
  if (captions.SubCaption().empty()) {
    canvas.TextOut(kCaptionLeft, h / 2 - mainHeight / 2, captions.MainCaption());
    return;
  }
  canvas.TextOut(kCaptionLeft, h / 3 - mainHeight / 2, captions.MainCaption());
  canvas.Font().Assign(captions.SubFont());
  const int subHeight = canvas.TextHeight(captions.SubCaption());
  canvas.TextOut(captions.SubCaptionBorderSpace() + kCaptionLeft, h - h / 3 - subHeight / 2, captions.SubCaption());
}
