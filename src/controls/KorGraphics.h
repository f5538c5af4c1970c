#pragma once
// Band gradients, shared by the header panel and the header label.

#include "vcl/Graphics.h"

#include <cstdint>

// gdVertical: bands stacked top to bottom; gdHorizontal: bands side by side, left to right.
enum TGradientDirection : std::uint8_t { gdVertical = 0, gdHorizontal = 1 };

// Fills `rect` of `target` with `count` solid bands from `startColor` towards `endColor`. Band i
// has channels start + Nearest((i + 1) * (end - start) / count), so the first band is already one
// step from the start and the last is the end colour; band edges are rounded to the nearest pixel,
// so short rectangles have empty bands. System colours are allowed. False, painting nothing, when
// `count` is below 1.
bool DrawGradient(vcl::TCanvas& target, const vcl::TRect& rect, int count, vcl::TColor startColor,
                  vcl::TColor endColor, TGradientDirection direction);
