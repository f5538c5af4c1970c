#pragma once
// Panels, timers, images and bevels.

#include "Controls.h"

namespace vcl {

// A component that fires OnTimer every Interval milliseconds while Enabled (and while an OnTimer
// is set; an interval of 0 never fires).
class TTimer : public TComponent {
public:
  VCL_CLASS_NAME(TTimer)
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  void SetInterval(UINT interval);
  void SetOnTimer(TNotifyEvent handler);

protected:
  virtual void Timer();

private:
  static LRESULT CALLBACK TimerWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void UpdateTimer();

  bool enabled_ = true;
  UINT interval_ = 1000;
  TNotifyEvent onTimer_;
  HWND window_ = nullptr;
};

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
using TBevelWidth = int;

// Draws a 3-D frame of `width` pixels just inside `rect` and shrinks `rect` by it.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// A container with bevels around its edge and a caption in its middle.
class TCustomPanel : public TCustomControl {
public:
  VCL_CLASS_NAME(TCustomPanel)
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut bevel);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut bevel);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int width);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  bool FullRepaint = true;
  bool Locked = false;

protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  void CMTextChanged(TMessage& message) override;
  void WMSize(TMessage& message) override;

private:
  void BordersChanged();

  TAlignment alignment_ = taCenter;
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
public:
  VCL_CLASS_NAME(TPanel)
  using TCustomPanel::TCustomPanel;
};

enum TBevelShape : std::uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// A windowless etched frame or line: shadow and highlight, sunk in (lowered) or standing out.
class TBevel : public TGraphicControl {
public:
  VCL_CLASS_NAME(TBevel)
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle style);

protected:
  void Paint() override;

private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A windowless picture (a wizard's side picture): drawn at its own size from the top-left corner,
// or centred, or stretched over the whole control; optionally transparent where the picture's
// transparent colour is; with AutoSize the control takes the picture's size.
class TImage : public TGraphicControl {
public:
  VCL_CLASS_NAME(TImage)
  explicit TImage(TComponent* owner);

  TPicture& Picture() { return picture_; }
  void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
  bool Center() const { return center_; }
  void SetCenter(bool center);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  // Where the picture is drawn, in the control's coordinates.
  TRect DestRect() const;

protected:
  void Paint() override;

private:
  void PictureChanged();
  void AdjustSize();

  TPicture picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
  bool autoSize_ = false;
};

}  // namespace vcl
