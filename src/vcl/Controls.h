#pragma once
// Controls: windowless ones (TGraphicControl) that paint on their parent and get their mouse
// input through it, and windowed ones (TWinControl) that own a window. TCustomControl adds the
// canvas and the double-buffered Paint that the library's controls are drawn with.
//
// Messages: every message, a real window message or a notification of this layer (CM_...), goes
// through the control's WindowProc (by default its WndProc), then Dispatch, a short switch that
// calls one virtual method per message, and ends in DefaultHandler. Perform sends a message
// straight to a control. A parent hands the notifications of its child controls (WM_COMMAND,
// WM_NOTIFY) to the child that sent them, as CN_COMMAND and CN_NOTIFY. Error policy: no C++
// exception leaves a window procedure; the application's HandleException shows it in the default
// error box.

#include "BackBuffer.h"
#include "Graphics.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

class TWinControl;
class TCustomForm;

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

// Notifications of this layer, sent with Perform. LParam of CM_MOUSEENTER and CM_MOUSELEAVE is the
// control the mouse entered or left when a child passes the notice on to its parent, else 0.
enum : UINT {
  CM_BASE = 0xB000,
  CM_ENABLEDCHANGED = CM_BASE + 1,
  CM_COLORCHANGED,
  CM_FONTCHANGED,
  CM_TEXTCHANGED,
  CM_VISIBLECHANGED,
  CM_PARENTCOLORCHANGED,
  CM_PARENTFONTCHANGED,
  CM_MOUSEENTER,
  CM_MOUSELEAVE,
  CM_FOCUSCHANGED,   // LParam: the control that has the focus now
  CM_DESIGNHITTEST,  // LParam: the point, packed as for mouse messages; Result 1 when the control takes it
  CM_ENTER,
  CM_EXIT,
  CM_RELEASE,        // posted to a form to destroy it once its messages are done
  CM_DIALOGKEY,      // WParam: Enter or Escape; sent to a form, which asks its controls; Result 1 when one took it
};

// A child control's notification (WM_COMMAND, WM_NOTIFY), handed by the parent that got it to the
// child it came from, with the same WParam and LParam: a control handles its own notifications.
enum : UINT {
  CN_BASE = 0xBC00,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_NOTIFY = CN_BASE + WM_NOTIFY,
  CN_LAST = 0xBFFF,
};

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Window frames; panels use the first two.
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = std::uint8_t;

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

enum TShiftFlag : std::uint16_t {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = std::uint16_t;

// What a control class is and does.
enum TControlStyleFlag : std::uint32_t {
  csAcceptsControls = 1u << 0,  // may hold child controls
  csCaptureMouse = 1u << 1,     // keeps the mouse while a button is held
  csClickEvents = 1u << 2,      // a press and release on it is a click
  csFramed = 1u << 3,
  csSetCaption = 1u << 4,       // takes its name as caption
  csOpaque = 1u << 5,           // paints its whole area: repaints need no erase
  csDoubleClicks = 1u << 6,     // gets double clicks; otherwise a double click is a second press
  csNoDesignVisible = 1u << 7,  // not shown in a designer while invisible
  csReplicatable = 1u << 8,
  csNoStdEvents = 1u << 9,
};
using TControlStyle = std::uint32_t;

// What a control is doing now.
enum TControlStateFlag : std::uint32_t {
  csLButtonDown = 1u << 0,
  csClicked = 1u << 1,  // a left press on it may still become a click
  csAlignmentNeeded = 1u << 2,
  csFocusing = 1u << 3,
  csCreating = 1u << 4,
  csPaintCopy = 1u << 5,
  csCustomPaint = 1u << 6,
};
using TControlState = std::uint32_t;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, wchar_t& key)>;

// A control could not do what it was asked.
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

