#pragma once
// The Vista-look push button's drawing: a face composed off-screen from a constant colour table
// (rounded frame, side columns, body gradient), then the glyph and the caption. Stateless: every
// temporary image lives only within the call that makes it; a control may keep faces itself.

#include "vcl/Graphics.h"

#include <array>
#include <cstdint>
#include <string>

// Colour scheme of the button; indexes VistaColors.
enum TSmoothColor : std::uint8_t { scUbuntu = 0, scVista = 1 };
// Visual state of the button.
enum TButtonState : std::uint8_t { bsIdle = 0, bsHover = 1, bsPressed = 2 };
// Side of the glyph when there is a caption.
enum TGlyphLayout : std::uint8_t { glLeft = 0, glRight = 1 };

// The nine colours of one face: c0 border, c1 inner top line and start of the side columns' upper
// half, c2 its end, c3 and c4 the lower half (c4 also the inner bottom line), c5..c8 the body's
// upper and lower halves.
using TVistaFaceColors = std::array<vcl::TColor, 9>;

// Indexed [scheme][Down][face row]; face row 0 is disabled, 1 idle, 2 hover, 3 pressed. The two
// all-zero rows (pressed while not Down) paint black.
inline constexpr TVistaFaceColors VistaColors[2][2][4] = {
    {   // scUbuntu
        {   // not Down
            {0x00A7B1BB, 0x00F4F6F8, 0x00F4F6F8, 0x00F2F4F6, 0x00F1F3F6, 0x00E9EDF1, 0x00E8EDF1, 0x00E4E9ED, 0x00E3E7EC},
            {0x008E969D, 0x00F8F9FA, 0x00F5F7F9, 0x00F1F4F6, 0x00EEF1F4, 0x00F0F2F4, 0x00EBEFF2, 0x00E3E8EC, 0x00DCE2E8},
            {0x007D8993, 0x00F1F7FB, 0x00EFF6FB, 0x00EAF3F9, 0x00E6F0F8, 0x00E5EFF7, 0x00DEEDF7, 0x00D5E6F3, 0x00CCE0F0},
            {0, 0, 0, 0, 0, 0, 0, 0, 0},
        },
        {   // Down
            {0x00868C93, 0x00C4CBD1, 0x00D1C9C3, 0x00BFC6CD, 0x00BBC2CA, 0x00D0D7DB, 0x00D0D5DC, 0x00C9CFD5, 0x00C3CAD1},
            {0x00838C95, 0x00C1CBD3, 0x00C0C9D3, 0x00BCC6CF, 0x00B8C2CC, 0x00CED7DD, 0x00CED5DE, 0x00C7CFD7, 0x00C1CAD3},
            {0x00737D87, 0x00B8C9D7, 0x00B7C8D7, 0x00B3C5D3, 0x00AFC2D1, 0x00C6D5E0, 0x00C6D3E0, 0x00BECDDB, 0x00B8C9D7},
            {0x00646F7A, 0x00B0C8DC, 0x00AEC7DB, 0x00AAC4D8, 0x00A7C2D7, 0x00BFD3E3, 0x00BED2E3, 0x00B6CCDF, 0x00AFC8DC},
        },
    },
    {   // scVista
        {   // not Down
            {0x00C1C0BB, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00F4F4F3, 0x00F4F4F3, 0x00F4F4F3, 0x00F4F4F3},
            {0x00808080, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FBFBFB, 0x00EBEBEB, 0x00DDDDDD, 0x00D9D9D9},
            {0x00B98B50, 0x00F9F6F2, 0x00FAF9F3, 0x00FBF1DA, 0x00FCF3E0, 0x00FDF7EC, 0x00FDF1DC, 0x00F9ECCD, 0x00F8DEAF},
            {0, 0, 0, 0, 0, 0, 0, 0, 0},
        },
        {   // Down
            {0x0000FFFF, 0x00C4CBD1, 0x00D1C9C3, 0x00BFC6CD, 0x00BBC2CA, 0x00D0D7DB, 0x00D0D5DC, 0x00C9CFD5, 0x00C3CAD1},
            {0x000000FF, 0x00C1CBD3, 0x00C0C9D3, 0x00BCC6CF, 0x00B8C2CC, 0x00CED7DD, 0x00CED5DE, 0x00C7CFD7, 0x00C1CAD3},
            {0x00008000, 0x00F9CE2C, 0x00F9CE2C, 0x00F9CE2C, 0x00F9CE2C, 0x00FCF5EA, 0x00FBF3E9, 0x00F8E8CE, 0x00EFD9AE},
            {0x00B88E58, 0x00F9CE2C, 0x00F9CE2C, 0x00F9CE2C, 0x00F9CE2C, 0x00FCF5EA, 0x00FBF3E9, 0x00F8E8CE, 0x00EFD9AE},
        },
    },
};

// The face row for a button: 0 when disabled, else 1 + the state.
int VistaFaceRow(bool enabled, TButtonState state);

// Paints a whole button into `rect` of `canvas`: the face (white pixels of it let the canvas show
// through), the glyph (greyed when disabled) and the caption.
void DrawVistaButton(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TFont& font, bool enabled, bool flat,
                     const vcl::TPicture& glyph, TButtonState state, const std::wstring& caption,
                     vcl::TAlignment alignment, TGlyphLayout glyphLayout, bool down, TSmoothColor color);

// Makes `face` the w x h face of a button, 32 bits per pixel; its white pixels are meant to let
// the canvas show through.
void RenderVistaFace(vcl::TBitmap& face, int w, int h, bool enabled, bool flat, TButtonState state, bool down,
                     TSmoothColor color);
// What DrawVistaButton paints over the face: the glyph and the caption.
void DrawVistaButtonContent(vcl::TCanvas& canvas, const vcl::TRect& rect, const vcl::TFont& font, bool enabled,
                            const vcl::TPicture& glyph, const std::wstring& caption, vcl::TAlignment alignment,
                            TGlyphLayout glyphLayout, bool down);

// The body gradient of a face image, at x 2..W-1, y 2..H-1.
void DrawVistaBody(vcl::TBitmap& face, int faceRow, bool down, TSmoothColor color);
// Border, lightened corner pixels, inner lines and side columns of a face image.
void DrawVistaFrame(vcl::TBitmap& face, int faceRow, bool down, TSmoothColor color);
// Column 0 of `image`: its upper half runs from `a` to `b`, its lower half from `c` to `d`.
void FillSplitGradientColumn(vcl::TBitmap& image, vcl::TColor a, vcl::TColor b, vcl::TColor c, vcl::TColor d);
// Rows firstRow..lastRow of column 0 of `image` run from `fromColor` to `toColor`; the image
// becomes 32 bits per pixel.
void FillGradientColumn(vcl::TBitmap& image, vcl::TColor fromColor, vcl::TColor toColor, int firstRow, int lastRow);
// Turns every pixel of `image` grey (the mean of its channels); the image becomes 32 bits per pixel.
void GrayscaleBitmap(vcl::TBitmap& image);
