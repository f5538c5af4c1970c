// The Vista-look face drawing: the frame's pixels written straight into the image's rows, the
// gradients worked out a row at a time, then the glyph and the caption.

#include "KorVISTAEngine.h"

#include <algorithm>
#include <cmath>

using namespace vcl;

namespace {

// Round to nearest, a tie going to the even neighbour (the default floating-point rounding mode).
int Nearest(float value) { return static_cast<int>(std::nearbyint(value)); }

std::uint8_t ClampChannel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Writes one pixel straight into an image's row; pixels outside the image are left out, so faces
// too small for their whole frame still paint what fits.
void PutPixel(TBitmap& image, int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return;
  std::uint8_t* pixel = image.ScanLine(y) + x * image.BytesPerPixel();
  pixel[0] = static_cast<std::uint8_t>(BlueOf(color));
  pixel[1] = static_cast<std::uint8_t>(GreenOf(color));
  pixel[2] = static_cast<std::uint8_t>(RedOf(color));
}

void HorizontalLine(TBitmap& image, int y, int fromX, int toX, TColor color) {
  for (int x = fromX; x <= toX; ++x) PutPixel(image, x, y, color);
}

void VerticalLine(TBitmap& image, int x, int fromY, int toY, TColor color) {
  for (int y = fromY; y <= toY; ++y) PutPixel(image, x, y, color);
}

// The border colour taken one third of the way to white, for the pixels that round the corners.
TColor Lightened(TColor color) {
  const auto lighten = [](int v) {
    const float channel = static_cast<float>(v);
    return Nearest(channel + (255.0f - channel) / 3.0f);
  };
  return MakeRGB(lighten(RedOf(color)), lighten(GreenOf(color)), lighten(BlueOf(color)));
}

// A caption that is all blanks and control characters draws no text.
bool HasVisibleText(const std::wstring& caption) {
  return std::any_of(caption.begin(), caption.end(), [](wchar_t c) { return c > L' '; });
}

constexpr UINT kAlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};

const TVistaFaceColors& FaceColors(int faceRow, bool down, TSmoothColor color) {
  return VistaColors[color][down ? 1 : 0][faceRow];
}

}  // namespace

int VistaFaceRow(bool enabled, TButtonState state) { return enabled ? 1 + static_cast<int>(state) : 0; }

void FillGradientColumn(TBitmap& image, TColor fromColor, TColor toColor, int firstRow, int lastRow) {
  image.SetPixelFormat(pf32bit);
  float red = static_cast<float>(RedOf(fromColor));
  float green = static_cast<float>(GreenOf(fromColor));
  float blue = static_cast<float>(BlueOf(fromColor));
  float redStep = 0.0f;
  float greenStep = 0.0f;
  float blueStep = 0.0f;
  if (lastRow != firstRow) {
    const float span = static_cast<float>(lastRow - firstRow);
    redStep = static_cast<float>(RedOf(toColor) - RedOf(fromColor)) / span;
    greenStep = static_cast<float>(GreenOf(toColor) - GreenOf(fromColor)) / span;
    blueStep = static_cast<float>(BlueOf(toColor) - BlueOf(fromColor)) / span;
  }
  for (int row = firstRow; row <= lastRow; ++row) {
    if (row >= 0 && row < image.Height() && image.Width() > 0) {
      std::uint8_t* pixel = image.ScanLine(row);
      pixel[0] = ClampChannel(Nearest(blue));
      pixel[1] = ClampChannel(Nearest(green));
      pixel[2] = ClampChannel(Nearest(red));
    }
    red += redStep;
    green += greenStep;
    blue += blueStep;
  }
}

void FillSplitGradientColumn(TBitmap& image, TColor a, TColor b, TColor c, TColor d) {
  const int half = image.Height() / 2;
  FillGradientColumn(image, a, b, 0, half - 1);
  FillGradientColumn(image, c, d, half, image.Height() - 1);
}

void GrayscaleBitmap(TBitmap& image) {
  image.SetPixelFormat(pf32bit);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint8_t* pixel = image.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x, pixel += 4) {
      const auto grey = static_cast<std::uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3);
      pixel[0] = pixel[1] = pixel[2] = grey;
    }
  }
}

void DrawVistaBody(TBitmap& face, int faceRow, bool down, TSmoothColor color) {
  const TVistaFaceColors& c = FaceColors(faceRow, down, color);
  const int width = face.Width();
  const int height = face.Height();
  if (width < 3 || height < 4) return;
  TBitmap column(1, height - 3, pf32bit);
  FillSplitGradientColumn(column, c[5], c[6], c[7], c[8]);
  // Row for row down to y = H - 2; the column's last row is repeated on the bottom row, which the
  // frame paints over, so the visible body shows the whole run from c5 on.
  face.Canvas().StretchDraw(Rect(2, 2, width, height - 1), column);
  face.Canvas().CopyRect(Rect(2, height - 1, width, height), face.Canvas(), Rect(2, height - 2, width, height - 1));
}