class TControl : public TComponent {
public:
  VCL_CLASS_NAME(TControl)
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, RectWidth(r), RectHeight(r)); }
  // The area inside the control, from (0, 0).
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return RectWidth(ClientRect()); }
  int ClientHeight() const { return RectHeight(ClientRect()); }
  virtual void SetClientSize(int width, int height);
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors = akLeft | akTop;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Asks the parent to bring the control into view first (a page list makes a page its active
  // page), then makes it visible, unless the parent decides that itself.
  void Show();
  void Hide() { SetVisible(false); }
  // Visible, and its parents shown.
  virtual bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool parentColor);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont);

  std::wstring Caption() const { return GetText(); }
  void SetCaption(const std::wstring& caption) { SetText(caption); }
  virtual std::wstring GetText() const { return text_; }
  virtual void SetText(const std::wstring& text);

  std::wstring Hint;
  bool ShowHint = false;
  bool ParentShowHint = true;

  TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  TControlState ControlState = 0;

  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  // Sends a message straight to the control (through WindowProc) and returns its result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Where the control's messages go first; a hook may replace it and call the saved one.
  std::function<void(TMessage&)> WindowProc;
  virtual void WndProc(TMessage& message);

  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }

  virtual bool IsWindowed() const { return false; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnResize;

  // Fires OnClick: what a click on the control does.
  virtual void Click();

protected:
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Resize();

  // The message switch: one method per message, the rest to DefaultHandler.
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  virtual void CMEnabledChanged(TMessage& message);
  virtual void CMColorChanged(TMessage& message);
  virtual void CMFontChanged(TMessage& message);
  virtual void CMTextChanged(TMessage& message);
  virtual void CMVisibleChanged(TMessage& message);
  virtual void CMParentColorChanged(TMessage& message);
  virtual void CMParentFontChanged(TMessage& message);
  // By default the notice goes on to the parent, naming this control.
  virtual void CMMouseEnter(TMessage& message);
  virtual void CMMouseLeave(TMessage& message);
  virtual void CMFocusChanged(TMessage& message);
  virtual void CMDesignHitTest(TMessage& message) { message.Result = 0; }

  void Loaded() override;
  void BeforeDestroy() override;
  // Places the control at the top or the bottom of its parent's children.
  virtual void SetZOrder(bool topmost);
  // Asks the parent to arrange its aligned children again.
  void RequestAlign();
  // The control's area in its parent changed: the parent repaints both places.
  void InvalidateInParent(const TRect& area);
  void UpdateBoundsFields(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
  }
  void SetTextField(const std::wstring& text) { text_ = text; }

private:
  void HandleMouse(TMessage& message, TMouseButton button, bool down, bool doubleClick);
  friend class TWinControl;

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = true;
  TFont font_;
  bool parentFont_ = true;
  std::wstring text_;
};

// The keyboard and mouse flags of a mouse message's WParam.
TShiftState KeysToShiftState(WPARAM keys);
// The shift keys held now.
TShiftState KeyboardShiftState();

// The form a control stands on (its topmost parent, when that is a form), or none.
TCustomForm* GetParentForm(const TControl* control);

// The control that holds the mouse capture (a windowless one through its parent's window), or
// none, also when a window that is no control of ours holds it.
TControl* GetCaptureControl();

// A windowless control: paints on its parent's canvas, in its own coordinates.
class TGraphicControl : public TControl {
public:
  VCL_CLASS_NAME(TGraphicControl)
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  TCanvas& Canvas() { return canvas_; }

protected:
  virtual void Paint() {}
  void Dispatch(TMessage& message) override;

private:
  TCanvas canvas_;
};

struct TCreateParams {
  std::wstring Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  UINT ClassStyle = 0;
  std::wstring WinClassName;
  std::wstring SystemClass;  // the system class a subclassing control builds on, if any
  HICON ClassIcon = nullptr;       // the window class's icons, when its windows have one
  HICON ClassSmallIcon = nullptr;
};

class TWinControl : public TControl {
public:
  VCL_CLASS_NAME(TWinControl)
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  // Made on a system window class (a push button, a tree view): the system's procedure handles
  // its messages after ours, mouse capture included.
  bool IsSystemControl() const { return defWndProc_ != ::DefWindowProcW; }

  // The window, made when first asked for (the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  // The control that owns `window`, or none.
  static TWinControl* FindControl(HWND window);

