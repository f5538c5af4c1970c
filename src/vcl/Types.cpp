// Colour conversion: system colours looked up with GetSysColor, clNone and clDefault taken as black.

#include "Types.h"

namespace vcl {

COLORREF ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == clSystemColor) return ::GetSysColor(static_cast<int>(color & 0xFF));
  if (color == clNone || color == clDefault) return 0;
  return color & 0x00FFFFFFu;
}

}  // namespace vcl