void DrawVistaFrame(TBitmap& face, int faceRow, bool down, TSmoothColor color) {
  const TVistaFaceColors& c = FaceColors(faceRow, down, color);
  const int w = face.Width();
  const int h = face.Height();
  const TColor border = c[0];

  HorizontalLine(face, 0, 3, w - 4, border);
  HorizontalLine(face, h - 1, 3, w - 4, border);
  for (const TPoint& p : {Point(2, 0), Point(w - 3, 0), Point(2, h - 1), Point(w - 3, h - 1)})
    PutPixel(face, p.x, p.y, border);

  const TColor light = Lightened(border);
  for (const TPoint& p : {Point(1, 0), Point(1, h - 1), Point(w - 2, 0), Point(w - 2, h - 1)})
    PutPixel(face, p.x, p.y, light);

  for (const TPoint& p : {Point(0, 1), Point(0, h - 2), Point(w - 1, 1), Point(w - 1, h - 2)})
    PutPixel(face, p.x, p.y, light);
  for (const TPoint& p : {Point(1, 1), Point(1, h - 2), Point(w - 2, 1), Point(w - 2, h - 2)})
    PutPixel(face, p.x, p.y, border);

  VerticalLine(face, 0, 2, h - 3, border);
  VerticalLine(face, w - 1, 2, h - 3, border);

  HorizontalLine(face, 1, 2, w - 3, c[1]);
  HorizontalLine(face, h - 2, 2, w - 3, c[4]);

  if (h > 4) {
    TBitmap column(1, h - 4, pf32bit);
    FillSplitGradientColumn(column, c[1], c[2], c[3], c[4]);
    face.Canvas().Draw(1, 2, column);
    face.Canvas().Draw(w - 2, 2, column);
  }

  PutPixel(face, w - 1, h - 1, clWhite);
}

void RenderVistaFace(TBitmap& face, int w, int h, bool enabled, bool flat, TButtonState state, bool down,
                     TSmoothColor color) {
  face.SetSize(0, 0);  // a new image, white as the first one was
  face.SetPixelFormat(pf32bit);
  face.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  const int faceRow = VistaFaceRow(enabled, state);
  if (!flat || down || state != bsIdle) {
    DrawVistaBody(face, faceRow, down, color);
    DrawVistaFrame(face, faceRow, down, color);
  }
  for (const TPoint& p : {Point(0, 0), Point(w - 1, 0), Point(0, h - 1), Point(w - 1, h - 1)})
    PutPixel(face, p.x, p.y, clWhite);
}

void DrawVistaButton(TCanvas& canvas, const TRect& rect, const TFont& font, bool enabled, bool flat,
                     const TPicture& glyph, TButtonState state, const std::wstring& caption, TAlignment alignment,
                     TGlyphLayout glyphLayout, bool down, TSmoothColor color) {
  const int w = RectWidth(rect);
  const int h = RectHeight(rect);
  if (w <= 0 || h <= 0) return;
  TBitmap face;
  RenderVistaFace(face, w, h, enabled, flat, state, down, color);
  face.SetTransparentColor(clWhite);
  face.SetTransparent(true);
  canvas.Draw(rect.left, rect.top, face);
  DrawVistaButtonContent(canvas, rect, font, enabled, glyph, caption, alignment, glyphLayout, down);
}

void DrawVistaButtonContent(TCanvas& canvas, const TRect& rect, const TFont& font, bool enabled, const TPicture& glyph,
                            const std::wstring& caption, TAlignment alignment, TGlyphLayout glyphLayout, bool down) {
  const int w = RectWidth(rect);
  const int h = RectHeight(rect);
  if (w <= 0 || h <= 0) return;

  int glyphWidth = 0;
  const bool hasGlyph = glyph.HasGraphic();
  if (hasGlyph) {
    TGraphic& graphic = *glyph.Graphic();
    glyphWidth = graphic.Width();
    const int glyphHeight = graphic.Height();
    int x = w / 2 - glyphWidth / 2;
    if (!caption.empty()) x = glyphLayout == glLeft ? 4 : w - glyphWidth - 4;
    int y = h / 2 - glyphHeight / 2;
    if (down) {
      ++x;
      ++y;
    }
    // Placed within `rect`, so a button drawn anywhere on a canvas keeps its glyph on its face.
    x += rect.left;
    y += rect.top;
    if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic)) {
      TBitmap work(glyphWidth, glyphHeight, pf32bit);
      work.Canvas().CopyRect(Rect(0, 0, glyphWidth, glyphHeight), bitmap->Canvas(),
                             Rect(0, 0, glyphWidth, glyphHeight));
      if (!enabled) GrayscaleBitmap(work);
      work.SetTransparent(true);  // keyed on its bottom-left pixel
      canvas.Draw(x, y, work);
    } else {
      canvas.Draw(x, y, graphic);
    }
  }

  if (!HasVisibleText(caption)) return;
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().Assign(font);
  if (!enabled) canvas.Font().SetColor(clGrayText);
  TRect textRect = Rect(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4);
  if (hasGlyph && glyphLayout == glLeft) textRect.left = rect.left + glyphWidth + 8;
  if (hasGlyph && glyphLayout == glRight) textRect.right = rect.right - glyphWidth - 8;
  ::DrawTextW(canvas.Handle(), caption.c_str(), static_cast<int>(caption.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | kAlignmentFlags[alignment]);
}
