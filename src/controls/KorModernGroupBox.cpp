// The modern group box: its settings, the enabled state passed to its children (also once loaded),
// and its paint, embossed when disabled.

#include "KorModernGroupBox.h"

using namespace vcl;

TKorModernGroupBox::TKorModernGroupBox(TComponent* owner) : TCustomPanel(owner) {
  DoubleBuffered = true;
  SetAlignment(taLeftJustify);
  SetParentColor(true);
}

TKorModernGroupBox::~TKorModernGroupBox() = default;

void TKorModernGroupBox::SetCornerSize(int size) {
  if (size == cornerSize_) return;
  cornerSize_ = size;
  Invalidate();
}

void TKorModernGroupBox::SetHighlight(bool highlight) {
  if (highlight == highlight_) return;
  highlight_ = highlight;
  Invalidate();
}

void TKorModernGroupBox::SetHighlightColor(TColor color) {
  if (color == highlightColor_) return;
  highlightColor_ = color;
  Invalidate();
}

void TKorModernGroupBox::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  Invalidate();
}

void TKorModernGroupBox::SetEnabled(bool enabled) {
  TCustomPanel::SetEnabled(enabled);
  PassEnabledToChildren();
  Invalidate();
}

// Runs whenever the box's state is set, so that enabling it also enables children disabled on their own.
void TKorModernGroupBox::PassEnabledToChildren() {
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(Enabled());
}

void TKorModernGroupBox::Loaded() {
  TCustomPanel::Loaded();
  if (!Enabled()) PassEnabledToChildren();
}

void TKorModernGroupBox::Paint() {
  TCanvas& canvas = Canvas();
  const int width = Width();
  const int height = Height();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(Rect(0, 0, width, height));
  canvas.Font().Assign(Font());
  const std::wstring caption = Caption();
  const SIZE text = canvas.TextExtent(caption);

  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(Enabled() && hovered_ && highlight_ ? highlightColor_ : borderColor_);
  canvas.RoundRect(0, text.cy / 2, width, height, cornerSize_, cornerSize_);

  // The text cell is drawn with the solid brush, which cuts the border where the caption stands.
  if (!Enabled()) {
    canvas.Font().SetColor(clWhite);
    switch (Alignment()) {
      case taLeftJustify: canvas.TextOut(16, 1, caption); break;
      case taRightJustify: canvas.TextOut(width - text.cx - 14, 1, caption); break;
      case taCenter: canvas.TextOut(width / 2 - text.cx / 2 + 1, 1, caption); break;
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(clGray);
  }
  switch (Alignment()) {
    case taLeftJustify: canvas.TextOut(15, 0, caption); break;
    case taRightJustify: canvas.TextOut(width - 15 - text.cx, 0, caption); break;
    case taCenter: canvas.TextOut(width / 2 - text.cx / 2, 0, caption); break;
  }
}

void TKorModernGroupBox::CMMouseEnter(TMessage&) {
  hovered_ = true;
  Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKorModernGroupBox::CMMouseLeave(TMessage&) {
  hovered_ = false;
  Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}
