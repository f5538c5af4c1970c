// The Vista-look push button: its six faces kept side by side in one keyed image, its press and
// hover states, and the Escape hook on its owner form.

#include "KorVISTAButton.h"

#include "vcl/Forms.h"

using namespace vcl;

namespace {
constexpr int kMinimumHeight = 5;
}

std::function<bool()> TKorVISTAButton::LeftButtonStateHook;

// One button's place in the chain of hooks on its owner form's window procedure. A button that
// unhooks while another hook lies over its own cannot take its hook out: it leaves the link in
// place, no longer naming the button, and the link then only passes messages on.
struct TKorVISTAButton::TCancelHookLink {
  TKorVISTAButton* Button;
  // The form hooked: by the time its owned buttons are destroyed they no longer name their owner.
  TCustomForm* Form;
  std::function<void(TMessage&)> SavedWindowProc;
};

// The form's window procedure while a button hooks it.
struct TKorVISTAButton::TCancelKeyHookProc {
  std::shared_ptr<TCancelHookLink> Link;

  void operator()(TMessage& message) const {
    // OnClick may unhook the button, which replaces (and destroys) this very procedure object.
    const std::shared_ptr<TCancelHookLink> link = Link;
    if (link->Button != nullptr) link->Button->CancelKeyHook(message);
    if (link->SavedWindowProc) link->SavedWindowProc(message);
  }
};

TKorVISTAButton::TKorVISTAButton(TComponent* owner) : TCustomControl(owner) {
  DoubleBuffered = true;
  SetBounds(Left(), Top(), 75, 25);
  glyph_.OnChange = [this](TObject*) { Invalidate(); };
}

// A form never keeps a hook into a destroyed button.
TKorVISTAButton::~TKorVISTAButton() {
  if (cancel_) UnhookOwnerForm();
}

void TKorVISTAButton::SetCancel(bool cancel) {
  if (cancel == cancel_) return;
  cancel_ = cancel;
  if (cancel_) HookOwnerForm();
  else UnhookOwnerForm();
}

void TKorVISTAButton::HookOwnerForm() {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (form == nullptr) return;
  savedWindowProc_ = std::make_shared<TCancelHookLink>(TCancelHookLink{this, form, form->WindowProc});
  form->WindowProc = TCancelKeyHookProc{savedWindowProc_};
}

void TKorVISTAButton::UnhookOwnerForm() {
  if (!savedWindowProc_) return;
  TCustomForm* form = savedWindowProc_->Form;
  const auto* head = form->WindowProc.target<TCancelKeyHookProc>();
  if (head != nullptr && head->Link == savedWindowProc_) form->WindowProc = savedWindowProc_->SavedWindowProc;
  savedWindowProc_->Button = nullptr;
  savedWindowProc_.reset();
}

// Sees every message of the owner form's window before the form does.
void TKorVISTAButton::CancelKeyHook(const TMessage& message) {
  if (cancel_ && OnClick && message.Msg == WM_KEYUP && message.WParam == VK_ESCAPE) OnClick(this);
}

void TKorVISTAButton::SetDefault(bool value) {
  if (value == default_) return;
  if (Enabled() && Visible()) default_ = value;
  if (default_) {
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->SetActiveControl(this);
  }
  Repaint();
}

void TKorVISTAButton::SetText(const std::wstring& text) {
  if (text == caption_) return;
  caption_ = text;
  // The window's own text too: screen readers and other programs read the button by it.
  if (HandleAllocated()) ::SetWindowTextW(Handle(), caption_.c_str());
  Repaint();
}

void TKorVISTAButton::SetColor(TSmoothColor color) {
  if (color == color_) return;
  color_ = color;
  Repaint();
}

void TKorVISTAButton::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Repaint();
}

void TKorVISTAButton::SetGlyphLayout(TGlyphLayout layout) {
  if (layout == glyphLayout_) return;
  glyphLayout_ = layout;
  Repaint();
}

void TKorVISTAButton::SetFlat(bool flat) {
  if (flat == flat_) return;
  flat_ = flat;
  Repaint();
}

void TKorVISTAButton::SetDown(bool down) {
  if (down == down_) return;
  down_ = down;
  Repaint();
}

void TKorVISTAButton::SetAllowDown(bool allowDown) {
  if (allowDown == allowDown_) return;
  allowDown_ = allowDown;
  Repaint();
}

