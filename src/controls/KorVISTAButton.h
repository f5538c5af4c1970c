#pragma once
// The Vista-look push button: hover and pressed looks that follow the mouse and the Enter key, an
// optional two-state (toggle) mode, a glyph, and Cancel and Default roles on its owner form. It is
// painted entirely by DrawVistaButton over its parent's colour.
//
// Error policy: none of its own; handlers' exceptions go to the window procedure's error box.

#include "KorKeyedImage.h"
#include "KorVISTAEngine.h"
#include "vcl/Controls.h"

#include <functional>
#include <memory>
#include <string>

class TKorVISTAButton : public vcl::TCustomControl {
public:
  VCL_CLASS_NAME(TKorVISTAButton)
  explicit TKorVISTAButton(vcl::TComponent* owner);
  ~TKorVISTAButton() override;

  // Escape released on the owner form fires OnClick; hooks the owner form's window procedure.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool cancel);
  // The button becomes the owner form's active control; kept only while enabled and visible.
  bool Default() const { return default_; }
  void SetDefault(bool value);

  // The caption is the button's own text, compared before it repaints.
  std::wstring GetText() const override { return caption_; }
  void SetText(const std::wstring& text) override;

  // The colour scheme; the background is the inherited control colour, which this hides.
  TSmoothColor Color() const { return color_; }
  void SetColor(TSmoothColor color);
  vcl::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(vcl::TAlignment alignment);
  TGlyphLayout GlyphLayout() const { return glyphLayout_; }
  void SetGlyphLayout(TGlyphLayout layout);
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  bool Down() const { return down_; }
  void SetDown(bool down);
  bool AllowDown() const { return allowDown_; }
  void SetAllowDown(bool allowDown);
  TButtonState State() const { return state_; }
  void SetState(TButtonState state);
  // The owned picture; setting copies the given one.
  vcl::TPicture& Glyph() { return glyph_; }
  void SetGlyph(const vcl::TPicture& glyph);

  // Copied to the parent form on every mouse-down.
  int ModalResult = 0;
  vcl::TNotifyEvent OnMouseEnter;
  vcl::TNotifyEvent OnMouseLeave;

  // Test seam: when set, answers whether the left mouse button is physically down, in place of the
  // asynchronous key state (which a test cannot hold down under Wine).
  static std::function<bool()> LeftButtonStateHook;

  void WndProc(vcl::TMessage& message) override;

protected:
  void Paint() override;
  void DblClick() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void CMMouseEnter(vcl::TMessage& message) override;
  void CMMouseLeave(vcl::TMessage& message) override;

private:
  struct TCancelHookLink;
  struct TCancelKeyHookProc;

  bool IsLeftButtonDown() const;
  bool IsMouseOver() const;
  void PressButton();
  void ReleaseButton();
  void CancelKeyHook(const vcl::TMessage& message);
  void HookOwnerForm();
  void UnhookOwnerForm();

  // What the kept faces depend on besides the state and Down.
  struct TFacesKey {
    int Width = -1;
    int Height = -1;
    bool Enabled = false;
    bool Flat = false;
    TSmoothColor Color = scUbuntu;
    bool operator==(const TFacesKey&) const = default;
  };
  void UpdateFaces(const TFacesKey& key);

  // Every look the button can take with its size, colours and enabled state, side by side (idle,
  // hover, pressed, then the same Down), made together: hover, press and release then only choose.
  TKorKeyedImage faces_;
  TFacesKey facesKey_;

  // The owner form's previous window procedure, while Cancel hooks it.
  std::shared_ptr<TCancelHookLink> savedWindowProc_;
  bool cancel_ = false;
  bool default_ = false;
  std::wstring caption_;
  TSmoothColor color_ = scUbuntu;
  TButtonState state_ = bsIdle;
  vcl::TPicture glyph_;
  vcl::TAlignment alignment_ = vcl::taCenter;
  TGlyphLayout glyphLayout_ = glLeft;
  bool flat_ = false;
  bool down_ = false;
  bool allowDown_ = false;
  bool enterKeyLatch_ = false;
};
