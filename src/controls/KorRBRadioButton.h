#pragma once
// The RB radio button: a round button with a diagonal gradient and an anti-aliased ring, a tinted
// dot when checked, a caption beside it, and hover and click fades. Checking one button unchecks
// the other RB radio buttons of the same parent.
//
// The check dot is the bitmap resource "CIRC3D" of the running program: every program that shows
// a checked button links resources/KVCLControls.rc. Without it a paint fails with EResNotFound.

#include "KorKeyedImage.h"
#include "KorRBDrawCore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The button's size: diameter 11, 13 or 15 pixels.
enum TRadioSize : std::uint8_t { rsSmall, rsMedium, rsLarge };

class TKorRBRadioButton : public TKorRBCustomControl {
public:
  VCL_CLASS_NAME(TKorRBRadioButton)
  explicit TKorRBRadioButton(vcl::TComponent* owner);
  ~TKorRBRadioButton() override;

  TKorRBControlColors& Colors() { return *colors_; }
  // Copies the colours without rebuilding the images.
  void SetColors(const TKorRBControlColors& colors) { colors_->Assign(colors); }

  TBorderLines BorderLines() const { return borderLines_; }
  void SetBorderLines(TBorderLines lines);
  vcl::TColor BorderLinesColor() const { return borderLinesColor_; }
  void SetBorderLinesColor(vcl::TColor color);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool hotTrack);
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  vcl::TColor CheckColor() const { return checkColor_; }
  void SetCheckColor(vcl::TColor color);
  TRadioSize RadioType() const { return radioType_; }
  void SetRadioType(TRadioSize radioType);
  using TKorRBCustomControl::FadeSpeed;
  using TKorRBCustomControl::SetFadeSpeed;

  // Diameter of the round button and offset of the check dot inside it, from RadioType.
  int Diameter() const { return diameter_; }
  int DotOffset() const { return dotOffset_; }

  void BuildImages() override;

  // Fired after every change of Checked, also when a sibling's check clears this one.
  vcl::TNotifyEvent OnStateChange;

protected:
  void Paint() override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void WMSize(vcl::TMessage& message) override;

private:
  // Renders the three images of the round button, which BuildImages asks for.
  void RenderImages();
  void UncheckSiblings();
  void DrawOutline(vcl::TBitmap& image, vcl::TColor border);
  TKorKeyedImage& DotFor(vcl::TColor tint);
  void DrawCaption(vcl::TCanvas& canvas, const vcl::TRect& textRect);
  void UpdateCaptionImage(const vcl::TRect& textRect);

  // Everything the background with the caption shows.
  struct TCaptionKey {
    int Width = 0;
    int Height = 0;
    int Left = 0;
    COLORREF Background = 0;
    std::wstring Caption;
    bool Shown = false;
    bool Enabled = false;
    bool Shadow = false;
    std::wstring FontName;
    int FontHeight = 0;
    vcl::TFontStyles FontStyle = 0;
    BYTE Charset = 0;
    COLORREF TextColor = 0;
    COLORREF ShadowColor = 0;
    COLORREF Highlight = 0;
    COLORREF Edge = 0;
    bool operator==(const TCaptionKey&) const = default;
  };

  std::unique_ptr<TKorRBControlColors> colors_;
  // What the images are made from, as BuildImages found it. They are made when the button is next
  // painted: settings come many at a time, and a button on a page not shown yet needs none.
  struct TImageInputs {
    int Diameter = 0;
    vcl::TColor Background = 0;
    vcl::TColor Border = 0;
    vcl::TColor From[3] = {};
    vcl::TColor To[3] = {};
  };
  std::optional<TImageInputs> pendingImages_;
  std::unique_ptr<vcl::TBitmap> defaultImage_;
  std::unique_ptr<vcl::TBitmap> overImage_;
  std::unique_ptr<vcl::TBitmap> clickedImage_;
  // Kept between paints: the background with the caption, the image a paint composes the button
  // in, the same ready to be drawn over the background, and the tinted check dot.
  vcl::TBitmap captionImage_;
  TCaptionKey captionKey_;
  bool captionReady_ = false;
  vcl::TBitmap buffer_;
  TKorKeyedImage shown_;
  TKorKeyedImage dot_;
  COLORREF dotTint_ = 0;
  bool dotReady_ = false;
  TBorderLines borderLines_ = 0;
  vcl::TColor borderLinesColor_ = vcl::clGray;
  bool hotTrack_ = false;
  int spacing_ = 3;
  bool checked_ = false;
  vcl::TColor checkColor_ = vcl::clGreen;
  TRadioSize radioType_ = rsMedium;
  int diameter_ = 13;
  int dotOffset_ = 3;
};
