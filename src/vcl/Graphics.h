#pragma once
// Drawing: fonts, pens and brushes, the canvas that draws with them on a device context it
// borrows, and the pictures (off-screen images, icons) that can be drawn on a canvas.
//
// GDI ownership: each font, pen and brush object owns the one GDI handle made from its settings,
// remade when a setting changes. A canvas only selects those handles into its device context and
// selects the stock objects back before the context is handed back or an object is remade, so
// nothing selected is ever deleted and nothing is leaked. Off-screen images own their DIB section
// and memory device context.

#include "Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// <windows.h> turns these names into macros of its ANSI/Unicode pairs; the canvas uses them.
#ifdef TextOut
#undef TextOut
#endif

namespace vcl {

class TCanvas;

// Common base of fonts, pens and brushes: settings that tell their user when they change.
class TGraphicsObject : public TPersistent {
public:
  VCL_CLASS_NAME(TGraphicsObject)
  TNotifyEvent OnChange;

protected:
  void Changed();
};

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

class TFont : public TGraphicsObject {
public:
  VCL_CLASS_NAME(TFont)
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& name);
  // Character height in pixels as a negative number (cell height when positive).
  int Height() const { return height_; }
  void SetHeight(int height);
  // Size in points at 96 pixels per inch.
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  BYTE Charset() const { return charset_; }
  void SetCharset(BYTE charset);

  // The GDI font for these settings (the colour is not part of it); owned by this object.
  HFONT Handle() const;
  void Assign(const TPersistent& source) override;
  bool SameAs(const TFont& other) const;

private:
  void Change();
  std::wstring name_ = L"MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  BYTE charset_ = DEFAULT_CHARSET;
  mutable HFONT handle_ = nullptr;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
public:
  VCL_CLASS_NAME(TPen)
  TPen() = default;
  ~TPen() override;
  TPen(const TPen&) = delete;
  TPen& operator=(const TPen&) = delete;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  HPEN Handle() const;
  void Assign(const TPersistent& source) override;

private:
  void Change();
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  mutable HPEN handle_ = nullptr;
};

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
  VCL_CLASS_NAME(TBrush)
  TBrush() = default;
  ~TBrush() override;
  TBrush(const TBrush&) = delete;
  TBrush& operator=(const TBrush&) = delete;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);
  HBRUSH Handle() const;
  void Assign(const TPersistent& source) override;

private:
  void Change();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  mutable HBRUSH handle_ = nullptr;
};

// Something that can be drawn on a canvas: an off-screen image or an icon.
class TGraphic : public TPersistent {
public:
  VCL_CLASS_NAME(TGraphic)
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent);
  // Draws the graphic into `rect` of the canvas, stretched when the sizes differ.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  TNotifyEvent OnChange;

protected:
  void Changed();
  bool transparent_ = false;
};

// Drawing on a device context that the canvas borrows (a window's while it paints, an image's).
// The canvas selects its font, pen and brush into the context whenever its handle is asked for.
class TCanvas : public TPersistent {
public:
  VCL_CLASS_NAME(TCanvas)
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The device context, with the canvas's font, pen and brush selected into it.
  HDC Handle();
  bool HandleAllocated() const { return dc_ != nullptr; }
  // Borrows `dc` (or gives the borrowed one back with nullptr): the stock objects go back first.
  void SetHandle(HDC dc);

  TFont& Font() { return font_; }
  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Lines through the points, leaving out the last one.
  void Polyline(const std::vector<TPoint>& points);
  // An outline with the pen, filled with the brush.
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
  // Fills with the brush, whatever the pen.
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);

  // Text at a point (the top-left of its cell), with the brush as background unless clear.
  void TextOut(int x, int y, const std::wstring& text);
  // Text clipped to `rect`, starting at (x, y).
  void TextRect(const TRect& rect, int x, int y, const std::wstring& text);
  SIZE TextExtent(const std::wstring& text);
  int TextWidth(const std::wstring& text) { return TextExtent(text).cx; }
  int TextHeight(const std::wstring& text) { return TextExtent(text).cy; }

  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const TRect& rect, TGraphic& graphic);
  // Copies `source` rectangle of another canvas into `dest`, stretched when the sizes differ.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  // The bounds of what can be drawn now (the paint's update area, or the whole surface).
  TRect ClipRect();

  // Canvas locking: a paint holds it while it draws.
  void Lock() { ++lockCount_; }
  void Unlock() { --lockCount_; }
  int LockCount() const { return lockCount_; }

