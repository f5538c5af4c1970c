#pragma once
// Helpers for tests of windows and drawing: an application object for the whole test program, a
// shown form to put controls on, real window messages, and pixels read from off-screen images.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Errors and message boxes that reached the application during the current test.
std::vector<std::wstring>& ReportedErrors();
std::vector<std::wstring>& ShownMessageBoxes();

// A shown form of 600 x 400 at (50, 50) holding the controls under test; freed with its controls.
class THostForm {
public:
  THostForm();
  ~THostForm();
  THostForm(const THostForm&) = delete;
  THostForm& operator=(const THostForm&) = delete;
  vcl::TForm& Form() { return *form_; }
  vcl::TForm* operator->() { return form_; }

private:
  vcl::TForm* form_;
};

// Lets the application handle the messages waiting now.
void PumpMessages();
// Pumps messages for `milliseconds`.
void PumpFor(int milliseconds);

// Sends a mouse message to a control at its client point (x, y), as Windows would: to its own
// window, or to its parent's for a windowless control. `keys` are the MK_ flags of the message.
void SendMouse(vcl::TControl& control, UINT msg, int x, int y, WPARAM keys = 0);
// Sends a key message to a windowed control.
void SendKey(vcl::TWinControl& control, UINT msg, WPARAM key);

// Lets the application handle the real input sent so far (RealInput.h) and what it set off.
void DeliverInput();
// Real input for one test: lets go of every button and key at the end, so that a failing test
// leaves nothing held for the next, and parks the pointer outside the test's windows.
class TRealInputScope {
public:
  TRealInputScope();
  ~TRealInputScope();
  TRealInputScope(const TRealInputScope&) = delete;
  TRealInputScope& operator=(const TRealInputScope&) = delete;
};
// Places a form in the screen area kept for real input, at (x, y) of that area.
void PlaceInInputArea(vcl::TCustomForm& form, int x, int y);
// The screen point of a control's client point.
POINT ScreenPointOf(const vcl::TControl& control, int x, int y);

// The control's client area as the control paints it (WM_PRINTCLIENT), in a 24-bit image.
std::unique_ptr<vcl::TBitmap> PaintToBitmap(vcl::TWinControl& control);
// A window and every window inside it, each painted where it shows (WM_PRINTCLIENT), in one image
// of the window's client area: what the user sees of it.
std::unique_ptr<vcl::TBitmap> PaintWindowTree(vcl::TWinControl& control);
// A windowless control as its parent paints it, cut out of the parent's image.
std::unique_ptr<vcl::TBitmap> PaintToBitmap(vcl::TGraphicControl& control);

// The smallest rectangle of `area` holding every point (x, y) for which `matches` holds; none when
// no point does.
std::optional<vcl::TRect> BoundsOfPoints(const vcl::TRect& area, const std::function<bool(int x, int y)>& matches);
// The smallest rectangle holding every pixel in which two images of one size differ.
std::optional<vcl::TRect> DifferenceBox(vcl::TBitmap& a, vcl::TBitmap& b);

// Pixel (x, y) of an image as $00BBGGRR, read from its rows.
vcl::TColor PixelOf(vcl::TBitmap& bitmap, int x, int y);
std::string ColorText(vcl::TColor color);

// GDI objects the process holds now.
int GdiObjectCount();
// How many more GDI objects the process holds after `rounds` runs of `round` than before them,
// after two runs to warm up. A native control's library makes a few objects on its own time (a
// cached window DC, a font for its first painting of a kind), and under load one of those can
// fall between two counts whatever the code under test does; a leak grows with every round, so a
// test allows a few objects over many rounds.
int GdiObjectsLeftAfter(const std::function<void()>& round, int rounds);

}  // namespace test
