// Fonts, pens, brushes and the canvas, which puts the stock objects back before a handle goes; off-
// screen images on DIB sections, icons and pictures.

#include "Graphics.h"

#include <algorithm>
#include <cstring>

namespace vcl {

// Wraps GDI fonts, pens, brushes, bitmaps and icons in objects that own their handles, and draws
// with them through a canvas. Setters only record values and drop the stale handle; the next
// Handle() call builds a new one. A change also runs OnChange, which a canvas uses to take its
// tools out of the device context, and RequireState selects them again before the next drawing
// call. Bitmaps keep their pixels in a DIB section selected into a memory context, so GDI calls
// and direct row access work on the same image. A picture owns one graphic of either kind and
// passes its change events on.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// Fonts

TFont::TFont() = default;

// Deletes the font without running OnChange, so it must already be out of any context. TCanvas
// meets this by deselecting in its destructor body, which runs before its font, pen and brush
// members are destroyed.
TFont::~TFont() {
  if (handle_ != nullptr) ::DeleteObject(handle_);
}

// Users hear of the change first, so a canvas can take the old handle out of its context before
// it is deleted.
void TFont::Change() {
  Changed();
  if (handle_ != nullptr) {
    ::DeleteObject(handle_);
    handle_ = nullptr;
  }
}

void TFont::SetName(const std::wstring& name) {
  if (name == name_) return;
  name_ = name;
  Change();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Change();
}

// Converts at a fixed 96 dots per inch. Height is negative when it means character height, hence
// the sign change: -11 gives 11 * 72 / 96 = 8.25, rounded to 8 points.
int TFont::Size() const { return ::MulDiv(-height_, 72, 96); }

// The inverse of Size(), rounded by MulDiv: 8 points give 10.67, stored as -11, and 10 points give
// 13.33, stored as -13. Both read back as the size that was set.
void TFont::SetSize(int points) { SetHeight(-::MulDiv(points, 96, 72)); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();  // the GDI font stays: the colour is the canvas's text colour
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Change();
}

void TFont::SetCharset(BYTE charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Change();
}

// Creates the GDI font on first use and keeps it until Change() drops it. The font object still
// owns the handle, so callers must not delete it.
HFONT TFont::Handle() const {
  if (handle_ == nullptr) {
    handle_ = ::CreateFontW(height_, 0, 0, 0, (style_ & fsBold) ? FW_BOLD : FW_NORMAL, (style_ & fsItalic) ? 1 : 0,
                            (style_ & fsUnderline) ? 1 : 0, (style_ & fsStrikeOut) ? 1 : 0, charset_,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            name_.c_str());
  }
  return handle_;
}

bool TFont::SameAs(const TFont& other) const {
  return name_ == other.name_ && height_ == other.height_ && color_ == other.color_ && style_ == other.style_ &&
         charset_ == other.charset_;
}

void TFont::Assign(const TPersistent& source) {
  const auto* font = dynamic_cast<const TFont*>(&source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Equal fonts return here without an OnChange, so assigning the same font repeatedly causes no
  // reselecting.
  if (font == this || SameAs(*font)) return;
  // Must be worked out before the fields below are overwritten. When only the colour differs, the
  // GDI font is still right and Changed() is enough; otherwise Change() also drops the handle.
  const bool sameHandle = name_ == font->name_ && height_ == font->height_ && style_ == font->style_ &&
                          charset_ == font->charset_;
  name_ = font->name_;
  height_ = font->height_;
  color_ = font->color_;
  style_ = font->style_;
  charset_ = font->charset_;
  if (sameHandle) Changed();
  else Change();
}

// Pens

TPen::~TPen() {
  if (handle_ != nullptr) ::DeleteObject(handle_);
}

// Keeps the order of TFont::Change: listeners deselect the pen first, because GDI does not
// properly delete a pen that is still selected in a context.
void TPen::Change() {
  Changed();
  if (handle_ != nullptr) {
    ::DeleteObject(handle_);
    handle_ = nullptr;
  }
}

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Change();
}

void TPen::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Change();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Change();
}

