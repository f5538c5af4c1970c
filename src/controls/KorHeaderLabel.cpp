// The header label and its line options: the caption, embossed when disabled, then its strike line
// or underline, plain, etched or graded.

#include "KorHeaderLabel.h"

#include "KorGraphics.h"

using namespace vcl;

namespace {
constexpr UINT kAlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
constexpr int kGradientBands = 256;
// The plain strike line's gap to the text, which TextLineSpace does not change.
constexpr int kPlainLineGap = 5;
}  // namespace

// TLineOptions

void TLineOptions::SetLineStyle(TLineStyle style) {
  if (style == lineStyle_) return;
  lineStyle_ = style;
  Changed();
}

void TLineOptions::SetLinePosition(TLinePosition position) {
  if (position == linePosition_) return;
  linePosition_ = position;
  Changed();
}

void TLineOptions::SetBorderSpace(int space) {
  if (space == borderSpace_) return;
  borderSpace_ = space;
  Changed();
}

void TLineOptions::SetTextLineSpace(int space) {
  if (space == textLineSpace_) return;
  textLineSpace_ = space;
  Changed();
}

void TLineOptions::SetGradientStartColor(TColor color) {
  if (color == gradientStartColor_) return;
  gradientStartColor_ = color;
  Changed();
}

void TLineOptions::SetGradientEndColor(TColor color) {
  if (color == gradientEndColor_) return;
  gradientEndColor_ = color;
  Changed();
}

void TLineOptions::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TLineOptions*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  lineStyle_ = other->lineStyle_;
  linePosition_ = other->linePosition_;
  borderSpace_ = other->borderSpace_;
  textLineSpace_ = other->textLineSpace_;
  gradientStartColor_ = other->gradientStartColor_;
  gradientEndColor_ = other->gradientEndColor_;
}

void TLineOptions::Changed() {
  if (owner_ != nullptr) owner_->Invalidate();
}

// TKorHeaderLabel

TKorHeaderLabel::TKorHeaderLabel(TComponent* owner) : TCustomLabel(owner) {
  UpdateBoundsFields(Left(), Top(), 200, 17);
  SetAlignment(taLeftJustify);
  SetAutoSize(false);
  SetTransparent(true);
}

TKorHeaderLabel::~TKorHeaderLabel() = default;

void TKorHeaderLabel::SetLineOptions(const TLineOptions& options) {
  if (&options == &lineOptions_) return;
  lineOptions_.Assign(options);
  Invalidate();
}

void TKorHeaderLabel::Paint() {
  TCanvas& canvas = Canvas();
  const int width = Width();
  const int height = Height();
  canvas.Font().Assign(Font());
  if (Transparent()) {
    canvas.Brush().SetStyle(bsClear);
  } else {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(Rect(0, 0, width, height));
  }

  // No DT_NOPREFIX: an ampersand underlines the next character.
  const std::wstring caption = Caption();
  const UINT flags = kAlignmentFlags[Alignment()] | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
  const auto drawCaption = [&](TRect rect) {
    ::DrawTextW(canvas.Handle(), caption.c_str(), static_cast<int>(caption.size()), &rect, flags);
  };
  const TRect text = Rect(2, 0, width - 2, height);
  if (!Enabled()) {
    // The white copy's rectangle is moved as a whole, so that the copy lies one pixel right and
    // down whatever the alignment.
    TRect copy = text;
    ::OffsetRect(&copy, 1, 1);
    canvas.Font().SetColor(clWhite);
    drawCaption(copy);
    canvas.Font().SetColor(clGray);
  }
  drawCaption(text);
  DrawLine(canvas.TextWidth(caption));
}

// Draws the line of the current options; positions count from the label's edges, not the text's.
void TKorHeaderLabel::DrawLine(int textWidth) {
  TCanvas& canvas = Canvas();
  const TLineOptions& options = lineOptions_;
  const int width = Width();
  const int height = Height();
  const int middle = height / 2;
  const int border = options.BorderSpace();
  const int space = options.TextLineSpace();
  const TColor start = options.GradientStartColor();
  const TColor end = options.GradientEndColor();
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(start);

  // A segment whose right end is not right of its left end (a caption wider than the room left)
  // is left out: drawn, it would run back across the text.
  const auto plain = [&](int left, int right, int row) {
    if (right > left) canvas.Rectangle(left, row, right, row + 1);
  };
  const auto etched = [&](int left, int right) {
    if (right <= left) return;
    canvas.Pen().SetColor(clBtnShadow);
    canvas.Polyline({Point(left, middle + 1), Point(left, middle), Point(right, middle)});
    canvas.Pen().SetColor(clBtnHighlight);
    canvas.Polyline({Point(right, middle), Point(right, middle + 1), Point(left, middle + 1)});
  };
  const auto gradient = [&](int left, int right, TColor from, TColor to) {
    if (right > left) DrawGradient(canvas, Rect(left, middle, right, middle + 1), kGradientBands, from, to, gdHorizontal);
  };

  if (options.LinePosition() == lpUnder) {
    if (options.LineStyle() == lsGradient)
      DrawGradient(canvas, Rect(0, height - 1, width, height), kGradientBands, start, end, gdHorizontal);
    else
      plain(0, width, height - 1);
    return;
  }

  switch (options.LineStyle()) {
    case lsStandard:
      switch (Alignment()) {
        case taLeftJustify: plain(textWidth + kPlainLineGap, width - border, middle); break;
        case taRightJustify: plain(border, width - textWidth - kPlainLineGap, middle); break;
        case taCenter: {
          const int gap = (width - textWidth - 2 * kPlainLineGap) / 2;
          plain(border, gap, middle);
          plain(width - gap, width - border, middle);
          break;
        }
      }
      break;
    case lsBeveled:
      switch (Alignment()) {
        case taLeftJustify: etched(textWidth + space, width - border); break;
        case taRightJustify: etched(border, width - textWidth - space); break;
        case taCenter: {
          const int gap = (width - textWidth - 2 * space) / 2;
          etched(border, gap);
          etched(width - gap, width - border);
          break;
        }
      }
      break;
    case lsGradient:
      // The gradient always starts next to the text and fades towards the label's edge.
      switch (Alignment()) {
        case taLeftJustify: gradient(textWidth + space, width - border, start, end); break;
        case taRightJustify: gradient(border, width - textWidth - space, end, start); break;
        case taCenter: {
          const int gap = (width - textWidth - 2 * space) / 2;
          gradient(border, gap, end, start);
          gradient(width - gap, width - border, start, end);
          break;
        }
      }
      break;
  }
}

void TKorHeaderLabel::Dispatch(TMessage& message) {
  TCustomLabel::Dispatch(message);
  if (message.Msg == WM_ENABLE) Invalidate();
}

void TKorHeaderLabel::CMMouseEnter(TMessage&) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKorHeaderLabel::CMMouseLeave(TMessage&) {
  if (OnMouseLeave) OnMouseLeave(this);
}
