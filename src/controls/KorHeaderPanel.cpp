// The header panel and its caption and picture settings; its gradient strip is kept as an image,
// made again only when its size or colours change.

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
      DrawGradientBand(canvas, Rect(w - image.GradientSize(), 1, w - 1, h - 1), image.GradientColor());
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

  // The captions' own fonts are selected as they are, as the canvas would select them: assigning
  // each in turn to the canvas's font would make both fonts anew on every paint.
  const THeaderCaptions& captions = *headerCaptions_;
  HDC dc = canvas.Handle();
  const HGDIOBJ canvasFont = ::GetCurrentObject(dc, OBJ_FONT);
  const COLORREF canvasTextColor = ::GetTextColor(dc);
  const auto select = [dc](const TFont& font) {
    ::SelectObject(dc, font.Handle());
    ::SetTextColor(dc, ColorToRGB(font.Color()));
  };
  const auto textHeight = [dc](const std::wstring& text) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cy);
  };
  const auto textOut = [dc](int x, int y, const std::wstring& text) {
    ::ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  };
  select(captions.MainFont());
  const int mainHeight = textHeight(captions.MainCaption());
  if (captions.SubCaption().empty()) {
    textOut(kCaptionLeft, h / 2 - mainHeight / 2, captions.MainCaption());
  } else {
    textOut(kCaptionLeft, h / 3 - mainHeight / 2, captions.MainCaption());
    select(captions.SubFont());
    const int subHeight = textHeight(captions.SubCaption());
    textOut(captions.SubCaptionBorderSpace() + kCaptionLeft, h - h / 3 - subHeight / 2, captions.SubCaption());
  }
  ::SelectObject(dc, canvasFont);
  ::SetTextColor(dc, canvasTextColor);
}

// Draws the gradient as DrawGradient would, from an image made again only when its size or its
// colours change.
void TKorHeaderPanel::DrawGradientBand(TCanvas& canvas, const TRect& rect, TColor to) {
  const TGradientKey key{RectWidth(rect), RectHeight(rect), ColorToRGB(Color()), ColorToRGB(to)};
  if (key.Width <= 0 || key.Height <= 0) return;
  if (!gradientReady_ || !(key == gradientKey_)) {
    gradientReady_ = false;
    gradient_.SetSize(key.Width, key.Height);
    DrawGradient(gradient_.Canvas(), Rect(0, 0, key.Width, key.Height), kGradientBands, key.From, key.To,
                 gdHorizontal);
    gradientKey_ = key;
    gradientReady_ = true;
  }
  canvas.Draw(rect.left, rect.top, gradient_);
}