HPEN TPen::Handle() const {
  if (handle_ == nullptr) {
    // Indexed directly by the pen style, so the entries must stay in the order of the TPenStyle
    // values.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    handle_ = ::CreatePen(kStyles[style_], width_, ColorToRGB(color_));
  }
  return handle_;
}

// Copies the attributes, not the handle: each pen creates and deletes its own. Unlike
// TFont::Assign there is no test for equal values, so listeners are told even when nothing
// differs.
void TPen::Assign(const TPersistent& source) {
  const auto* pen = dynamic_cast<const TPen*>(&source);
  if (pen == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (pen == this) return;
  color_ = pen->color_;
  width_ = pen->width_;
  style_ = pen->style_;
  Change();
}

// Brushes

TBrush::~TBrush() {
  if (handle_ != nullptr) ::DeleteObject(handle_);
}

void TBrush::Change() {
  Changed();
  if (handle_ != nullptr) {
    ::DeleteObject(handle_);
    handle_ = nullptr;
  }
}

void TBrush::SetColor(TColor color) {
  // The style is tested too, because setting the same colour on a clear brush still has to turn it
  // solid.
  if (color == color_ && style_ == bsSolid) return;
  color_ = color;
  style_ = bsSolid;  // giving a brush a colour makes it solid, as one would expect
  Change();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Change();
}

HBRUSH TBrush::Handle() const {
  // The stock null brush belongs to the system. It is returned without being stored in handle_, so
  // Change() and the destructor never try to delete it.
  if (style_ == bsClear) return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  if (handle_ == nullptr) handle_ = ::CreateSolidBrush(ColorToRGB(color_));
  return handle_;
}

void TBrush::Assign(const TPersistent& source) {
  const auto* brush = dynamic_cast<const TBrush*>(&source);
  if (brush == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (brush == this) return;
  color_ = brush->color_;
  style_ = brush->style_;
  Change();
}

// Graphics

void TGraphic::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed();
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// Canvas

TCanvas::TCanvas() {
  // The canvas relies on these three handlers to get old handles out of its context before they
  // are deleted; replacing one breaks that. They capture this, so a canvas must stay at its
  // address.
  font_.OnChange = [this](TObject*) { DeselectHandles(); };
  pen_.OnChange = [this](TObject*) { DeselectHandles(); };
  brush_.OnChange = [this](TObject*) { DeselectHandles(); };
}

TCanvas::~TCanvas() { SetHandle(nullptr); }

// Cleans up the old context before switching, while dc_ still names it. The canvas only borrows
// the context: it is not released or deleted here. Passing null detaches the canvas.
void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  DeselectHandles();
  dc_ = dc;
}

// Selects all three tools first, so that GDI calls made directly on the returned context use the
// canvas's current font, pen and brush.
HDC TCanvas::Handle() {
  RequireState(kFontValid | kPenValid | kBrushValid);
  return dc_;
}

// Puts the stock objects back, so that none of ours stays selected in a context.
void TCanvas::DeselectHandles() {
  // With no state bits set, nothing of ours has been selected since the last reset, so there is
  // nothing to put back.
  if (dc_ != nullptr && state_ != 0) {
    if (stockFont_ != nullptr) ::SelectObject(dc_, stockFont_);
    if (stockPen_ != nullptr) ::SelectObject(dc_, stockPen_);
    if (stockBrush_ != nullptr) ::SelectObject(dc_, stockBrush_);
  }
  // Clears all the bits even if just one tool changed, so the next drawing call selects whatever
  // it needs afresh. This is also how a new font colour reaches the context.
  state_ = 0;
  stockFont_ = stockPen_ = stockBrush_ = nullptr;
}

// Brings the context up to date for the tools named in state, and creates it first if there is
// none. Only missing bits cost work: with the pen already valid, a request for pen and brush
// selects just the brush. Passing 0 merely ensures that a context exists.
void TCanvas::RequireState(std::uint8_t state) {
  if (dc_ == nullptr) CreateHandle();
  if (dc_ == nullptr) throw Exception(L"Le canevas ne permet pas de dessiner");
  const std::uint8_t missing = static_cast<std::uint8_t>(state & ~state_);
  if (missing & kFontValid) {
    HGDIOBJ old = ::SelectObject(dc_, font_.Handle());
    // Only the first object replaced is remembered. It is the one the context held before ours,
    // and DeselectHandles must restore that one.
    if (stockFont_ == nullptr) stockFont_ = old;
    ::SetTextColor(dc_, ColorToRGB(font_.Color()));
  }
  if (missing & kPenValid) {
    HGDIOBJ old = ::SelectObject(dc_, pen_.Handle());
    if (stockPen_ == nullptr) stockPen_ = old;
  }
  if (missing & kBrushValid) {
    HGDIOBJ old = ::SelectObject(dc_, brush_.Handle());
    if (stockBrush_ == nullptr) stockBrush_ = old;
    // The brush also decides the background of text and of the gaps in dashed lines: a solid brush
    // fills them with its colour, any other style leaves what is underneath.
    if (brush_.Style() == bsSolid) {
      ::SetBkColor(dc_, ColorToRGB(brush_.Color()));
      ::SetBkMode(dc_, OPAQUE);
    } else {
      ::SetBkColor(dc_, ~ColorToRGB(brush_.Color()) & 0xFFFFFF);
      ::SetBkMode(dc_, TRANSPARENT);
    }
  }
  state_ |= missing;
}

void TCanvas::MoveTo(int x, int y) {
  RequireState(kPenValid);
  ::MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  // The brush is needed as well as the pen, since the gaps of a broken line use the background
  // colour and mode set with it.
  RequireState(kPenValid | kBrushValid);
  ::LineTo(dc_, x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  RequireState(kPenValid | kBrushValid);
  ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RequireState(kPenValid | kBrushValid);
  ::Rectangle(dc_, left, top, right, bottom);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  RequireState(kPenValid | kBrushValid);
  ::RoundRect(dc_, left, top, right, bottom, cornerWidth, cornerHeight);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  RequireState(kPenValid | kBrushValid);
  ::Ellipse(dc_, left, top, right, bottom);
}

void TCanvas::FillRect(const TRect& rect) {
  RequireState(kBrushValid);
  ::FillRect(dc_, &rect, brush_.Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
  RequireState(kBrushValid);
  ::FrameRect(dc_, &rect, brush_.Handle());
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
  // The font brings the text colour, the brush the background behind the characters. The length is
  // passed explicitly, so the text is not cut at an embedded null character.
  RequireState(kFontValid | kBrushValid);
  ::ExtTextOutW(dc_, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::wstring& text) {
  RequireState(kFontValid | kBrushValid);
  UINT options = ETO_CLIPPED;
  // Fills the whole rectangle, not just the area behind the characters, so old contents vanish
  // even when the text is shorter or empty. A clear brush skips the fill; clipping applies in both
  // cases.
  if (brush_.Style() != bsClear) options |= ETO_OPAQUE;
  ::ExtTextOutW(dc_, x, y, options, &rect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

SIZE TCanvas::TextExtent(const std::wstring& text) {
  RequireState(kFontValid);
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  // Either call may create a context or throw, so both handles are fetched before anything is
  // copied.
  HDC target = Handle();
  HDC from = source.Handle();
  ::SetStretchBltMode(target, COLORONCOLOR);
  ::StretchBlt(target, dest.left, dest.top, RectWidth(dest), RectHeight(dest), from, sourceRect.left,
               sourceRect.top, RectWidth(sourceRect), RectHeight(sourceRect), SRCCOPY);
}

TColor TCanvas::Pixel(int x, int y) {
  // No tool is needed to read or write single pixels, just a context. GetPixel gives CLR_INVALID
  // for a point outside the clipping region.
  RequireState(0);
  return ::GetPixel(dc_, x, y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  RequireState(0);
  ::SetPixelV(dc_, x, y, ColorToRGB(color));
}

TRect TCanvas::ClipRect() {
  RequireState(0);
  TRect rect{};
  ::GetClipBox(dc_, &rect);
  return rect;
}

// Off-screen images

namespace {

// A canvas on an image's memory context.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(HDC dc) { SetHandle(dc); }
};

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  format_ = format;
  SetSize(width, height);
}

TBitmap::~TBitmap() {
  // The order matters: the canvas puts its stock objects back while the context still exists, then
  // the image is swapped out and the context deleted, and only then can the DIB section be
  // deleted, as it is no longer selected.
  canvas_.reset();  // its objects go out of the context first
  if (memoryDC_ != nullptr) {
    ::SelectObject(memoryDC_, oldBitmap_);
    ::DeleteDC(memoryDC_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

// Creates the context on first use and remembers the bitmap it was born with, which must be
// selected again before ours can be deleted. An image that already exists is selected at once.
HDC TBitmap::MemoryDC() {
  if (memoryDC_ == nullptr) {
    memoryDC_ = ::CreateCompatibleDC(nullptr);
    if (memoryDC_ == nullptr) throw Exception(L"Ressources syst\u00e8me insuffisantes");
    oldBitmap_ = ::GetCurrentObject(memoryDC_, OBJ_BITMAP);
    if (bitmap_ != nullptr) ::SelectObject(memoryDC_, bitmap_);
  }
  return memoryDC_;
}

// The canvas is made on demand and then kept: Recreate detaches and reattaches it, so a reference
// to it survives a change of size or format.
TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(MemoryDC());
  return *canvas_;
}

// Replaces the pixel store, keeping the overlapping top left part of the old image; new area is
// white. A width or height of zero or less leaves no bitmap at all. Does not run OnChange, which
// is left to the callers, and makes earlier ScanLine pointers invalid.
void TBitmap::Recreate(int width, int height, TPixelFormat format) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  HBITMAP fresh = nullptr;
  std::uint8_t* bits = nullptr;
  int stride = 0;
  if (width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = format == pf32bit ? 32 : 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    fresh = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // The old image has not been touched yet, so a failure here leaves it as it was.
    if (fresh == nullptr) throw Exception(L"Ressources syst\u00e8me insuffisantes");
    bits = static_cast<std::uint8_t*>(pixels);
    const int bytesPerPixel = format == pf32bit ? 4 : 3;
    // DIB rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15
    // + 3) & ~3 gives a stride of 16.
    stride = (width * bytesPerPixel + 3) & ~3;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = bits + static_cast<size_t>(y) * stride;
      if (bytesPerPixel == 3) {
        std::memset(row, 0xFF, static_cast<size_t>(width) * 3);
      } else {
        for (int x = 0; x < width; ++x) {
          row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0xFF;
          // The fourth byte starts at 0 while the colour bytes are white.
          row[4 * x + 3] = 0;
        }
      }
    }
  }

  HDC dc = MemoryDC();
  if (fresh != nullptr && bitmap_ != nullptr) {
    // Keep what still fits, converted to the new format by GDI.
    HDC copy = ::CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one context at a time, so the new one visits a temporary
    // context for the copy and leaves it before going into the image's own.
    HGDIOBJ previous = ::SelectObject(copy, fresh);
    ::BitBlt(copy, 0, 0, std::min(width, width_), std::min(height, height_), dc, 0, 0, SRCCOPY);
    ::SelectObject(copy, previous);
    ::DeleteDC(copy);
  }
  if (canvas_) canvas_->SetHandle(nullptr);  // its objects leave the context while it changes
  ::SelectObject(dc, fresh != nullptr ? static_cast<HGDIOBJ>(fresh) : oldBitmap_);
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  if (canvas_) canvas_->SetHandle(dc);
  bitmap_ = fresh;
  bits_ = bits;
  stride_ = stride;
  // Without a bitmap both dimensions become 0, so a request for 5 by 0 is recorded as 0 by 0.
  width_ = fresh != nullptr ? width : 0;
  height_ = fresh != nullptr ? height : 0;
  format_ = format;
}

void TBitmap::SetSize(int width, int height) {
  if (width == width_ && height == height_ && (bitmap_ != nullptr || width == 0 || height == 0)) return;
  Recreate(width, height, format_);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  // With no pixels to convert, the format is just noted for the next Recreate, and listeners are
  // not told.
  if (bitmap_ == nullptr) {
    format_ = format;
    return;
  }
  Recreate(width_, height_, format);
  Changed();
}

// Returns the first byte of row y, counted from the top, with pixels stored blue, green, red. GDI
// may still hold drawing calls in its batch, so they are flushed before memory is accessed. The
// pointer holds until the image is next recreated.
std::uint8_t* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= height_ || bits_ == nullptr)
    throw Exception(L"Index de ligne de balayage hors limites (" + std::to_wstring(y) + L")");
  ::GdiFlush();
  return bits_ + static_cast<size_t>(y) * stride_;
}

TColor TBitmap::TransparentColor() {
  if (transparentColor_ != clDefault) return ColorToRGB(transparentColor_);
  if (Empty()) return clWhite;
  // Without an explicit colour, the bottom left pixel decides which colour is see-through. Its
  // bytes are in blue, green, red order, hence the reversed indexes.
  const std::uint8_t* pixel = ScanLine(height_ - 1);
  return MakeRGB(pixel[2], pixel[1], pixel[0]);
}

void TBitmap::SetTransparentColor(TColor color) {
  if (color == transparentColor_) return;
  transparentColor_ = color;
  Changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  HDC target = canvas.Handle();
  HDC source = MemoryDC();
  ::GdiFlush();
  // The transparent path comes first as it handles both plain and stretched drawing. Otherwise an
  // exact fit is a simple copy, and other sizes are scaled by dropping or repeating pixels rather
  // than blending.
  if (transparent_) {
    // gdi32's own entry, which msimg32's TransparentBlt only hands on to: msimg32 is not one of the
    // system's known DLLs, so importing it would make the loader look for it in the program's
    // folder first, before the program can keep DLLs to the system folder.
    ::GdiTransparentBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, width_,
                        height_, TransparentColor());
  } else if (RectWidth(rect) == width_ && RectHeight(rect) == height_) {
    ::BitBlt(target, rect.left, rect.top, width_, height_, source, 0, 0, SRCCOPY);
  } else {
    ::SetStretchBltMode(target, COLORONCOLOR);
    ::StretchBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, width_, height_,
                 SRCCOPY);
  }
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*this);
  return copy;
}

void TBitmap::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TBitmap*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // Takes on the other image's size and format, so both strides match and the pixels, row padding
  // included, can be copied in one block.
  Recreate(other->width_, other->height_, other->format_);
  if (bits_ != nullptr && other->bits_ != nullptr) {
    ::GdiFlush();
    std::memcpy(bits_, other->bits_, static_cast<size_t>(stride_) * height_);
  }
  transparent_ = other->transparent_;
  transparentColor_ = other->transparentColor_;
  Changed();
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
  HBITMAP loaded = static_cast<HBITMAP>(::LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (loaded == nullptr) throw EResNotFound(L"Ressource " + name + L" introuvable");
  BITMAP info{};
  ::GetObjectW(loaded, sizeof info, &info);
  // Empties the image first, so the next call has no old pixels to carry over. The bitmap's own
  // format_ is kept, and the BitBlt below converts the resource to it.
  Recreate(0, 0, format_);
  Recreate(info.bmWidth, std::abs(info.bmHeight), format_);
  HDC from = ::CreateCompatibleDC(nullptr);
  HGDIOBJ previous = ::SelectObject(from, loaded);
  ::BitBlt(MemoryDC(), 0, 0, width_, height_, from, 0, 0, SRCCOPY);
  ::SelectObject(from, previous);
  ::DeleteDC(from);
  ::DeleteObject(loaded);
  Changed();
}

// Icons

TIcon::~TIcon() {
  if (icon_ != nullptr) ::DestroyIcon(icon_);
}

// Takes ownership of the icon: it is destroyed when replaced or with this object, so the caller
// must not destroy it or pass a shared one. Null empties the object and sets its size to 0 by 0.
void TIcon::SetHandle(HICON icon) {
  if (icon == icon_) return;
  if (icon_ != nullptr) ::DestroyIcon(icon_);
  icon_ = icon;
  width_ = height_ = 0;
  ICONINFO info{};
  if (icon_ != nullptr && ::GetIconInfo(icon_, &info)) {
    BITMAP bitmap{};
    if (info.hbmColor != nullptr) {
      ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
      width_ = bitmap.bmWidth;
      height_ = bitmap.bmHeight;
    } else if (info.hbmMask != nullptr) {
      ::GetObjectW(info.hbmMask, sizeof bitmap, &bitmap);
      width_ = bitmap.bmWidth;
      // An icon without a colour bitmap stacks its two masks in one bitmap of double height, so a
      // 32 by 64 mask means a 32 by 32 icon.
      height_ = bitmap.bmHeight / 2;
    }
    // GetIconInfo creates these bitmaps for the caller, so they would leak if not deleted here.
    if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  }
  Changed();
}

// A size of 0 asks for the system's default icon size. A missing resource throws before SetHandle,
// so the current icon is kept.
void TIcon::LoadFromResourceName(HINSTANCE instance, const std::wstring& name, int size) {
  HICON icon = static_cast<HICON>(
      ::LoadImageW(instance, name.c_str(), IMAGE_ICON, size, size, size == 0 ? LR_DEFAULTSIZE : 0));
  if (icon == nullptr) throw EResNotFound(L"Ressource " + name + L" introuvable");
  SetHandle(icon);
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  if (icon_ == nullptr) return;
  ::DrawIconEx(canvas.Handle(), rect.left, rect.top, icon_, RectWidth(rect), RectHeight(rect), 0, nullptr, DI_NORMAL);
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
  auto copy = std::make_unique<TIcon>();
  copy->Assign(*this);
  return copy;
}

void TIcon::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TIcon*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // Copies the icon, because both objects destroy their own handle; sharing one would destroy it
  // twice.
  SetHandle(other->icon_ != nullptr ? static_cast<HICON>(::CopyImage(other->icon_, IMAGE_ICON, 0, 0, 0)) : nullptr);
  transparent_ = other->transparent_;
}

// Pictures

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

// Takes ownership of the graphic, destroying the previous one, so references from Bitmap() or
// Icon() become invalid. Later changes to the graphic are passed on as changes of the picture.
// Null leaves the picture empty.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
  // Passing the picture's own graphic changes nothing. Any other is cloned, so the caller keeps
  // its object and later edits to it do not show here.
  if (graphic == graphic_.get()) return;
  Adopt(graphic != nullptr ? graphic->Clone() : nullptr);
}

// Not a plain getter: if the picture is empty or holds another kind of graphic, that is replaced
// by an empty bitmap and OnChange runs. Check the kind first if an icon must survive. Icon() works
// the same way.
TBitmap& TPicture::Bitmap() {
  if (dynamic_cast<TBitmap*>(graphic_.get()) == nullptr) Adopt(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

TIcon& TPicture::Icon() {
  if (dynamic_cast<TIcon*>(graphic_.get()) == nullptr) Adopt(std::make_unique<TIcon>());
  return static_cast<TIcon&>(*graphic_);
}

void TPicture::Assign(const TPersistent& source) {
  if (const auto* picture = dynamic_cast<const TPicture*>(&source)) {
    // An empty source picture gives a null graphic, which empties this one too.
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

}  // namespace vcl
