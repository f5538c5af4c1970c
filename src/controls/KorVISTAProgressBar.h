#pragma once
// The glass progress bar: a filled glass bar over a grey glass track, or a marquee block that a
// timer sweeps across the bar; optionally the position or a percentage in the middle.

#include "vcl/ExtCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

enum TProgressStyle : std::uint8_t { psMarquee = 0, psProgressBar = 1 };

// Mixes two colours: P = 0 gives `colorB`, 50 the mid-point, towards `colorA` as P grows (P 0..99).
// System colours are resolved first.
vcl::TColor BlendColor(vcl::TColor colorA, vcl::TColor colorB, int p);

// Draws a glass image of (width - 1) x (height - 1) of `rect` at its top-left corner: the grey
// track when `trackMode`, else a bar in `color`. Draws nothing below 2 x 3 pixels.
void DrawGlassBar(vcl::TCanvas& canvas, const vcl::TRect& rect, vcl::TColor color, bool trackMode);
// Makes `image` the width x height glass image DrawGlassBar draws.
void RenderGlassBar(vcl::TBitmap& image, int width, int height, vcl::TColor color, bool trackMode);

// The tint weights (out of 256) of a marquee block's columns in an image `imageWidth` wide: high
// at both faded ends, 95 in the middle.
std::vector<int> MarqueeWeights(int imageWidth, std::uint8_t marqueeSize, std::uint8_t marqueeFade);

// Tints the columns from `rect`'s left edge on, over the whole height of `image`, towards `color`.
void DrawMarqueeBlock(vcl::TBitmap& image, const vcl::TRect& rect, vcl::TColor color, std::uint8_t marqueeSize,
                      std::uint8_t marqueeFade);

class TKorVISTAProgressBar : public vcl::TCustomControl {
public:
  VCL_CLASS_NAME(TKorVISTAProgressBar)
  explicit TKorVISTAProgressBar(vcl::TComponent* owner);
  ~TKorVISTAProgressBar() override;

  TProgressStyle ProgressStyle() const { return progressStyle_; }
  void SetProgressStyle(TProgressStyle style);
  // Block length, in percent of the control's width.
  std::uint8_t MarqueeSize() const { return marqueeSize_; }
  void SetMarqueeSize(std::uint8_t size);
  // Length of each faded end, in percent of the block length.
  std::uint8_t MarqueeFade() const { return marqueeFade_; }
  void SetMarqueeFade(std::uint8_t fade);
  // Milliseconds between marquee steps; 0 holds the block still.
  std::uint8_t MarqueeSpeed() const { return marqueeSpeed_; }
  void SetMarqueeSpeed(std::uint8_t speed);
  int Max() const { return max_; }
  void SetMax(int max);
  int Min() const { return min_; }
  void SetMin(int min);
  // No grey track: the interior stays white.
  bool AltMode() const { return altMode_; }
  void SetAltMode(bool altMode);
  bool Percentage() const { return percentage_; }
  void SetPercentage(bool percentage);
  int Position() const { return position_; }
  // Clamps to [Min, Max].
  void SetPosition(int position);
  const std::wstring& PosTextPrefix() const { return posTextPrefix_; }
  void SetPosTextPrefix(const std::wstring& prefix);
  const std::wstring& PosTextSuffix() const { return posTextSuffix_; }
  void SetPosTextSuffix(const std::wstring& suffix);
  bool ShowPosText() const { return showPosText_; }
  void SetShowPosText(bool show);

  vcl::TTimer& MarqueeTimer() const { return *marqueeTimer_; }
  int MarqueeStep() const { return marqueeStep_; }
  // Advances the marquee by one step; the timer calls it.
  void MarqueeTimerTick(vcl::TObject* sender);

  // Renders the whole control off-screen and copies it onto `target` at (x, y).
  void DrawProgress(vcl::TCanvas& target, int x, int y);

protected:
  void Paint() override;
  void CMFontChanged(vcl::TMessage& message) override;

private:
  struct TImagesKey {
    int Width = -1;
    int Height = -1;
    bool AltMode = false;
    COLORREF Color = 0;
    bool operator==(const TImagesKey&) const = default;
  };

  void UpdateImages(int w, int h);
  void DrawBar(vcl::TCanvas& canvas, const vcl::TRect& bar);

  // Images kept between paints, made again when what they show changes: the frame with the
  // track, a bar of the full width, and the image a paint composes the control in.
  vcl::TBitmap frame_;
  vcl::TBitmap glass_;
  TImagesKey imagesKey_;
  vcl::TBitmap image_;
  vcl::TTimer* marqueeTimer_;
  bool altMode_ = false;
  int max_ = 100;
  int min_ = 0;
  TProgressStyle progressStyle_ = psProgressBar;
  int marqueeStep_ = 0;
  std::uint8_t marqueeSize_ = 40;
  std::uint8_t marqueeFade_ = 30;
  std::uint8_t marqueeSpeed_ = 25;
  bool percentage_ = false;
  int position_ = 0;
  std::wstring posTextPrefix_;
  std::wstring posTextSuffix_;
  bool showPosText_ = false;
};
