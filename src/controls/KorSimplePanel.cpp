// The flat panel: its border colour, and its paint, a fill of its colour inside a one-pixel line.

#include "KorSimplePanel.h"

using namespace vcl;

// The inherited panel already brings the fill colour clBtnFace and the one-pixel bevel inset.
TKorSimplePanel::TKorSimplePanel(TComponent* owner) : TCustomPanel(owner) {}

void TKorSimplePanel::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  Invalidate();
}

void TKorSimplePanel::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(canvas.ClipRect());
  canvas.Pen().SetColor(borderColor_);
  canvas.Rectangle(ClientRect());
}