protected:
  // Gives derived canvases the chance to make their context on first use.
  virtual void CreateHandle() {}

private:
  enum : std::uint8_t { kFontValid = 1, kPenValid = 2, kBrushValid = 4 };
  void RequireState(std::uint8_t state);
  void DeselectHandles();

  HDC dc_ = nullptr;
  std::uint8_t state_ = 0;
  int lockCount_ = 0;
  TFont font_;
  TPen pen_;
  TBrush brush_;
  HGDIOBJ stockFont_ = nullptr;
  HGDIOBJ stockPen_ = nullptr;
  HGDIOBJ stockBrush_ = nullptr;
};

// Lends a device context to a canvas for one paint, locked; gives it back however the paint ends.
class TCanvasBorrow {
public:
  TCanvasBorrow(TCanvas& canvas, HDC dc) : canvas_(canvas) {
    canvas_.Lock();
    canvas_.SetHandle(dc);
  }
  ~TCanvasBorrow() {
    canvas_.SetHandle(nullptr);
    canvas_.Unlock();
  }
  TCanvasBorrow(const TCanvasBorrow&) = delete;
  TCanvasBorrow& operator=(const TCanvasBorrow&) = delete;

private:
  TCanvas& canvas_;
};

enum TPixelFormat : std::uint8_t { pf24bit, pf32bit };

// An off-screen image: a top-down DIB section of 24 or 32 bits per pixel, with its own canvas
// and direct access to its rows (bytes blue, green, red per pixel, then a fourth at 32 bits).
// New pixels are white.
class TBitmap : public TGraphic {
public:
  VCL_CLASS_NAME(TBitmap)
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  // Keeps the pixels that still fit; new ones are white.
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels kept to the new format.
  void SetPixelFormat(TPixelFormat format);

  TCanvas& Canvas();
  HBITMAP Handle() const { return bitmap_; }
  // Start of row y (0 at the top). Drawing through the canvas is flushed before it is returned.
  std::uint8_t* ScanLine(int y);
  int BytesPerPixel() const { return format_ == pf32bit ? 4 : 3; }
  int Stride() const { return stride_; }

  // With Transparent, pixels of this colour are not drawn; by default the bottom-left pixel's.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);

  void Draw(TCanvas& canvas, const TRect& rect) override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent& source) override;

  // Loads a bitmap resource of `instance`; throws EResNotFound when there is none.
  void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);

private:
  void Recreate(int width, int height, TPixelFormat format);
  HDC MemoryDC();

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pf24bit;
  int stride_ = 0;
  HBITMAP bitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  HDC memoryDC_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
  TColor transparentColor_ = clDefault;  // clDefault: the bottom-left pixel's
};

// An icon, drawn at its own size with its own transparency.
class TIcon : public TGraphic {
public:
  VCL_CLASS_NAME(TIcon)
  TIcon() = default;
  ~TIcon() override;
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return icon_ == nullptr; }
  HICON Handle() const { return icon_; }
  // Takes ownership of `icon`.
  void SetHandle(HICON icon);
  // Loads an icon resource at the given size (0: the system's standard icon size).
  void LoadFromResourceName(HINSTANCE instance, const std::wstring& name, int size = 0);

  void Draw(TCanvas& canvas, const TRect& rect) override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(const TPersistent& source) override;

private:
  HICON icon_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// A holder of one graphic of any kind, or of none.
class TPicture : public TPersistent {
public:
  VCL_CLASS_NAME(TPicture)
  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes a copy of `graphic` (none empties the picture).
  void SetGraphic(const TGraphic* graphic);
  bool HasGraphic() const { return graphic_ != nullptr && !graphic_->Empty(); }
  // The graphic as an image, replacing any other kind of graphic by an empty image.
  TBitmap& Bitmap();
  TIcon& Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  void Assign(const TPersistent& source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  void Adopt(std::unique_ptr<TGraphic> graphic);
  std::unique_ptr<TGraphic> graphic_;
};

// A resource that should be in the program is not.
class EResNotFound : public Exception {
public:
  using Exception::Exception;
};

// Resolves system colours, keeps other values.
inline COLORREF RGBOf(TColor color) { return ColorToRGB(color); }

}  // namespace vcl