void TKorVISTAButton::SetState(TButtonState state) {
  if (state == state_) return;
  state_ = state;
  Repaint();
}

void TKorVISTAButton::SetGlyph(const TPicture& glyph) {
  if (&glyph != &glyph_) glyph_.Assign(glyph);
  Repaint();
}

bool TKorVISTAButton::IsLeftButtonDown() const {
  if (LeftButtonStateHook) return LeftButtonStateHook();
  return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

bool TKorVISTAButton::IsMouseOver() const {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const TPoint origin = ClientOrigin();
  const TRect area = Bounds(origin.x, origin.y, Width(), Height());
  return ::PtInRect(&area, cursor) != FALSE;
}

// A left press, a double click or Enter going down.
void TKorVISTAButton::PressButton() {
  down_ = allowDown_ ? !down_ : true;
  state_ = down_ ? bsPressed : bsHover;
  Repaint();
}

// The left button or Enter going up.
void TKorVISTAButton::ReleaseButton() {
  state_ = IsMouseOver() ? bsHover : bsIdle;
  if (!allowDown_) down_ = false;
  Repaint();
}

void TKorVISTAButton::CMMouseEnter(TMessage&) {
  if (IsLeftButtonDown()) state_ = bsPressed;
  else if (!IsDesigning()) state_ = bsHover;
  // Dragged back onto the button with the left button held: the press shows again.
  if (IsLeftButtonDown()) down_ = !down_;
  Repaint();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKorVISTAButton::CMMouseLeave(TMessage&) {
  state_ = bsIdle;
  if (IsLeftButtonDown()) down_ = false;
  Repaint();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TKorVISTAButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!IsDesigning() && CanFocus()) SetFocus();
  if (button == mbLeft) PressButton();
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TCustomControl::MouseDown(button, shift, x, y);
}

void TKorVISTAButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) ReleaseButton();
  TCustomControl::MouseUp(button, shift, x, y);
}

// The platform sends a mouse-down for the second press as well, so a double click presses twice.
void TKorVISTAButton::DblClick() {
  PressButton();
  TCustomControl::DblClick();
}

void TKorVISTAButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_ENABLEDCHANGED:
      Repaint();
      break;
    case WM_SIZE:
      if (HIWORD(message.LParam) < kMinimumHeight) SetHeight(kMinimumHeight);
      break;
    case WM_KILLFOCUS:
      if (!IsMouseOver()) state_ = bsIdle;
      Repaint();
      break;
    case WM_KEYDOWN:
      // Auto-repeated key-downs find the latch set and press nothing more.
      if (message.WParam == VK_RETURN && !enterKeyLatch_) {
        enterKeyLatch_ = true;
        PressButton();
      }
      break;
    case WM_KEYUP:
      // A keyboard click leaves the form's modal result alone.
      if (message.WParam == VK_RETURN && enterKeyLatch_) {
        enterKeyLatch_ = false;
        ReleaseButton();
        if (OnClick) OnClick(this);
      }
      break;
    default:
      break;
  }
  TCustomControl::WndProc(message);
}

void TKorVISTAButton::UpdateFaces(const TFacesKey& key) {
  if (key == facesKey_) return;
  facesKey_ = TFacesKey{};  // matches nothing until every face is whole
  faces_.SetSize(6 * key.Width, key.Height);
  TBitmap face;
  for (const bool down : {false, true}) {
    for (const TButtonState state : {bsIdle, bsHover, bsPressed}) {
      RenderVistaFace(face, key.Width, key.Height, key.Enabled, key.Flat, state, down, key.Color);
      faces_.AssignColumns(face, clWhite, (3 * down + state) * key.Width);
    }
  }
  facesKey_ = key;
}

// Draws as DrawVistaButton does, with the face kept from an earlier paint.
void TKorVISTAButton::Paint() {
  const TRect rect = ClientRect();
  const int w = RectWidth(rect);
  const int h = RectHeight(rect);
  if (w <= 0 || h <= 0) return;
  UpdateFaces({w, h, Enabled(), flat_, color_});
  faces_.Draw(Canvas(), rect.left, rect.top, (3 * down_ + state_) * w, w);
  DrawVistaButtonContent(Canvas(), rect, Font(), Enabled(), glyph_, caption_, alignment_, glyphLayout_, down_);
}
