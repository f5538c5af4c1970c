#pragma once
// A flat panel: one fill colour inside a one-pixel border line of a second colour, no bevel and no
// caption. Children are aligned as in the inherited panel, one pixel inside every edge, so that
// client-aligned children leave the border line visible.

#include "vcl/ExtCtrls.h"

class TKorSimplePanel : public vcl::TCustomPanel {
public:
  VCL_CLASS_NAME(TKorSimplePanel)
  explicit TKorSimplePanel(vcl::TComponent* owner);

  vcl::TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(vcl::TColor color);

protected:
  void Paint() override;

private:
  vcl::TColor borderColor_ = vcl::clGray;
};
