#pragma once
// The white band across the top of a wizard page: a main caption and a sub-caption in two fonts,
// a 1-pixel border, a gradient strip or a background picture on the right, an optional glyph.

#include "vcl/Controls.h"

#include <cstdint>
#include <memory>
#include <string>

class TKorHeaderPanel;

enum THeaderStyle : std::uint8_t { hsNone = 0, hsImage = 1, hsGradient = 2 };

// The two captions and their fonts. Setters repaint the panel only when the value changes;
// changing the owned fonts directly does not repaint.
class THeaderCaptions : public vcl::TPersistent {
public:
  VCL_CLASS_NAME(THeaderCaptions)
  explicit THeaderCaptions(TKorHeaderPanel* panel);
  THeaderCaptions(const THeaderCaptions&) = delete;
  THeaderCaptions& operator=(const THeaderCaptions&) = delete;

  const std::wstring& MainCaption() const { return mainCaption_; }
  void SetMainCaption(const std::wstring& caption);
  const std::wstring& SubCaption() const { return subCaption_; }
  void SetSubCaption(const std::wstring& caption);
  vcl::TFont& MainFont() { return mainFont_; }
  const vcl::TFont& MainFont() const { return mainFont_; }
  // Copies the settings of `font`.
  void SetMainFont(const vcl::TFont& font);
  vcl::TFont& SubFont() { return subFont_; }
  const vcl::TFont& SubFont() const { return subFont_; }
  void SetSubFont(const vcl::TFont& font);
  // Extra indent of the sub-caption beyond the main caption's.
  int SubCaptionBorderSpace() const { return subCaptionBorderSpace_; }
  void SetSubCaptionBorderSpace(int space);

  // Copies every member of another THeaderCaptions, then repaints once.
  void Assign(const vcl::TPersistent& source) override;

private:
  void Changed();

  TKorHeaderPanel* panel_;
  std::wstring mainCaption_;
  std::wstring subCaption_;
  vcl::TFont mainFont_;
  vcl::TFont subFont_;
  int subCaptionBorderSpace_ = 20;
};

// What the right-hand side of the panel shows. Setters repaint the panel only when the value
// changes; changing the owned pictures directly does not repaint.
class THeaderImage : public vcl::TPersistent {
public:
  VCL_CLASS_NAME(THeaderImage)
  explicit THeaderImage(TKorHeaderPanel* panel);
  THeaderImage(const THeaderImage&) = delete;
  THeaderImage& operator=(const THeaderImage&) = delete;

  // Drawn in the bottom-right corner with hsImage.
  vcl::TPicture& BkgImage() { return bkgImage_; }
  void SetBkgImage(const vcl::TPicture& picture);
  // Drawn vertically centred near the right edge; a bitmap's bottom-left pixel is transparent.
  vcl::TPicture& Glyph() { return glyph_; }
  void SetGlyph(const vcl::TPicture& picture);
  // The gap between the glyph and the panel's right edge.
  int GlyphLeftSpace() const { return glyphLeftSpace_; }
  void SetGlyphLeftSpace(int space);
  vcl::TColor GradientColor() const { return gradientColor_; }
  void SetGradientColor(vcl::TColor color);
  // How far left of the panel's right edge the gradient strip starts.
  int GradientSize() const { return gradientSize_; }
  void SetGradientSize(int size);
  THeaderStyle HeaderStyle() const { return headerStyle_; }
  void SetHeaderStyle(THeaderStyle style);

  // Copies every member of another THeaderImage, then repaints once.
  void Assign(const vcl::TPersistent& source) override;

private:
  void Changed();

  TKorHeaderPanel* panel_;
  vcl::TPicture bkgImage_;
  vcl::TPicture glyph_;
  int glyphLeftSpace_ = 12;
  vcl::TColor gradientColor_ = 0xDEC5B8;
  int gradientSize_ = 120;
  THeaderStyle headerStyle_ = hsGradient;
};

class TKorHeaderPanel : public vcl::TCustomControl {
public:
  VCL_CLASS_NAME(TKorHeaderPanel)
  explicit TKorHeaderPanel(vcl::TComponent* owner);
  ~TKorHeaderPanel() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(vcl::TColor color);
  THeaderCaptions& HeaderCaptions() { return *headerCaptions_; }
  // Copies all of `captions` and repaints.
  void SetHeaderCaptions(const THeaderCaptions& captions);
  THeaderImage& HeaderImage() { return *headerImage_; }
  // Copies all of `image` and repaints.
  void SetHeaderImage(const THeaderImage& image);

protected:
  void Paint() override;
  void WMSize(vcl::TMessage& message) override;

private:
  // What the kept gradient shows.
  struct TGradientKey {
    int Width = 0;
    int Height = 0;
    COLORREF From = 0;
    COLORREF To = 0;
    bool operator==(const TGradientKey&) const = default;
  };
  void DrawGradientBand(vcl::TCanvas& canvas, const vcl::TRect& rect, vcl::TColor to);

  vcl::TColor borderColor_ = vcl::clGray;
  std::unique_ptr<THeaderCaptions> headerCaptions_;
  std::unique_ptr<THeaderImage> headerImage_;
  // The gradient band, kept between paints: it takes one brush per band to draw.
  vcl::TBitmap gradient_;
  TGradientKey gradientKey_;
  bool gradientReady_ = false;
};
