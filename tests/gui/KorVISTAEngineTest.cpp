// The Vista button's drawing routines, on off-screen images: colour columns, greying, and whole
// faces compared pixel for pixel with pictures worked out from the colour table by hand.

#include "GuiSupport.h"
#include "KorVISTAEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <functional>
#include <map>

using namespace vcl;
using test::ColorText;
using test::PixelOf;

namespace {

// Everything DrawVistaButton is given besides the canvas, the rectangle and the glyph.
struct TLook {
  bool Enabled = true;
  bool Flat = false;
  TButtonState State = bsIdle;
  bool Down = false;
  TSmoothColor Scheme = scVista;
  std::wstring Caption;
  TGlyphLayout Layout = glLeft;
  TAlignment Alignment = taCenter;
};

// A button drawn at `rect` of a W x H image filled with `background`.
std::unique_ptr<TBitmap> DrawButton(const TLook& look, int width, int height, const TPicture& glyph = TPicture(),
                                    TRect rect = Rect(0, 0, 0, 0), TColor background = clSilver) {
  auto image = std::make_unique<TBitmap>(width, height, pf24bit);
  image->Canvas().Brush().SetColor(background);
  image->Canvas().FillRect(Rect(0, 0, width, height));
  if (RectWidth(rect) == 0) rect = Rect(0, 0, width, height);
  TFont font;
  font.SetName(L"Arial");
  font.SetHeight(-13);
  font.SetColor(clRed);
  DrawVistaButton(image->Canvas(), rect, font, look.Enabled, look.Flat, glyph, look.State, look.Caption,
                  look.Alignment, look.Layout, look.Down, look.Scheme);
  return image;
}

// Compares an image with a picture given as one character per pixel.
void ExpectPicture(TBitmap& image, const std::vector<std::string>& rows, const std::map<char, TColor>& legend) {
  ASSERT_EQ(image.Height(), static_cast<int>(rows.size()));
  int mismatches = 0;
  for (int y = 0; y < image.Height(); ++y) {
    ASSERT_EQ(image.Width(), static_cast<int>(rows[y].size()));
    for (int x = 0; x < image.Width(); ++x) {
      const TColor expected = legend.at(rows[y][x]);
      const TColor actual = PixelOf(image, x, y);
      if (actual != expected && ++mismatches <= 10)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << ColorText(actual) << ", expected "
                      << ColorText(expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A 20 x 10 face: border, lightened corner pixels, transparent corners, inner lines and side
// columns ('.' where they are white and let the background through), body rows '1'..'6'.
const std::vector<std::string> kFace20x10 = {
    ".kbbbbbbbbbbbbbbbbk.",
    "kbiiiiiiiiiiiiiiiibk",
    "bs1111111111111111sb",
    "bs2222222222222222sb",
    "bs3333333333333333sb",
    "bs4444444444444444sb",
    "bs5555555555555555sb",
    "bs6666666666666666sb",
    "kbjjjjjjjjjjjjjjjjbk",
    ".kbbbbbbbbbbbbbbbbk.",
};

TEST(VistaEngine, GradientColumnRunsFromFirstToLastRowRoundingTiesToEven) {
  TBitmap column(1, 7, pf24bit);
  // Red 0 to 10 over rows 1..5: 0, 2.5, 5, 7.5, 10; blue 200 to 100.
  FillGradientColumn(column, MakeRGB(0, 40, 200), MakeRGB(10, 40, 100), 1, 5);
  EXPECT_EQ(column.PixelFormat(), pf32bit);
  const TColor expected[] = {clWhite,
                             MakeRGB(0, 40, 200),
                             MakeRGB(2, 40, 175),
                             MakeRGB(5, 40, 150),
                             MakeRGB(8, 40, 125),
                             MakeRGB(10, 40, 100),
                             clWhite};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(PixelOf(column, 0, row), expected[row]) << "row " << row;

  // One row takes the start colour; a run that ends before it starts paints nothing.
  FillGradientColumn(column, clBlue, clRed, 6, 6);
  EXPECT_EQ(PixelOf(column, 0, 6), clBlue);
  FillGradientColumn(column, clBlack, clBlack, 3, 2);
  EXPECT_EQ(PixelOf(column, 0, 2), MakeRGB(2, 40, 175));
  EXPECT_EQ(PixelOf(column, 0, 3), MakeRGB(5, 40, 150));
}

TEST(VistaEngine, SplitColumnFillsTheUpperHalfAndTheLowerHalfSeparately) {
  TBitmap column(1, 5, pf32bit);  // halves: rows 0..1 and 2..4
  FillSplitGradientColumn(column, 0x000010, 0x000020, 0x000040, 0x000080);
  const TColor expected[] = {0x000010, 0x000020, 0x000040, 0x000060, 0x000080};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(PixelOf(column, 0, row), expected[row]) << "row " << row;

  TBitmap single(1, 1, pf32bit);  // no upper half: the lower half's start colour
  FillSplitGradientColumn(single, clRed, clRed, clBlue, clLime);
  EXPECT_EQ(PixelOf(single, 0, 0), clBlue);
}

TEST(VistaEngine, GrayscaleTakesTheTruncatedMeanAndKeepsTheFourthByte) {
  TBitmap image(2, 1, pf24bit);
  image.Canvas().SetPixel(0, 0, MakeRGB(0x11, 0x22, 0x34));  // (17 + 34 + 52) / 3 = 34.33
  image.Canvas().SetPixel(1, 0, MakeRGB(255, 0, 1));         // 256 / 3 = 85.33
  image.SetPixelFormat(pf32bit);
  image.ScanLine(0)[3] = 0x7F;
  GrayscaleBitmap(image);
  EXPECT_EQ(PixelOf(image, 0, 0), MakeRGB(34, 34, 34));
  EXPECT_EQ(PixelOf(image, 1, 0), MakeRGB(85, 85, 85));
  EXPECT_EQ(image.ScanLine(0)[3], 0x7F);
}

TEST(VistaEngine, VistaIdleFaceOnSilverShowsTheBackgroundThroughItsWhiteLines) {
  auto image = DrawButton(TLook{}, 20, 10);
  // Body column of 7 rows: FB, F3, EB | DD, DC (219.67), DA (218.33), D9 (hidden under the frame).
  ExpectPicture(*image, kFace20x10,
                {{'.', clSilver}, {'k', 0xAAAAAA}, {'b', 0x808080}, {'i', clSilver}, {'j', clSilver},
                 {'s', clSilver}, {'1', 0xFBFBFB}, {'2', 0xF3F3F3}, {'3', 0xEBEBEB}, {'4', 0xDDDDDD},
                 {'5', 0xDCDCDC}, {'6', 0xDADADA}});
}

TEST(VistaEngine, DisabledFaceComesFromRowZeroWhateverTheState) {
  for (TButtonState state : {bsIdle, bsHover, bsPressed}) {
    TLook look;
    look.Enabled = false;
    look.State = state;
    auto image = DrawButton(look, 20, 10);
    // c0 $00C1C0BB lightened: red 187 -> 209.67, green 192 -> 213, blue 193 -> 213.67.
    const TColor body = 0xF4F4F3;
    ExpectPicture(*image, kFace20x10,
                  {{'.', clSilver}, {'k', 0xD6D5D2}, {'b', 0xC1C0BB}, {'i', clSilver}, {'j', clSilver},
                   {'s', clSilver}, {'1', body}, {'2', body}, {'3', body}, {'4', body}, {'5', body}, {'6', body}});
  }
}

TEST(VistaEngine, UbuntuIdleFaceHasColouredInnerLinesAndSideColumns) {
  TLook look;
  look.Scheme = scUbuntu;
  auto image = DrawButton(look, 20, 10);
  // Side columns, 6 rows: c1 to c2 in two steps of (blue -1.5, green -1, red -0.5), c3 to c4 in two
  // of (-1.5, -1.5, -1); the halves (blue 246.5, red 249.5; green 242.5, blue 239.5) round to even.
  // Body, 7 rows: c5 to c6 in two steps of (-2.5, -1.5, -1), c7 to c8 in three of (-2.33, -2, -1.33).
  std::vector<std::string> rows = kFace20x10;
  rows[2][1] = rows[2][18] = 'p';
  rows[3][1] = rows[3][18] = 'q';
  rows[4][1] = rows[4][18] = 'r';
  rows[5][1] = rows[5][18] = 't';
  rows[6][1] = rows[6][18] = 'u';
  rows[7][1] = rows[7][18] = 'v';
  // c0 $008E969D lightened: red 157 -> 189.67, green 150 -> 185, blue 142 -> 179.67.
  ExpectPicture(*image, rows,
                {{'.', clSilver}, {'k', 0xB4B9BE}, {'b', 0x8E969D}, {'i', 0xF8F9FA}, {'j', 0xEEF1F4},
                 {'p', 0xF8F9FA}, {'q', 0xF6F8FA}, {'r', 0xF5F7F9}, {'t', 0xF1F4F6}, {'u', 0xF0F2F5},
                 {'v', 0xEEF1F4}, {'1', 0xF0F2F4}, {'2', 0xEEF0F3}, {'3', 0xEBEFF2}, {'4', 0xE3E8EC},
                 {'5', 0xE1E6EB}, {'6', 0xDEE4E9}});
}

TEST(VistaEngine, FaceColoursFollowSchemeDownAndFaceRow) {
  struct TCase {
    TSmoothColor Scheme;
    bool Enabled;
    TButtonState State;
    bool Down;
    TColor Border;
    TColor InnerTop;
  };
  const TCase cases[] = {
      {scUbuntu, true, bsHover, false, 0x7D8993, 0xF1F7FB},
      {scUbuntu, false, bsHover, false, 0xA7B1BB, 0xF4F6F8},
      {scUbuntu, false, bsIdle, true, 0x868C93, 0xC4CBD1},
      {scUbuntu, true, bsIdle, true, 0x838C95, 0xC1CBD3},
      {scUbuntu, true, bsHover, true, 0x737D87, 0xB8C9D7},
      {scUbuntu, true, bsPressed, true, 0x646F7A, 0xB0C8DC},
      {scVista, true, bsHover, false, 0xB98B50, 0xF9F6F2},
      {scVista, false, bsPressed, true, 0x00FFFF, 0xC4CBD1},
      {scVista, true, bsIdle, true, 0x0000FF, 0xC1CBD3},
      {scVista, true, bsHover, true, 0x008000, 0xF9CE2C},
      {scVista, true, bsPressed, true, 0xB88E58, 0xF9CE2C},
  };
  for (const TCase& c : cases) {
    TLook look;
    look.Scheme = c.Scheme;
    look.Enabled = c.Enabled;
    look.State = c.State;
    look.Down = c.Down;
    auto image = DrawButton(look, 20, 10);
    SCOPED_TRACE(testing::Message() << "scheme " << int(c.Scheme) << " enabled " << c.Enabled << " state "
                                    << int(c.State) << " down " << c.Down);
    EXPECT_EQ(ColorText(PixelOf(*image, 10, 0)), ColorText(c.Border));
    EXPECT_EQ(ColorText(PixelOf(*image, 10, 1)), ColorText(c.InnerTop));
  }
}

TEST(VistaEngine, PressedWithoutDownPaintsABlackFace) {
  TLook look;
  look.State = bsPressed;
  auto image = DrawButton(look, 20, 10);
  std::vector<std::string> rows(10, std::string(20, 'b'));
  rows[0] = rows[9] = ".kbbbbbbbbbbbbbbbbk.";
  rows[1][0] = rows[1][19] = rows[8][0] = rows[8][19] = 'k';
  ExpectPicture(*image, rows, {{'.', clSilver}, {'b', clBlack}, {'k', 0x555555}});  // 255 / 3 = 85
}

TEST(VistaEngine, FlatButtonAtRestHasNoFaceButShowsOneWhenHoveredOrDown) {
  TLook look;
  look.Flat = true;
  auto image = DrawButton(look, 20, 10);
  ExpectPicture(*image, std::vector<std::string>(10, std::string(20, '.')), {{'.', clSilver}});

  look.State = bsHover;
  EXPECT_EQ(PixelOf(*DrawButton(look, 20, 10), 10, 0), 0xB98B50u);
  look.State = bsIdle;
  look.Down = true;
  EXPECT_EQ(PixelOf(*DrawButton(look, 20, 10), 10, 0), 0x0000FFu);
}

TEST(VistaEngine, FacesTooSmallForTheirFrameStillPaint) {
  // What fits of the frame, drawn in order over a body that it covers whole: the Ubuntu look, whose
  // inner lines ('i', 'j') and side columns ('s', one row: the lower run's start) are not white.
  struct TCase {
    int Width, Height;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {1, 1, {"."}},
      {2, 1, {".."}},
      {5, 1, {".kbk."}},
      {1, 3, {".", "k", "."}},
      {2, 3, {"..", "bb", ".."}},
      {5, 3, {".kbk.", "kbjbk", ".kbk."}},
      {1, 4, {".", "k", "k", "."}},
      {2, 4, {"..", "bb", "bb", ".."}},
      {5, 4, {".kbk.", "kbibk", "kbjbk", ".kbk."}},
      {1, 5, {".", "k", "b", "k", "."}},
      {2, 5, {"..", "bb", "ss", "bb", ".."}},
      {5, 5, {".kbk.", "kbibk", "bs1sb", "kbjbk", ".kbk."}},
  };
  TLook look;
  look.Scheme = scUbuntu;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    ExpectPicture(*DrawButton(look, c.Width, c.Height), c.Rows,
                  {{'.', clSilver}, {'k', 0xB4B9BE}, {'b', 0x8E969D}, {'i', 0xF8F9FA}, {'j', 0xEEF1F4},
                   {'s', 0xF1F4F6}, {'1', 0xF0F2F4}});
  }
  // Height 5: one body row, one side-column row.
  auto image = DrawButton(TLook{}, 8, 5);
  EXPECT_EQ(PixelOf(*image, 3, 2), 0xFBFBFBu);
  EXPECT_EQ(PixelOf(*image, 3, 0), 0x808080u);
  EXPECT_EQ(PixelOf(*image, 0, 2), 0x808080u);
}

// A 4 x 4 glyph: lime (the bottom-left pixel, hence transparent) with one pixel of $00342211 at (1, 1).
TPicture MakeGlyph() {
  TPicture picture;
  TBitmap& bitmap = picture.Bitmap();
  bitmap.SetSize(4, 4);
  bitmap.Canvas().Brush().SetColor(clLime);
  bitmap.Canvas().FillRect(Rect(0, 0, 4, 4));
  bitmap.Canvas().SetPixel(1, 1, MakeRGB(0x11, 0x22, 0x34));
  return picture;
}

TEST(VistaEngine, GlyphIsPlacedByLayoutCaptionAndDown) {
  TPicture glyph = MakeGlyph();
  struct TCase {
    const wchar_t* Caption;
    TGlyphLayout Layout;
    bool Down;
    int X, Y;  // the glyph's top-left corner on a 40 x 20 button
  };
  const TCase cases[] = {
      {L"", glLeft, false, 18, 8},  {L"", glRight, false, 18, 8},    {L"Go", glLeft, false, 4, 8},
      {L"Go", glRight, false, 32, 8}, {L"Go", glLeft, true, 5, 9},    {L"   ", glRight, false, 32, 8},
  };
  for (const TCase& c : cases) {
    TLook look;
    look.Caption = c.Caption;
    look.Layout = c.Layout;
    look.Down = c.Down;
    look.Flat = true;
    auto image = DrawButton(look, 40, 20, glyph);
    SCOPED_TRACE(testing::Message() << "caption of " << std::wcslen(c.Caption) << " characters, layout "
                                    << int(c.Layout) << ", down " << c.Down);
    EXPECT_EQ(PixelOf(*image, c.X + 1, c.Y + 1), MakeRGB(0x11, 0x22, 0x34));
    if (!c.Down) {
      EXPECT_EQ(PixelOf(*image, c.X, c.Y + 3), clSilver);  // the key colour is left out
    }
  }
}

TEST(VistaEngine, DisabledButtonGreysItsBitmapGlyphAndKeysOnTheGreyedCorner) {
  TPicture glyph = MakeGlyph();
  TLook look;
  look.Enabled = false;
  auto image = DrawButton(look, 20, 10, glyph);  // glyph at (8, 3)
  EXPECT_EQ(PixelOf(*image, 9, 4), MakeRGB(34, 34, 34));
  EXPECT_EQ(PixelOf(*image, 8, 6), 0xF4F4F3u);  // greyed lime is transparent: the disabled body
  EXPECT_EQ(PixelOf(*image, 11, 3), 0xF4F4F3u);
}

TEST(VistaEngine, IconGlyphIsDrawnUnchangedWhenDisabled) {
  const std::vector<std::uint32_t> red(16 * 16, 0x00FF0000);  // 0x00RRGGBB in a 32-bit bitmap
  const std::vector<std::uint8_t> opaque(16 * 2, 0);          // an AND mask of zeros: every pixel drawn
  HBITMAP colour = ::CreateBitmap(16, 16, 1, 32, red.data());
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, opaque.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  TPicture glyph;
  glyph.Icon().SetHandle(::CreateIconIndirect(&info));
  ::DeleteObject(colour);
  ::DeleteObject(mask);
  ASSERT_TRUE(glyph.HasGraphic());

  TLook look;
  look.Enabled = false;
  auto image = DrawButton(look, 40, 30, glyph);  // icon at (12, 7)
  EXPECT_EQ(PixelOf(*image, 20, 15), clRed);
}

TEST(VistaEngine, GlyphIsPlacedWithinARectangleAwayFromTheOrigin) {
  TPicture glyph = MakeGlyph();
  auto image = DrawButton(TLook{}, 40, 30, glyph, Rect(10, 5, 30, 15));  // glyph at (10 + 8, 5 + 3)
  EXPECT_EQ(PixelOf(*image, 19, 9), MakeRGB(0x11, 0x22, 0x34));
  EXPECT_EQ(PixelOf(*image, 10, 5), clSilver);
  EXPECT_EQ(PixelOf(*image, 20, 5), 0x808080u);
}

// Pixels of the caption: the test font is pure red, which no face colour comes near.
struct TInk {
  int Count = 0;
  int Left = INT_MAX;
  int Right = -1;
};
TInk FindInk(TBitmap& image, const std::function<bool(TColor)>& isInk) {
  TInk ink;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (isInk(PixelOf(image, x, y))) {
        ++ink.Count;
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x);
      }
  return ink;
}
bool IsRed(TColor c) { return RedOf(c) > 180 && GreenOf(c) < 90 && BlueOf(c) < 90; }

TEST(VistaEngine, CaptionKeepsItsBlanksDrawsNothingWhenBlankAndStaysPutWhenDown) {
  TLook look;
  look.Scheme = scUbuntu;  // no red in any of its faces
  look.Alignment = taLeftJustify;
  look.Caption = L"   ";
  EXPECT_EQ(FindInk(*DrawButton(look, 80, 24), IsRed).Count, 0);

  look.Caption = L"H";
  const TInk plain = FindInk(*DrawButton(look, 80, 24), IsRed);
  ASSERT_GT(plain.Count, 0);
  EXPECT_GE(plain.Left, 4);
  look.Caption = L" H ";
  const TInk blanks = FindInk(*DrawButton(look, 80, 24), IsRed);
  EXPECT_GT(blanks.Left, plain.Left);  // the leading blank counts

  look.Caption = L"H";
  look.Down = true;
  const TInk down = FindInk(*DrawButton(look, 80, 24), IsRed);
  EXPECT_EQ(down.Left, plain.Left);
  EXPECT_EQ(down.Right, plain.Right);

  look.Down = false;
  look.Alignment = taRightJustify;
  EXPECT_LE(FindInk(*DrawButton(look, 80, 24), IsRed).Right, 80 - 4 - 1);
}

TEST(VistaEngine, DisabledCaptionIsGrayText) {
  TLook look;
  look.Caption = L"HHHH";
  look.Flat = true;
  const TColor gray = ColorToRGB(clGrayText);
  const auto isGray = [gray](TColor c) { return c == gray; };
  EXPECT_EQ(FindInk(*DrawButton(look, 80, 24, TPicture(), Rect(0, 0, 0, 0), clWhite), isGray).Count, 0);
  look.Enabled = false;
  auto image = DrawButton(look, 80, 24, TPicture(), Rect(0, 0, 0, 0), clWhite);
  EXPECT_GT(FindInk(*image, isGray).Count, 0);
  EXPECT_EQ(FindInk(*image, IsRed).Count, 0);
}

}  // namespace
