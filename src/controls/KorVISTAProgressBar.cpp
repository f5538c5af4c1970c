// The glass progress bar: the glass and marquee images worked out pixel by pixel, and the control,
// whose frame and full bar are made once per size and look.

#include "KorVISTAProgressBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace vcl;

namespace {

// Round to nearest, a tie going to the even neighbour (the default floating-point rounding mode),
// kept within int so that extreme ranges draw clipped rather than wrapped.
int Nearest(long double value) {
  const long double rounded = std::nearbyintl(value);
  if (rounded >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (!(rounded > static_cast<long double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(rounded);
}

// Integer division rounded down, for colour differences that may be negative.
int FloorDiv(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

struct TChannels {
  int R, G, B;
};

TChannels ChannelsOf(TColor color) {
  const COLORREF rgb = ColorToRGB(color);
  return {RedOf(rgb), GreenOf(rgb), BlueOf(rgb)};
}

// Holds a canvas's lock for the length of a paint.
class TCanvasLock {
public:
  explicit TCanvasLock(TCanvas& canvas) : canvas_(canvas) { canvas_.Lock(); }
  ~TCanvasLock() { canvas_.Unlock(); }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
  TCanvas& canvas_;
};

constexpr TColor kFrameColor = 0xA0A0A0;
constexpr int kEdgeRamp = 25;  // columns over which a glass bar's ends brighten to its middle

}  // namespace

TColor BlendColor(TColor colorA, TColor colorB, int p) {
  const TChannels a = ChannelsOf(colorA);
  const TChannels b = ChannelsOf(colorB);
  const int t = Nearest(p * 2.56L);
  const auto mix = [t](int from, int to) { return to + FloorDiv((from - to) * t, 256); };
  return MakeRGB(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

void DrawGlassBar(TCanvas& canvas, const TRect& rect, TColor color, bool trackMode) {
  const int w = RectWidth(rect) - 1;
  const int h = RectHeight(rect) - 1;
  if (w <= 0 || h <= 1) return;
  TBitmap image;
  RenderGlassBar(image, w, h, color, trackMode);
  canvas.Draw(rect.left, rect.top, image);
}

void RenderGlassBar(TBitmap& image, int w, int h, TColor color, bool trackMode) {
  image.SetPixelFormat(pf24bit);
  image.SetSize(w, h);
  if (w <= 0 || h <= 1) return;

  TChannels a, b, lower, lowerEnd, ends, middle;
  if (trackMode) {
    a = {253, 253, 253};
    b = {218, 218, 218};
    lower = {160, 160, 160};
    lowerEnd = {213, 213, 213};
    ends = {200, 200, 200};
    middle = {253, 253, 253};
  } else {
    const TColor c = ColorToRGB(color);
    a = ChannelsOf(BlendColor(c, clWhite, 5));
    b = ChannelsOf(BlendColor(c, clWhite, 50));
    lower = ChannelsOf(BlendColor(c, clBlack, 60));
    lowerEnd = ChannelsOf(BlendColor(c, clBlack, 80));
    ends = ChannelsOf(BlendColor(c, clBlack, 50));
    middle = ChannelsOf(BlendColor(c, clWhite, 50));
  }

  // The upper part runs from A to B over its own rows; the lower part counts its rows from the
  // top of the bar, so it starts partway between its two colours.
  const int split = h * 2 / 5;
  std::vector<TChannels> rows(h);
  for (int y = 0; y < h; ++y) {
    if (y < split) {
      rows[y] = {a.R + (b.R - a.R) * y / split, a.G + (b.G - a.G) * y / split, a.B + (b.B - a.B) * y / split};
    } else {
      rows[y] = {lower.R + (lowerEnd.R - lower.R) * y / h, lower.G + (lowerEnd.G - lower.G) * y / h,
                 lower.B + (lowerEnd.B - lower.B) * y / h};
    }
  }

  const int half = (w + 1) / 2;
  for (int x = 0; x < half; ++x) {
    const TChannels edge =
        x < kEdgeRamp ? TChannels{ends.R + (middle.R - ends.R) * x / kEdgeRamp,
                                  ends.G + (middle.G - ends.G) * x / kEdgeRamp,
                                  ends.B + (middle.B - ends.B) * x / kEdgeRamp}
                      : middle;
    const int mirror = w - 1 - x;
    for (int y = 0; y < h; ++y) {
      const TChannels& r = rows[y];
      const auto shade = [&](int row, int towards) {
        if (x == 0) return row + FloorDiv(towards - row, 8);
        if (y < split || y == h - 1) return row + FloorDiv(towards - row, 4);
        return row + (towards - row) / 2;
      };
      std::uint8_t* line = image.ScanLine(y);
      const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(shade(r.B, edge.B)),
                                     static_cast<std::uint8_t>(shade(r.G, edge.G)),
                                     static_cast<std::uint8_t>(shade(r.R, edge.R))};
      std::copy(pixel, pixel + 3, line + 3 * x);
      if (mirror > x) std::copy(pixel, pixel + 3, line + 3 * mirror);
    }
  }
}

std::vector<int> MarqueeWeights(int imageWidth, std::uint8_t marqueeSize, std::uint8_t marqueeFade) {
  const int length = static_cast<int>(imageWidth / 100.0L * marqueeSize);
  const int fade = static_cast<int>(length / 100.0L * marqueeFade);
  std::vector<int> weights(std::max(length, 0), 0);
  // With a fade above half the block, the middle entries are never reached and stay 0.
  for (int i = 0; i <= length - 1 - fade; ++i) {
    if (i < fade) {
      const int weight = ((static_cast<int>(159.0L / fade * (fade - i)) + 96) * 255) / 256;
      weights[i] = weight;
      weights[length - 1 - i] = weight;
    } else {
      weights[i] = 95;
    }
  }
  return weights;
}

void DrawMarqueeBlock(TBitmap& image, const TRect& rect, TColor color, std::uint8_t marqueeSize,
                      std::uint8_t marqueeFade) {
  if (RectWidth(rect) - 1 <= 0 || RectHeight(rect) - 1 <= 1) return;
  const std::vector<int> weights = MarqueeWeights(image.Width(), marqueeSize, marqueeFade);
  const TChannels c = ChannelsOf(color);
  const int bytesPerPixel = image.BytesPerPixel();
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* line = image.ScanLine(y);
    for (int j = 0; j < static_cast<int>(weights.size()); ++j) {
      const int x = rect.left + j;
      if (x < 0 || x >= image.Width()) continue;
      std::uint8_t* pixel = line + bytesPerPixel * x;
      const int weight = weights[j];
      pixel[0] = static_cast<std::uint8_t>(c.B + FloorDiv(weight * (pixel[0] - c.B), 256));
      pixel[1] = static_cast<std::uint8_t>(c.G + FloorDiv(weight * (pixel[1] - c.G), 256));
      pixel[2] = static_cast<std::uint8_t>(c.R + FloorDiv(weight * (pixel[2] - c.R), 256));
    }
  }
}

// TKorVISTAProgressBar

TKorVISTAProgressBar::TKorVISTAProgressBar(TComponent* owner)
    : TCustomControl(owner), marqueeTimer_(new TTimer(this)) {
  marqueeTimer_->SetEnabled(false);
  marqueeTimer_->SetInterval(marqueeSpeed_);
  marqueeTimer_->SetOnTimer([this](TObject* sender) { MarqueeTimerTick(sender); });
  ControlStyle |= csOpaque;
  DoubleBuffered = true;
  UpdateBoundsFields(Left(), Top(), 150, 17);
  SetColor(clLime);
}

// The timer is owned, so the component layer frees it with the control.
TKorVISTAProgressBar::~TKorVISTAProgressBar() = default;

void TKorVISTAProgressBar::MarqueeTimerTick(TObject*) {
  if (marqueeStep_ >= marqueeSize_ + 100) marqueeStep_ = 0;
  Invalidate();
  ++marqueeStep_;
}

void TKorVISTAProgressBar::Paint() {
  if (!Visible()) return;
  TCanvas& canvas = Canvas();
  TCanvasLock lock(canvas);
  DrawProgress(canvas, 0, 0);
  // The corners take the colour behind the control, which rounds them.
  if (Parent() != nullptr) {
    const TColor background = Parent()->Color();
    const int w = Width();
    const int h = Height();
    canvas.SetPixel(0, 0, background);
    canvas.SetPixel(w - 1, 0, background);
    canvas.SetPixel(w - 1, h - 1, background);
    canvas.SetPixel(0, h - 1, background);
  }
}

// The frame with the track, and the full bar, show the same for every position: made once per
// size and look.
void TKorVISTAProgressBar::UpdateImages(int w, int h) {
  const TImagesKey key{w, h, altMode_, ColorToRGB(Color())};
  if (key == imagesKey_) return;
  imagesKey_ = TImagesKey{};  // matches nothing until the images are whole
  frame_.SetSize(0, 0);  // a new image, white as the first one was
  frame_.SetPixelFormat(pf24bit);
  frame_.SetSize(w, h);
  TCanvas& canvas = frame_.Canvas();
  canvas.Pen().SetColor(kFrameColor);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  canvas.Rectangle(0, 0, w, h);
  canvas.Pen().SetColor(clSilver);
  canvas.MoveTo(1, 0);
  canvas.LineTo(w - 1, 0);
  const TColor corner = BlendColor(clWhite, clSilver, 50);
  canvas.SetPixel(0, 0, corner);
  canvas.SetPixel(w - 1, 0, corner);
  canvas.SetPixel(w - 1, h - 1, corner);
  canvas.SetPixel(0, h - 1, corner);
  if (!altMode_) DrawGlassBar(canvas, Rect(1, 1, w, h), Color(), true);
  RenderGlassBar(glass_, w - 2, h - 2, key.Color, false);
  if (!glass_.Empty()) glass_.Canvas().Handle();  // its context's objects are made once, here
  imagesKey_ = key;
}

// A glass bar's columns depend only on their distance to the nearer end, and all columns from
// kEdgeRamp on look the same. So any bar from 2 * kEdgeRamp + 1 columns up to the full width is
// the full bar's left part followed by its last kEdgeRamp columns.
void TKorVISTAProgressBar::DrawBar(TCanvas& canvas, const TRect& bar) {
  const int barWidth = RectWidth(bar) - 1;
  const int fullWidth = Width() - 2;
  const int height = Height() - 2;
  if (barWidth <= 2 * kEdgeRamp || barWidth > fullWidth || height <= 1 || glass_.Width() != fullWidth) {
    DrawGlassBar(canvas, bar, Color(), false);
    return;
  }
  HDC target = canvas.Handle();
  HDC source = glass_.Canvas().Handle();
  ::GdiFlush();
  ::BitBlt(target, bar.left, bar.top, barWidth - kEdgeRamp, height, source, 0, 0, SRCCOPY);
  ::BitBlt(target, bar.left + barWidth - kEdgeRamp, bar.top, kEdgeRamp, height, source, fullWidth - kEdgeRamp, 0,
           SRCCOPY);
}

void TKorVISTAProgressBar::DrawProgress(TCanvas& target, int x, int y) {
  const int w = Width();
  const int h = Height();
  if (w <= 0 || h <= 0) return;
  UpdateImages(w, h);
  image_.SetPixelFormat(pf24bit);
  image_.SetSize(w, h);
  TCanvas& canvas = image_.Canvas();
  canvas.Draw(0, 0, frame_);

  TRect bar = Rect(1, 1, w, h);
  long double fraction = 0;
  if (progressStyle_ == psMarquee) {
    fraction = marqueeStep_ / 100.0L;
    bar.right = Nearest(w * fraction);
    bar.left = bar.right - Nearest(w * static_cast<long double>(marqueeSize_) / 100);
  } else {
    if (max_ != min_) fraction = (static_cast<long double>(position_) - min_) / (static_cast<long double>(max_) - min_);
    // A bar far beyond full (Max lowered under Position) is cut where its right end no longer
    // shows: the visible pixels stay the same, and the glass image stays a few controls wide.
    bar.right = Nearest(std::min(w * fraction, static_cast<long double>(2 * w + 64)));
  }
  if (bar.right > 0) {
    if (progressStyle_ == psMarquee) DrawMarqueeBlock(image_, bar, Color(), marqueeSize_, marqueeFade_);
    else DrawBar(canvas, bar);
  }

  if (showPosText_) {
    std::wstring text = percentage_ ? std::to_wstring(Nearest(fraction * 100)) + L"%" : std::to_wstring(position_);
    canvas.Font().Assign(Font());
    text = posTextPrefix_ + text + posTextSuffix_;
    canvas.Brush().SetStyle(bsClear);
    const SIZE extent = canvas.TextExtent(text);
    canvas.TextOut((w - extent.cx) / 2, (h - extent.cy) / 2, text);
    canvas.Brush().SetStyle(bsSolid);
  }
  target.Draw(x, y, image_);
}

// A new font moves and reshapes the position text.
void TKorVISTAProgressBar::CMFontChanged(TMessage& message) {
  TCustomControl::CMFontChanged(message);
  Invalidate();
}

void TKorVISTAProgressBar::SetProgressStyle(TProgressStyle style) {
  if (style == progressStyle_) return;
  progressStyle_ = style;
  marqueeTimer_->SetEnabled(style == psMarquee);
  Invalidate();
}

void TKorVISTAProgressBar::SetMarqueeSize(std::uint8_t size) {
  if (size == marqueeSize_) return;
  marqueeSize_ = size;
  Invalidate();
}

void TKorVISTAProgressBar::SetMarqueeFade(std::uint8_t fade) {
  if (fade == marqueeFade_) return;
  marqueeFade_ = fade;
  Invalidate();
}

void TKorVISTAProgressBar::SetMarqueeSpeed(std::uint8_t speed) {
  if (speed == marqueeSpeed_) return;
  marqueeSpeed_ = speed;
  marqueeTimer_->SetInterval(speed);
  Invalidate();
}

void TKorVISTAProgressBar::SetMax(int max) {
  if (max == max_) return;
  max_ = max;
  Invalidate();
}

void TKorVISTAProgressBar::SetMin(int min) {
  if (min == min_) return;
  min_ = min;
  Invalidate();
}

// Repaints even when unchanged.
void TKorVISTAProgressBar::SetAltMode(bool altMode) {
  altMode_ = altMode;
  Invalidate();
}

void TKorVISTAProgressBar::SetPercentage(bool percentage) {
  if (percentage == percentage_) return;
  percentage_ = percentage;
  Invalidate();
}

void TKorVISTAProgressBar::SetPosition(int position) {
  if (position == position_) return;
  if (position > max_) position_ = max_;
  else if (position < min_) position_ = min_;
  else position_ = position;
  Invalidate();
}

void TKorVISTAProgressBar::SetPosTextPrefix(const std::wstring& prefix) {
  if (prefix == posTextPrefix_) return;
  posTextPrefix_ = prefix;
  Invalidate();
}

void TKorVISTAProgressBar::SetPosTextSuffix(const std::wstring& suffix) {
  if (suffix == posTextSuffix_) return;
  posTextSuffix_ = suffix;
  Invalidate();
}

void TKorVISTAProgressBar::SetShowPosText(bool show) {
  if (show == showPosText_) return;
  showPosText_ = show;
  Invalidate();
}
