// Real input through SendInput: absolute pointer coordinates that land on the wanted pixel,
// extended keys flagged, and what is held down remembered for ReleaseAll.

#include "RealInput.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace test::input {

namespace {

// What this module holds down, so that ReleaseAll lets go of it.
std::set<TButton>& HeldButtons() {
  static std::set<TButton> held;
  return held;
}
std::set<WORD>& HeldKeys() {
  static std::set<WORD> held;
  return held;
}

void Send(std::vector<INPUT> inputs) {
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  EXPECT_EQ(sent, inputs.size()) << "SendInput refused input, error " << ::GetLastError();
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  return input;
}

INPUT KeyInput(WORD virtualKey, WORD scan, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  return input;
}

// Absolute coordinates run from 0 to 65535 over the primary screen; the system maps a value v to
// pixel v * size / 65536, rounded down. The smallest v that maps to the pixel lands on it.
LONG Normalized(LONG pixel, int size) {
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + size - 1) / size);
}

DWORD ButtonFlag(TButton button, bool down) {
  switch (button) {
    case TButton::Left: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    case TButton::Right: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case TButton::Middle: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
  }
  return 0;
}

// Keys whose position on the keyboard matters to a program (arrows, Insert, Delete...) are
// "extended" keys: without the flag they would arrive as the numeric keypad's.
bool IsExtendedKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_INSERT: case VK_DELETE: case VK_RCONTROL: case VK_RMENU:
      return true;
    default:
      return false;
  }
}

INPUT VirtualKeyInput(WORD virtualKey, bool down) {
  const WORD scan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  DWORD flags = down ? 0 : KEYEVENTF_KEYUP;
  if (IsExtendedKey(virtualKey)) flags |= KEYEVENTF_EXTENDEDKEY;
  return KeyInput(virtualKey, scan, flags);
}

}  // namespace

RECT InputArea() {
  // Below the host forms of the other GUI tests, which stay above y = 450.
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  return RECT{0, 480, width, height};
}

void MoveTo(POINT screen) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  Send({MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Normalized(screen.x, width),
                   Normalized(screen.y, height))});
}

void GlideTo(POINT screen, int steps) {
  const POINT from = CursorPos();
  for (int step = 1; step <= steps; ++step) {
    MoveTo(POINT{from.x + (screen.x - from.x) * step / steps, from.y + (screen.y - from.y) * step / steps});
  }
}

void Press(TButton button) {
  HeldButtons().insert(button);
  Send({MouseInput(ButtonFlag(button, true))});
}

void Release(TButton button) {
  HeldButtons().erase(button);
  Send({MouseInput(ButtonFlag(button, false))});
}

void ClickAt(POINT screen, TButton button) {
  MoveTo(screen);
  Press(button);
  Release(button);
}

void KeyDown(WORD virtualKey) {
  HeldKeys().insert(virtualKey);
  Send({VirtualKeyInput(virtualKey, true)});
}

void KeyUp(WORD virtualKey) {
  HeldKeys().erase(virtualKey);
  Send({VirtualKeyInput(virtualKey, false)});
}

void Tap(WORD virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

void Type(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE));
    inputs.push_back(KeyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  if (!inputs.empty()) Send(std::move(inputs));
}

void ReleaseAll() {
  const std::set<TButton> buttons = HeldButtons();
  for (TButton button : buttons) Release(button);
  const std::set<WORD> keys = HeldKeys();
  for (WORD key : keys) KeyUp(key);
}

POINT CursorPos() {
  POINT point{};
  ::GetCursorPos(&point);
  return point;
}

}  // namespace test::input
