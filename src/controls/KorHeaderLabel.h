#pragma once
// A windowless caption label with a decorative horizontal line: a strike line at mid-height beside
// the text, or an underline on the bottom row; plain, etched or as a colour gradient.

#include "vcl/StdCtrls.h"

#include <cstdint>

// lsStandard: plain one-pixel line; lsBeveled: etched two-pixel line; lsGradient: one-pixel gradient.
enum TLineStyle : std::uint8_t { lsStandard = 0, lsBeveled = 1, lsGradient = 2 };
// lpStrike: at mid-height beside the text; lpUnder: on the bottom row.
enum TLinePosition : std::uint8_t { lpStrike = 0, lpUnder = 1 };

class TKorHeaderLabel;

// How a header label draws its line. Every change repaints the label it belongs to.
class TLineOptions : public vcl::TPersistent {
public:
  VCL_CLASS_NAME(TLineOptions)
  explicit TLineOptions(TKorHeaderLabel* owner = nullptr) : owner_(owner) {}
  // Copies would share the owner; settings are copied with Assign.
  TLineOptions(const TLineOptions&) = delete;
  TLineOptions& operator=(const TLineOptions&) = delete;

  TLineStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TLineStyle style);
  TLinePosition LinePosition() const { return linePosition_; }
  void SetLinePosition(TLinePosition position);
  // Pixels kept free between a strike line and the label's outer edge.
  int BorderSpace() const { return borderSpace_; }
  void SetBorderSpace(int space);
  // Pixels between the text and an etched or gradient strike line.
  int TextLineSpace() const { return textLineSpace_; }
  void SetTextLineSpace(int space);
  // The plain line's colour, and the gradient's colour next to the text (left end of an underline).
  vcl::TColor GradientStartColor() const { return gradientStartColor_; }
  void SetGradientStartColor(vcl::TColor color);
  // The gradient's colour at the far end.
  vcl::TColor GradientEndColor() const { return gradientEndColor_; }
  void SetGradientEndColor(vcl::TColor color);

  // Copies another line options' values without telling the label; other kinds are refused.
  void Assign(const vcl::TPersistent& source) override;

protected:
  // Called after a value changed, to repaint the label.
  virtual void Changed();

private:
  TLineStyle lineStyle_ = lsBeveled;
  TLinePosition linePosition_ = lpStrike;
  int borderSpace_ = 2;
  int textLineSpace_ = 5;
  vcl::TColor gradientStartColor_ = 0x00EFE8E4;
  vcl::TColor gradientEndColor_ = 0x00DEC5B8;
  TKorHeaderLabel* owner_;  // not owned
};

class TKorHeaderLabel : public vcl::TCustomLabel {
public:
  VCL_CLASS_NAME(TKorHeaderLabel)
  explicit TKorHeaderLabel(vcl::TComponent* owner);
  ~TKorHeaderLabel() override;

  TLineOptions& LineOptions() { return lineOptions_; }
  const TLineOptions& LineOptions() const { return lineOptions_; }
  // Copies `options` into the label's own line options and repaints; the label keeps its object.
  void SetLineOptions(const TLineOptions& options);

  vcl::TNotifyEvent OnMouseEnter;
  vcl::TNotifyEvent OnMouseLeave;

protected:
  void Paint() override;
  // Adds the repaint on WM_ENABLE to the label's own message handling.
  void Dispatch(vcl::TMessage& message) override;
  // The label's notices fire its events and go no further.
  void CMMouseEnter(vcl::TMessage& message) override;
  void CMMouseLeave(vcl::TMessage& message) override;

private:
  void DrawLine(int textWidth);

  TLineOptions lineOptions_{this};
};
