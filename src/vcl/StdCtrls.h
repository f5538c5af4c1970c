#pragma once
// Labels and push buttons.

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

// A push button: the system's button window, so the keyboard, a screen reader and other programs
// see a real one. A click (the mouse, Space, BM_CLICK, Enter when it is the focused or the default
// button of its form, Escape when it is the cancel button) sets the form's ModalResult and fires
// OnClick once.
class TButton : public TWinControl {
public:
  VCL_CLASS_NAME(TButton)
  explicit TButton(TComponent* owner);

  // The button that takes Enter on its form while the focus is on no other push button.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  // The button that takes Escape on its form.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Given to the parent form on a click; a modal form closes with it.
  int ModalResult = 0;

  void Click() override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void CMFocusChanged(TMessage& message) override;

private:
  // Whether Enter is this button's now: it has the focus, or it is the default and no other
  // push button has it. Such a button shows the thick default frame.
  void SetActive(bool active);

  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;
};

}  // namespace vcl
