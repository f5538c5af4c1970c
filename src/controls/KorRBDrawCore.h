#pragma once
// The RB family's shared pieces: the drawing routines its controls compose their look with (all
// pixel work on 24-bit off-screen images), the control base with its hover and click fades, the
// colour sets, and the style manager.
//
// Error policy: drawing failures of the platform (an image or region that cannot be made) are
// thrown as vcl::Exception; an error inside a fade step is swallowed so the fade goes on.

#include "KorBorderLines.h"
#include "vcl/Controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Drawing routines

// The shape of a two-colour gradient: how far a pixel is from the ColorFrom end.
enum TRBGradientKind : std::uint8_t {
  gkHorizontal = 0,        // left edge to right edge
  gkVertical = 1,          // top edge to bottom edge
  gkFromTopLeft = 2,       // top-left corner outwards
  gkFromTopRight = 3,      // top-right corner outwards
  gkFromCenter = 4,        // centre outwards
  gkHorizontalMirror = 5,  // vertical centre line to both side edges
  gkVerticalMirror = 6,    // horizontal centre line to top and bottom edges
};

// Fills `rect` of a 24-bit `bitmap` with a gradient from `colorFrom` to `colorTo`; with a
// `region`, only the pixels inside it (the region stays the caller's). Equal colours (as values)
// give a flat fill. A gradient whose span is 0 (a one-pixel-wide mirror) is a flat ColorFrom.
void DrawBitmapGradient(vcl::TBitmap& bitmap, const vcl::TRect& rect, vcl::TColor colorFrom, vcl::TColor colorTo,
                        TRBGradientKind kind, HRGN region);

// Draws `text` in `rect` with DrawTextEx and `format`: with a one-pixel drop shadow in
// `shadowColor` when `shadow`, or embossed (highlight below right, shadow colour on top) when
// not `enabled`. The canvas keeps the background mode the caller gave it.
void DrawShadowText(vcl::TCanvas& canvas, const std::wstring& text, const vcl::TFont& font, bool enabled,
                    const vcl::TRect& rect, UINT format, bool shadow, vcl::TColor shadowColor);

// Copies the top-left of `base` into `rect` of `target`, then blends `overlay` over it by
// `percent` (nothing at 0 or less, a plain copy of the overlay from 100 on).
void CopyAndBlend(vcl::TBitmap& target, vcl::TBitmap& base, vcl::TBitmap& overlay, const vcl::TRect& rect,
                  int percent);

// Blends `overlay` (read from its origin) over `rect` of `target` by `percent` (0 .. 100), in place.
void BlendBitmap(vcl::TBitmap& target, vcl::TBitmap& overlay, const vcl::TRect& rect, int percent);

// The DrawText flags for a single line (or word-wrapped) caption: vertically centred, no prefix
// characters, an ellipsis where it is cut.
UINT GetTextFormat(vcl::TAlignment alignment, bool wordWrap);

// Recolours every pixel as its grey level plus `tintColor`, each channel capped at 255: black
// becomes the tint, white stays white.
void TintBitmap(vcl::TBitmap& bitmap, vcl::TColor tintColor);

// Reduces `source` (factor times as wide and high as `dest`) into `dest`, each pixel the truncated
// mean of its factor x factor block.
void ShrinkBitmap(vcl::TBitmap& source, vcl::TBitmap& dest, int factor);

// ---------------------------------------------------------------------------------------------
// Shared types

// How fast a fade runs: the interval of its timer.
enum TFadeSpeed : std::uint8_t { fsSlow, fsMedium, fsFast, fsVeryFast };

// The fade timer's interval in milliseconds.
UINT FadeInterval(TFadeSpeed speed);

class TKorRBStyleManager;

// ---------------------------------------------------------------------------------------------
// Control base

// A windowed RB control: caption and shadow switches, mouse enter and leave events, a style
// manager reference, and the fade engine (window timer 1 moves HoverLevel by 10 and ClickLevel by
// 25 a tick). Descendants set StateFlags, pick FadeStep and call StartFadeTimer.
class TKorRBCustomControl : public vcl::TCustomControl {
public:
  VCL_CLASS_NAME(TKorRBCustomControl)
  explicit TKorRBCustomControl(vcl::TComponent* owner);
  ~TKorRBCustomControl() override;

