#pragma once
// A windowless label with a picture (normally an icon) at its top-left corner and its caption
// beside it, placed at the top, middle or bottom of the label.

#include "vcl/StdCtrls.h"

#include <cstdint>

enum TVerticalAlignment : std::uint8_t { vaTop = 0, vaCenter = 1, vaBottom = 2 };

class TKorIconLabel : public vcl::TCustomLabel {
public:
  VCL_CLASS_NAME(TKorIconLabel)
  explicit TKorIconLabel(vcl::TComponent* owner);
  ~TKorIconLabel() override;

  // The label's own picture; loading a form fills it directly and keeps the stored size.
  vcl::TPicture& Icon() { return icon_; }
  const vcl::TPicture& Icon() const { return icon_; }
  // Copies `picture` into Icon and widens the label by the picture's width + 5, every time; the
  // height becomes the picture's. Its own Icon changes nothing.
  void SetIcon(const vcl::TPicture& picture);

  TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
  virtual void SetVerticalAlignment(TVerticalAlignment alignment);

  vcl::TNotifyEvent OnMouseEnter;
  vcl::TNotifyEvent OnMouseLeave;

protected:
  void Paint() override;
  // Fire the events, then pass the notice on to the parent as any control does.
  void CMMouseEnter(vcl::TMessage& message) override;
  void CMMouseLeave(vcl::TMessage& message) override;

private:
  vcl::TPicture icon_;
  TVerticalAlignment verticalAlignment_ = vaTop;
};
