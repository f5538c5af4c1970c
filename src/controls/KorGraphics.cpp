// The band gradient: one solid brush per band, band edges and colour steps rounded half to even.

#include "KorGraphics.h"

#include <cmath>

using namespace vcl;

namespace {
// Round to nearest, a tie going to the even neighbour (the default floating-point rounding mode).
int Nearest(double value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

bool DrawGradient(TCanvas& target, const TRect& rect, int count, TColor startColor, TColor endColor,
                  TGradientDirection direction) {
  if (count < 1) return false;
  const COLORREF start = ColorToRGB(startColor);
  const COLORREF end = ColorToRGB(endColor);
  const double stepRed = (RedOf(end) - RedOf(start)) / static_cast<double>(count);
  const double stepGreen = (GreenOf(end) - GreenOf(start)) / static_cast<double>(count);
  const double stepBlue = (BlueOf(end) - BlueOf(start)) / static_cast<double>(count);
  const int width = RectWidth(rect);
  const int height = RectHeight(rect);
  const double band = (direction == gdVertical ? height : width) / static_cast<double>(count);

  HDC dc = target.Handle();
  for (int i = 0; i < count; ++i) {
    const int from = Nearest(i * band);
    const int to = Nearest((i + 1) * band);
    if (from == to) continue;  // an empty band paints nothing
    TRect area = direction == gdVertical ? Rect(0, from, width, to) : Rect(from, 0, to, height);
    ::OffsetRect(&area, rect.left, rect.top);
    const COLORREF color = MakeRGB(RedOf(start) + Nearest((i + 1) * stepRed), GreenOf(start) + Nearest((i + 1) * stepGreen),
                                   BlueOf(start) + Nearest((i + 1) * stepBlue));
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
  }
  return true;
}