  // StateFlags bits.
  static constexpr std::uint8_t kMouseOver = 1;
  static constexpr std::uint8_t kLeftPressed = 2;

  bool TextShadow() const { return textShadow_; }
  void SetTextShadow(bool textShadow);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool showCaption);
  TKorRBStyleManager* StyleManager() const { return styleManager_; }
  void SetStyleManager(TKorRBStyleManager* manager);

  // Percentage by which the "over" image lies over the default one; below 0 while a click fades out.
  int HoverLevel() const { return hoverLevel_; }
  // Percentage by which the "clicked" image lies over the "over" one.
  int ClickLevel() const { return clickLevel_; }
  std::uint8_t StateFlags() const { return stateFlags_; }
  // The interval, in milliseconds, the fade timer was last started with (0 before the first start).
  UINT FadeTimerInterval() const { return fadeTimerInterval_; }

  // Renders the control's pre-drawn images for its size and colours, then repaints.
  virtual void BuildImages() = 0;

  vcl::TNotifyEvent OnMouseEnter;
  vcl::TNotifyEvent OnMouseLeave;

  void WndProc(vcl::TMessage& message) override;

protected:
  using TFadeStepMethod = void (TKorRBCustomControl::*)();

  // One tick of the fade towards no hover and no click.
  virtual void FadeOutStep();
  // One tick of the fade towards full hover, and full click while the button is held on it.
  virtual void FadeInStep();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

  // (Re)starts window timer 1 at the FadeSpeed interval; each tick runs FadeStep.
  void StartFadeTimer();
  void StopFadeTimer();

  TFadeSpeed FadeSpeed() const { return fadeSpeed_; }
  void SetFadeSpeed(TFadeSpeed speed) { fadeSpeed_ = speed; }

  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void CMMouseEnter(vcl::TMessage& message) override;
  void CMMouseLeave(vcl::TMessage& message) override;
  void CMEnabledChanged(vcl::TMessage& message) override;
  void CMTextChanged(vcl::TMessage& message) override;
  void CMFocusChanged(vcl::TMessage& message) override;

  int hoverLevel_ = 0;
  int clickLevel_ = 0;
  std::uint8_t stateFlags_ = 0;
  TFadeSpeed fadeSpeed_ = fsSlow;
  TFadeStepMethod fadeStep_ = nullptr;

private:
  UINT fadeTimerInterval_ = 0;
  bool textShadow_ = false;
  TKorRBStyleManager* styleManager_ = nullptr;
  bool showCaption_ = false;
};

// ---------------------------------------------------------------------------------------------
// Colour sets

// The default and "over" colour pairs of an RB control; tells its owning control (if any) of a
// change through Changed.
class TKorRBCustomColors : public vcl::TPersistent {
public:
  VCL_CLASS_NAME(TKorRBCustomColors)
  explicit TKorRBCustomColors(TKorRBCustomControl* owner);

  vcl::TColor DefaultFrom() const { return defaultFrom_; }
  void SetDefaultFrom(vcl::TColor color);
  vcl::TColor DefaultTo() const { return defaultTo_; }
  void SetDefaultTo(vcl::TColor color);
  vcl::TColor OverFrom() const { return overFrom_; }
  void SetOverFrom(vcl::TColor color);
  vcl::TColor OverTo() const { return overTo_; }
  void SetOverTo(vcl::TColor color);

  TKorRBCustomControl* Owner() const { return owner_; }

protected:
  // A colour that is part of the owner's images changed.
  virtual void Changed() = 0;
  // Copies the colours straight into the fields of another colour set: its owner is not told.
  void AssignTo(vcl::TPersistent& destination) const override;
  // Stores `color` in `field` and calls Changed when it differs.
  void SetImageColor(vcl::TColor& field, vcl::TColor color);

  vcl::TColor defaultFrom_;
  vcl::TColor defaultTo_;
  vcl::TColor overFrom_;
  vcl::TColor overTo_;

private:
  TKorRBCustomControl* owner_;
};

