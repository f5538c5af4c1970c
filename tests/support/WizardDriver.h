#pragma once
// KVCLInstall.exe started as its own process and driven as a user drives it: the pointer and the
// keyboard through the system's input queue (RealInput.h), at the screen points where the
// wizard's layout puts its controls. Nothing is ever sent to its controls; what the test reads it
// reads as an onlooker would: window texts, positions, visibility and enabled states, the text of
// its process log (WM_GETTEXT, which changes nothing), its message boxes and its exit code.
//
// The desktop is shared with tests running at the same time: the wizard is made topmost and put
// in the screen's upper right corner, away from the other tests' windows. Tests using this send
// real input and look for IDE windows on the desktop: they take the ctest resource locks "cursor"
// and "ide_windows".

#include "vcl/OwnedHandle.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

using namespace std::chrono_literals;

// The visible top-level windows of a process with that class (any when null) and title (any
// when null).
std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* windowClass, const wchar_t* title);
// Waits until `condition` holds, looking every 50 ms; whether it held within `timeout`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The wizard's pages, as a user tells them apart.
enum class TWizardPage { Welcome, Task, Target, Packages, Process, End, Unknown };
const char* PageName(TWizardPage page);

// A top-level window of the program: a dialog box of its own or a message box.
struct TShownBox {
  HWND Window = nullptr;
  std::wstring Title;
  std::vector<std::wstring> Texts;  // its static texts
};
// The shown message boxes (class #32770) of a process.
std::vector<TShownBox> MessageBoxesOf(DWORD processId);
// Waits until the process shows a message box, and gives the first; whether one came within
// `timeout`.
bool WaitForMessageBoxOf(DWORD processId, TShownBox& box, std::chrono::milliseconds timeout);
// Clicks the box's shown button of that caption ("OK") as ClickTopLevel does, for a program
// started without a driver; whether the box has that button.
bool ClickBoxButtonOf(const TShownBox& box, const std::wstring& caption);
// A click with real input at a screen point meant for `target`, a top-level window, raised first
// when another window covers the point; whether the press or release still went elsewhere.
bool ClickTopLevel(POINT screen, HWND target);

class TWizardDriver {
public:
  // Starts the program with these arguments (after its name) and waits for its window. The
  // environment of this process is handed on: set KVCL_SIM_CALL_LOG and KVCL_SIM_DCC32 first.
  explicit TWizardDriver(const std::wstring& program, const std::wstring& arguments = L"");
  // Ends the program when a failed test left it running; lets go of every button and key.
  ~TWizardDriver();
  TWizardDriver(const TWizardDriver&) = delete;
  TWizardDriver& operator=(const TWizardDriver&) = delete;

  HWND Window() const { return window_; }
  DWORD ProcessId() const { return processId_; }

  // Clicks: the pointer moves there, presses and releases the left button. A press near the
  // place of the previous one waits out the double-click time first, so that two clicks are two
  // clicks.
  void Click(POINT screen);
  // A click meant for `target`, a top-level window of the program.
  void Click(POINT screen, HWND target);
  // A point of the wizard's client area on the screen.
  POINT ScreenPoint(int x, int y) const;
  void ClickNext();
  // The label of the task page's uninstall row.
  void ClickUninstallRow();
  // The target radio button with that caption ("Delphi 2006").
  void ClickTarget(const std::wstring& caption);
  // The check box of a group of the package tree, by the group's row (0 = "Kor Application"),
  // all groups collapsed as they start.
  void ClickGroupCheckBox(int row);
  // The state image of a group's box (1 unchecked, 2 checked; -1 when the tree is not shown).
  int GroupState(int row) const;
  // The caption of a group of the package tree.
  void ClickGroupCaption(int row);
  // Unchecks every group of the package tree but those named (by row).
  void KeepOnlyGroups(const std::vector<int>& rows);

  // The previous-step button.
  bool PrevButtonShown() const;
  bool PrevButtonEnabled() const;
  TWizardPage Page() const;
  bool WaitForPage(TWizardPage page, std::chrono::milliseconds timeout);
  // The target radio buttons by caption, and whether each is enabled.
  std::vector<std::pair<std::wstring, bool>> Targets() const;
  // The text of the process log; the log answers when the program lets its messages through.
  std::wstring LogText() const;

  // The compile dialog ("Compiling") while it is shown.
  HWND CompileDialog() const;
  HWND WaitForCompileDialog(std::chrono::milliseconds timeout) const;
  // Its one button: "Annuler" while the compiler runs, "OK" once the compile phase ended.
  std::wstring CompileDialogButtonCaption() const;
  void ClickCompileDialogButton();
  // The shown message boxes (class #32770) of the program.
  std::vector<TShownBox> MessageBoxes() const;
  bool WaitForMessageBox(TShownBox& box, std::chrono::milliseconds timeout) const;
  // Clicks the box's button of that caption ("OK").
  void ClickBoxButton(const TShownBox& box, const std::wstring& caption);
  // The close box of the window's title bar. (No keys: the keyboard goes to whichever window is
  // active, and another test's window may have become active.)
  void ClickCloseBox();

  bool Running() const;
  // The exit code once the program ended within `timeout`; -1 when it did not.
  long WaitForExit(std::chrono::milliseconds timeout);

private:
  // The child windows of a window (at any depth) of a window class; only those shown, or all.
  std::vector<HWND> Children(HWND parent, const wchar_t* windowClass, bool shownOnly) const;
  HWND FooterButton(int left) const;
  HWND PackageTree() const;
  // Moves the window to the screen's upper right corner, over every window that is not topmost.
  void PlaceOnTop() const;

  vcl::TKernelHandle process_;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
  POINT lastPress_{-1000, -1000};
  // Whether a window other than the target was under the pointer just before or after the last
  // click's press and release.
  bool lastClickCovered_ = false;
  HWND welcomePage_ = nullptr;
  std::chrono::steady_clock::time_point lastPressTime_{};
};

}  // namespace test