  // Child controls: windowless ones first, then windowed ones, each in insertion (z) order.
  int ControlCount() const { return static_cast<int>(controls_.size() + winControls_.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // The child at a client point (topmost first), or none.
  TControl* ControlAtPos(TPoint point, bool allowDisabled, bool allowWinControls = false) const;

  void SetBounds(int left, int top, int width, int height) override;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  bool Showing() const override;
  void SetText(const std::wstring& text) override;

  void Invalidate() override;
  void Update() override;
  void Repaint() override;

  // Arranges the aligned children within the client area.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool TabStop = false;
  int TabOrder = -1;
  bool DoubleBuffered = false;

  // The first child that can take the focus, in tab order (then child order), or none.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Sends a message to every child control.
  void Broadcast(TMessage& message);
  // Sends a notification to every child control.
  void NotifyControls(UINT msg);

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  // Paints the windowless children over what the control itself painted on `dc`.
  void PaintControls(HDC dc, TControl* first);

  void WndProc(TMessage& message) override;

protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void CreateHandle();
  // Makes the control a subclass of a system window class (a push button, a tree view).
  void CreateSubClass(TCreateParams& params, const wchar_t* systemClass);
  virtual void DestroyWnd();
  // Makes the window again (and its children's), when a change needs a fresh one.
  void RecreateWnd();
  // Called once the window exists.
  virtual void CreateWindowHandleDone() {}

  // Shrinks the area the children are aligned in (borders, bevels).
  virtual void AdjustClientRect(TRect& /*rect*/) {}
  // Places the aligned children within `rect`; `control` is the one that asked, or none.
  virtual void AlignControls(TControl* control, TRect& rect);
  // A child asks to be brought into view.
  virtual void ShowControl(TControl* control);
  // Whether this control alone decides if `child` is visible: Show() on the child then only asks
  // (a page list shows one page at a time, and its OnChanging may refuse a page).
  virtual bool DecidesVisibilityOf(const TControl* /*child*/) const { return false; }

  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMFocusChanged(TMessage& message) override;
  virtual void WMPaint(TMessage& message);
  virtual void WMEraseBkgnd(TMessage& message);
  virtual void WMSize(TMessage& message);
  virtual void WMWindowPosChanged(TMessage& message);
  virtual void WMSetFocus(TMessage& message);
  virtual void WMKillFocus(TMessage& message);
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(wchar_t& key);
  virtual void DoEnter();
  virtual void DoExit();
  // Paints the control itself on `dc` (the windowless children come after).
  virtual void PaintWindow(HDC dc);

  void Loaded() override;
  void SetZOrder(bool topmost) override;

  // Paints the whole control (itself and its windowless children) on `dc`, through an
  // off-screen image when the control is double-buffered.
  void PaintHandler(HDC dc);
  // Fills `dc` with the control's colour over its client area.
  void EraseBackground(HDC dc);

  WNDPROC DefWndProc() const { return defWndProc_; }

private:
  friend class TControl;
  friend class TApplication;
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  bool RouteMouseToChild(TMessage& message);
  bool ReflectNotification(TMessage& message);
  // Whether the layer paints the window (itself or windowless children), not the system class.
  bool PaintsItself() const;
  void UpdateBoundsFromWindow();
  void DoAlign(TAlign align, TRect& rect);
  void MakeChildHandles();

  HWND handle_ = nullptr;
  WNDPROC defWndProc_ = ::DefWindowProcW;
  std::vector<TControl*> controls_;     // windowless children
  std::vector<TWinControl*> winControls_;
  int alignDisabled_ = 0;
  bool aligning_ = false;
  bool trackingLeave_ = false;
  // The double-buffered paint's off-screen image, kept while the window lives.
  TBackBuffer backBuffer_;
  bool backBufferInUse_ = false;
};

// A windowed control with a canvas that draws itself in Paint, double-buffered.
class TCustomControl : public TWinControl {
public:
  VCL_CLASS_NAME(TCustomControl)
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas& Canvas() { return canvas_; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

private:
  TCanvas canvas_;
};

}  // namespace vcl