// The colours of a button-like RB control: its three image pairs, the ring, and the caption's hot
// and shadow colours (read only while painting, so those two only repaint).
class TKorRBControlColors : public TKorRBCustomColors {
public:
  VCL_CLASS_NAME(TKorRBControlColors)
  explicit TKorRBControlColors(TKorRBCustomControl* owner);

  vcl::TColor ClickedFrom() const { return clickedFrom_; }
  void SetClickedFrom(vcl::TColor color);
  vcl::TColor ClickedTo() const { return clickedTo_; }
  void SetClickedTo(vcl::TColor color);
  vcl::TColor HotTrack() const { return hotTrack_; }
  void SetHotTrack(vcl::TColor color);
  vcl::TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(vcl::TColor color);
  vcl::TColor TextShadow() const { return textShadow_; }
  void SetTextShadow(vcl::TColor color);

protected:
  void AssignTo(vcl::TPersistent& destination) const override;
  void Changed() override;

private:
  void SetPaintColor(vcl::TColor& field, vcl::TColor color);

  vcl::TColor clickedFrom_;
  vcl::TColor clickedTo_;
  vcl::TColor hotTrack_;
  vcl::TColor borderColor_;
  vcl::TColor textShadow_;
};

// The colours of a splitter's grip.
class TKorRBSplitterColors : public TKorRBCustomColors {
public:
  VCL_CLASS_NAME(TKorRBSplitterColors)
  explicit TKorRBSplitterColors(TKorRBCustomControl* owner);

protected:
  void Changed() override;
};

// ---------------------------------------------------------------------------------------------
// Style manager

// A shared style that RB controls can be attached to. It only records its controls and stores
// its settings (which can be copied to another manager); no control reads them.
class TKorRBStyleManager : public vcl::TComponent {
public:
  VCL_CLASS_NAME(TKorRBStyleManager)
  explicit TKorRBStyleManager(vcl::TComponent* owner);
  ~TKorRBStyleManager() override;

  // Adds `control` to the list unless it is there.
  void RegisterControl(TKorRBCustomControl* control);
  // Removes `control` from the list, except while the manager is being destroyed.
  void UnregisterControl(TKorRBCustomControl* control);
  const std::vector<TKorRBCustomControl*>& RegisteredControls() const { return controls_; }

  TKorRBControlColors& Colors() { return *colors_; }
  void SetColors(const TKorRBControlColors& colors) { colors_->Assign(colors); }
  TKorRBSplitterColors& SplitterColors() { return *splitterColors_; }
  void SetSplitterColors(const TKorRBSplitterColors& colors) { splitterColors_->Assign(colors); }
  vcl::TFont& Font() { return font_; }
  void SetFont(const vcl::TFont& font);

  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool value) { hotTrack_ = value; }
  bool GradientBorder() const { return gradientBorder_; }
  void SetGradientBorder(bool value) { gradientBorder_ = value; }
  bool TextShadow() const { return textShadow_; }
  void SetTextShadow(bool value) { textShadow_ = value; }
  vcl::TColor CheckColor() const { return checkColor_; }
  void SetCheckColor(vcl::TColor value) { checkColor_ = value; }
  TFadeSpeed FadeSpeed() const { return fadeSpeed_; }
  void SetFadeSpeed(TFadeSpeed value) { fadeSpeed_ = value; }
  vcl::TColor PanelColor() const { return panelColor_; }
  void SetPanelColor(vcl::TColor value) { panelColor_ = value; }
  vcl::TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(vcl::TColor value) { borderColor_ = value; }

protected:
  void AssignTo(vcl::TPersistent& destination) const override;

private:
  std::vector<TKorRBCustomControl*> controls_;
  std::unique_ptr<TKorRBControlColors> colors_;
  bool hotTrack_ = false;
  bool gradientBorder_ = true;
  bool textShadow_ = true;
  vcl::TColor checkColor_ = vcl::clGreen;
  TFadeSpeed fadeSpeed_ = fsMedium;
  vcl::TColor panelColor_ = 0x00E3DFDF;
  vcl::TColor borderColor_ = vcl::clGray;
  std::unique_ptr<TKorRBSplitterColors> splitterColors_;
  vcl::TFont font_;
};
