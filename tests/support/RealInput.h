#pragma once
// Input as a user gives it: mouse moves, button presses and releases and keys go through the
// system's input queue (SendInput), so they reach a program as hardware input, in this process or
// in another one. The system then decides, as it does for a user, which window gets them: the
// window under the pointer, the window holding the mouse capture, the focused window.
//
// The desktop and its one cursor are shared by every test that runs at the same time: a test
// using these must take the ctest resource lock "cursor" (see tests/CMakeLists.txt), and should
// place its windows in InputArea(), where no other test puts windows.
//
// These only send. A test whose windows live in its own process lets its application handle
// the input afterwards (test::DeliverInput in GuiSupport.h); another process handles it itself.

#include <windows.h>

#include <string>

namespace test::input {

enum class TButton { Left, Right, Middle };

// The screen area kept for windows that real input is sent to.
RECT InputArea();

// Moves the pointer straight to a screen point; the move ends exactly on that pixel.
void MoveTo(POINT screen);
// Moves the pointer from where it is to a screen point in `steps` equal moves, as a hand does.
void GlideTo(POINT screen, int steps = 6);
void Press(TButton button = TButton::Left);
void Release(TButton button = TButton::Left);
// Moves to the point, then presses and releases there.
void ClickAt(POINT screen, TButton button = TButton::Left);

void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);
// A press and release of one key.
void Tap(WORD virtualKey);
// Types the text as the characters themselves (KEYEVENTF_UNICODE), whatever the keyboard layout.
void Type(const std::wstring& text);

// Releases every mouse button and modifier key still held, so that a failed test leaves no
// button down for the next one.
void ReleaseAll();

// Where the pointer is now.
POINT CursorPos();

}  // namespace test::input
