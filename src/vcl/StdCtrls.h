#pragma once
// Labels.

#include "Controls.h"

namespace vcl {

// A windowless text: its caption drawn with DrawText, optionally over its own background.
class TCustomLabel : public TGraphicControl {
public:
  VCL_CLASS_NAME(TCustomLabel)
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);
  bool Transparent() const { return !(ControlStyle & csOpaque); }
  void SetTransparent(bool transparent);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  TWinControl* FocusControl = nullptr;

protected:
  void Paint() override;
  // Draws the caption into `rect` with `flags` (DT_CALCRECT measures it instead).
  virtual void DoDrawText(TRect& rect, UINT flags);
  // Fits the label's size to its text when AutoSize is on.
  virtual void AdjustBounds();
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void Loaded() override;

private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool showAccelChar_ = true;
  bool wordWrap_ = false;
};

class TLabel : public TCustomLabel {
public:
  VCL_CLASS_NAME(TLabel)
  using TCustomLabel::TCustomLabel;
};

}  // namespace vcl
