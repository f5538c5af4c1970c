#pragma once
// A container drawn as a rounded frame with its caption set into the top edge. Its border can
// light up while the mouse is over the box or one of its children, and its enabled state is
// passed on to every direct child.

#include "vcl/ExtCtrls.h"

class TKorModernGroupBox : public vcl::TCustomPanel {
public:
  VCL_CLASS_NAME(TKorModernGroupBox)
  explicit TKorModernGroupBox(vcl::TComponent* owner);
  ~TKorModernGroupBox() override;

  // Width and height of the ellipse that rounds the corners; 0 gives square corners.
  int CornerSize() const { return cornerSize_; }
  void SetCornerSize(int size);
  // Whether the border takes HighlightColor while the mouse is over the box.
  bool Highlight() const { return highlight_; }
  void SetHighlight(bool highlight);
  vcl::TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(vcl::TColor color);
  vcl::TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(vcl::TColor color);

  // Enables or disables the box and, with it, every direct child, whatever their own state.
  void SetEnabled(bool enabled) override;

  vcl::TNotifyEvent OnMouseEnter;
  vcl::TNotifyEvent OnMouseLeave;

protected:
  // A box stored disabled disables its children once they are all read.
  void Loaded() override;
  void Paint() override;
  // The box's own notices and those its children pass on: the last one received decides.
  void CMMouseEnter(vcl::TMessage& message) override;
  void CMMouseLeave(vcl::TMessage& message) override;

private:
  void PassEnabledToChildren();

  bool hovered_ = false;
  int cornerSize_ = 10;
  bool highlight_ = false;
  vcl::TColor highlightColor_ = vcl::clGray;
  vcl::TColor borderColor_ = vcl::clGray;
};
