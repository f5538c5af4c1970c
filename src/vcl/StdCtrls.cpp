// The label, drawn with DrawText and sized to its text, and the push button on the system's BUTTON
// class, its default look following the focus.

#include "StdCtrls.h"

#include "Forms.h"
#include "OwnedHandle.h"

namespace vcl {

namespace {
constexpr UINT kAlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csOpaque | csReplicatable;
  UpdateBoundsFields(0, 0, 65, 17);
}

void TCustomLabel::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  if (!Transparent()) {
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(client);
  }
  canvas.Brush().SetStyle(bsClear);
  TRect rect = client;
  const UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | kAlignmentFlags[alignment_];
  if (layout_ != tlTop) {
    TRect measured = rect;
    DoDrawText(measured, flags | DT_CALCRECT);
    const int offset = RectHeight(rect) - RectHeight(measured);
    rect.top += layout_ == tlBottom ? offset : offset / 2;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
  std::wstring text = Caption();
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text[0] == L'&' && text.size() == 1)))
    text += L' ';
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(Font());
  if (!Enabled()) {
    ::OffsetRect(&rect, 1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    ::DrawTextW(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &rect, flags);
    ::OffsetRect(&rect, -1, -1);
    canvas.Font().SetColor(clBtnShadow);
  }
  ::DrawTextW(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || IsLoading()) return;
  TRect rect = ClientRect();
  {
    const TWindowDC screen(nullptr, TWindowDC::waClient);
    const TCanvasBorrow borrow(Canvas(), screen.Get());
    DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
  }
  int left = Left();
  if (alignment_ == taRightJustify) left += Width() - RectWidth(rect);
  else if (alignment_ == taCenter) left += (Width() - RectWidth(rect)) / 2;
  SetBounds(left, Top(), RectWidth(rect), RectHeight(rect));
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& message) {
  TGraphicControl::CMFontChanged(message);
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show) {
  if (show == showAccelChar_) return;
  showAccelChar_ = show;
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool transparent) {
  if (transparent == Transparent()) return;
  if (transparent) ControlStyle &= ~csOpaque;
  else ControlStyle |= csOpaque;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap) {
  if (wordWrap == wordWrap_) return;
  wordWrap_ = wordWrap;
  AdjustBounds();
  Invalidate();
}

// Push buttons

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  // The system button makes the clicks (BN_CLICKED) and handles its own capture.
  ControlStyle = csSetCaption | csDoubleClicks;
  TabStop = true;
  UpdateBoundsFields(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, L"BUTTON");
  params.Style |= active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TWinControl::Click();
}

void TButton::SetDefault(bool value) {
  default_ = value;
  TCustomForm* form = GetParentForm(this);
  auto* focusedButton = form != nullptr ? dynamic_cast<TButton*>(form->ActiveControl()) : nullptr;
  SetActive(focusedButton != nullptr ? focusedButton == this : default_);
}

void TButton::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (HandleAllocated()) ::SendMessageW(Handle(), BM_SETSTYLE, active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::CMFocusChanged(TMessage& message) {
  auto* focusedButton = dynamic_cast<TButton*>(reinterpret_cast<TWinControl*>(message.LParam));
  SetActive(focusedButton != nullptr ? focusedButton == this : default_);
  TWinControl::CMFocusChanged(message);
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      if (HIWORD(message.WParam) == BN_CLICKED) Click();
      break;
    case CM_DIALOGKEY:
      if (((message.WParam == VK_RETURN && active_) || (message.WParam == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      break;
    default:
      TWinControl::Dispatch(message);
      break;
  }
}

}  // namespace vcl
