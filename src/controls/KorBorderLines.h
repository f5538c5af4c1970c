#pragma once
// The edges of a control that get a one-pixel line: shared by the page list and the RB controls,
// which both offer it, so that a form using both sees one type.

#include <cstdint>

enum TBorderLine : std::uint8_t { blTop = 1, blBottom = 2, blLeft = 4, blRight = 8 };
// A set of TBorderLine bits.
using TBorderLines = std::uint8_t;
