// The wizard driver: the wizard's layout as screen points, clicks made again when another test's
// window took them, and the wizard read from outside.

#include "WizardDriver.h"

#include "RealInput.h"
#include "TestSupport.h"
#include "vcl/CallbackError.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace test {

namespace {

constexpr wchar_t kWizardTitle[] = L"Korrin Installer";
constexpr wchar_t kCompileDialogTitle[] = L"Compiling";

// The wizard's layout, in its client area: the pages fill the page list at 1, 1 of the content
// panel (at 169, 0); the footer panel lies at 1, 359 of the content panel.
constexpr POINT kPageOrigin{169 + 1, 0 + 1};
constexpr POINT kFooterOrigin{169 + 1, 359};
constexpr SIZE kFooterButton{105, 33};
constexpr int kNextButtonLeft = 360, kPrevButtonLeft = 248, kFooterButtonTop = 8;
// The uninstall row's label on the task page.
constexpr RECT kUninstallRowLabel{56, 224, 56 + 161, 224 + 33};
// The target box on the target page, and its radio buttons in it (17 high).
constexpr POINT kTargetBox{16, 80};
struct TTargetPlace {
  const wchar_t* Caption;
  int Left, Top;
};
constexpr TTargetPlace kTargetPlaces[] = {
    {L"Delphi 6", 32, 32},     {L"Delphi 7", 32, 72},     {L"Delphi 2005", 32, 112}, {L"Delphi 2006", 32, 152},
    {L"Delphi 2007", 32, 192}, {L"Delphi 2009", 272, 32}, {L"Delphi 2010", 272, 72}, {L"Delphi XE", 272, 112},
    {L"Delphi XE2", 272, 152}, {L"Delphi XE3", 272, 192}};
// The package tree's rows: the group nodes, collapsed, one row each from the top of the tree's
// client area; with lines at the root, a group's check box (15 wide) begins one indent (19) in.
constexpr int kTreeRowHeight = 16;
constexpr int kTreeIndent = 19;
constexpr int kStateIconWidth = 15;
constexpr int kTreeGroups = 18;
// The compile dialog's button, in the dialog's client area.
constexpr RECT kCompileButton{144, 134, 144 + 75, 134 + 25};

POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process;
}

void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* windowClass, const wchar_t* title) {
  std::vector<HWND> windows;
  for (HWND window = ::FindWindowExW(nullptr, nullptr, windowClass, title); window != nullptr;
       window = ::FindWindowExW(nullptr, window, windowClass, title))
    if (ProcessOf(window) == processId && ::IsWindowVisible(window)) windows.push_back(window);
  return windows;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Pause(50ms);
  }
}

const char* PageName(TWizardPage page) {
  switch (page) {
    case TWizardPage::Welcome: return "welcome";
    case TWizardPage::Task: return "task";
    case TWizardPage::Target: return "target";
    case TWizardPage::Packages: return "packages";
    case TWizardPage::Process: return "process";
    case TWizardPage::End: return "end";
    case TWizardPage::Unknown: break;
  }
  return "unknown";
}

TWizardDriver::TWizardDriver(const std::wstring& program, const std::wstring& arguments) {
  std::wstring command = L"\"" + program + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!test::StartProcess(command, false, L"", startup, info)) {
    ADD_FAILURE() << "cannot start " << Ansi(command) << ": error " << ::GetLastError();
    return;
  }
  ::CloseHandle(info.hThread);
  process_.Reset(info.hProcess);
  processId_ = info.dwProcessId;
  WaitUntil(
      [this] {
        for (HWND window : TopLevelWindows(processId_, nullptr, kWizardTitle)) {
          // Its message boxes carry the same title.
          if (ClassOf(window) == L"#32770") continue;
          window_ = window;
          return true;
        }
        return !Running();
      },
      30s);
  EXPECT_NE(window_, nullptr) << "the wizard's window did not show";
  if (window_ == nullptr) return;
  PlaceOnTop();
  // The two pages holding no window of their own are told apart by the one shown at start.
  WaitUntil([this] { return Children(window_, L"TKorStandardPage", true).size() == 1; }, 10s);
  const std::vector<HWND> shown = Children(window_, L"TKorStandardPage", true);
  if (shown.size() == 1) welcomePage_ = shown.front();
  EXPECT_NE(welcomePage_, nullptr) << "the welcome page is not known";
}

TWizardDriver::~TWizardDriver() {
  input::ReleaseAll();
  if (Running()) {
    ::TerminateProcess(process_.Get(), 99);
    ::WaitForSingleObject(process_.Get(), 10000);
  }
}

void TWizardDriver::PlaceOnTop() const {
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  const int left = ::GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left);
  // Wine 8 moves and raises a window of another process asked to be topmost, but does not make
  // it topmost: Click raises it again whenever something came over it.
  ::SetWindowPos(window_, HWND_TOPMOST, left, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TWizardDriver::Running() const {
  return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

long TWizardDriver::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_ || ::WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return -1;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.Get(), &code);
  return static_cast<long>(code);
}

POINT TWizardDriver::ScreenPoint(int x, int y) const {
  POINT point{x, y};
  ::ClientToScreen(window_, &point);
  return point;
}

void TWizardDriver::Click(POINT screen) { Click(screen, window_); }

bool ClickTopLevel(POINT screen, HWND target) {
  // The system gives the press to the window under the pointer: a window of another test may
  // have come up over the target. The target is raised again, without waiting for its program,
  // which may be busy.
  const bool reachable = WaitUntil(
      [&] {
        if (::GetAncestor(::WindowFromPoint(screen), GA_ROOT) == target) return true;
        ::SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        return false;
      },
      10s);
  EXPECT_TRUE(reachable) << "another window covers the point " << screen.x << ", " << screen.y;
  input::MoveTo(screen);
  Pause(30ms);
  const auto coveredNow = [&] { return ::GetAncestor(::WindowFromPoint(screen), GA_ROOT) != target; };
  const bool covered = coveredNow();
  input::Press();
  input::Release();
  return coveredNow() || covered;
}

void TWizardDriver::Click(POINT screen, HWND target) {
  const int spanX = ::GetSystemMetrics(SM_CXDOUBLECLK), spanY = ::GetSystemMetrics(SM_CYDOUBLECLK);
  if (std::abs(screen.x - lastPress_.x) <= spanX && std::abs(screen.y - lastPress_.y) <= spanY) {
    const auto quiet = lastPressTime_ + std::chrono::milliseconds(::GetDoubleClickTime()) + 150ms;
    std::this_thread::sleep_until(quiet);
  }
  lastClickCovered_ = ClickTopLevel(screen, target);
  lastPress_ = screen;
  lastPressTime_ = std::chrono::steady_clock::now();
  // Handlers that ask where the pointer is (the package tree's) find it still there.
  Pause(120ms);
}

void TWizardDriver::ClickNext() {
  Click(ScreenPoint(kFooterOrigin.x + kNextButtonLeft + kFooterButton.cx / 2,
                    kFooterOrigin.y + kFooterButtonTop + kFooterButton.cy / 2));
}

void TWizardDriver::ClickUninstallRow() {
  const POINT middle = Middle(kUninstallRowLabel);
  Click(ScreenPoint(kPageOrigin.x + middle.x, kPageOrigin.y + middle.y));
}

void TWizardDriver::ClickTarget(const std::wstring& caption) {
  for (const TTargetPlace& place : kTargetPlaces) {
    if (caption != place.Caption) continue;
    // On the round box at the button's left end.
    Click(ScreenPoint(kPageOrigin.x + kTargetBox.x + place.Left + 8, kPageOrigin.y + kTargetBox.y + place.Top + 8));
    return;
  }
  ADD_FAILURE() << "no target " << Ansi(caption);
}

HWND TWizardDriver::PackageTree() const {
  const std::vector<HWND> trees = Children(window_, L"TTreeView", true);
  return trees.empty() ? nullptr : trees.front();
}

int TWizardDriver::GroupState(int row) const {
  const HWND tree = PackageTree();
  if (tree == nullptr) return -1;
  // Item handles and states cross the process boundary as plain numbers.
  auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (int i = 0; i < row && item != nullptr; ++i)
    item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  if (item == nullptr) return -1;
  const auto state = ::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK);
  return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void TWizardDriver::ClickGroupCheckBox(int row) {
  const HWND tree = PackageTree();
  ASSERT_NE(tree, nullptr) << "the package tree is not shown";
  POINT point{kTreeIndent + kStateIconWidth / 2, row * kTreeRowHeight + kTreeRowHeight / 2};
  ::ClientToScreen(tree, &point);
  const int before = GroupState(row);
  // As a user looks for the tick to change before the next box: a busy program is given time.
  // Another test's window that came over the box as it was clicked took the click: that click
  // is made again. A click the wizard got and that changed nothing is a failure.
  for (int attempt = 1;; ++attempt) {
    Click(point);
    if (WaitUntil([&] { return GroupState(row) != before; }, lastClickCovered_ ? 2s : 10s)) return;
    if (!lastClickCovered_ || attempt == 3) break;
    std::printf("another window came over the box of group row %d as it was clicked: clicked again\n", row);
  }
  ADD_FAILURE() << "a click on the box of group row " << row << " left it as it was (state " << before << ")";
}

void TWizardDriver::ClickGroupCaption(int row) {
  const HWND tree = PackageTree();
  ASSERT_NE(tree, nullptr) << "the package tree is not shown";
  // Past the check box and the group's picture, on the first letters of its caption.
  POINT point{kTreeIndent + kStateIconWidth + 16 + 20, row * kTreeRowHeight + kTreeRowHeight / 2};
  ::ClientToScreen(tree, &point);
  Click(point);
}

void TWizardDriver::KeepOnlyGroups(const std::vector<int>& rows) {
  for (int row = 0; row < kTreeGroups; ++row)
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) ClickGroupCheckBox(row);
}

namespace {

struct TChildSearch {
  const wchar_t* Class;
  bool ShownOnly;
  std::vector<HWND> Found;
  vcl::TCallbackError Error;
};

// A callback of the system's: its calling convention, which a 32-bit build tells apart from a
// lambda's; no exception leaves it.
BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  auto& wanted = *reinterpret_cast<TChildSearch*>(data);
  return wanted.Error.Guard(FALSE, [&] {
    if (ClassOf(child) == wanted.Class && (!wanted.ShownOnly || ::IsWindowVisible(child))) wanted.Found.push_back(child);
    return TRUE;
  });
}

}  // namespace

std::vector<HWND> TWizardDriver::Children(HWND parent, const wchar_t* windowClass, bool shownOnly) const {
  TChildSearch search{windowClass, shownOnly, {}, {}};
  ::EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&search));
  search.Error.Rethrow();
  return search.Found;
}

HWND TWizardDriver::FooterButton(int left) const {
  const POINT expected = ScreenPoint(kFooterOrigin.x + left, kFooterOrigin.y + kFooterButtonTop);
  for (HWND button : Children(window_, L"TKorVISTAButton", true)) {
    RECT rect{};
    ::GetWindowRect(button, &rect);
    if (rect.left == expected.x && rect.top == expected.y) return button;
  }
  return nullptr;
}

bool TWizardDriver::PrevButtonShown() const { return FooterButton(kPrevButtonLeft) != nullptr; }

bool TWizardDriver::PrevButtonEnabled() const {
  const HWND button = FooterButton(kPrevButtonLeft);
  return button != nullptr && ::IsWindowEnabled(button);
}

// A page is known by the windows it holds, shown or not: the log hides itself while it takes a
// batch of lines. The welcome page and the end page hold none.
TWizardPage TWizardDriver::Page() const {
  const std::vector<HWND> pages = Children(window_, L"TKorStandardPage", true);
  if (pages.size() != 1) return TWizardPage::Unknown;
  const HWND page = pages.front();
  if (!Children(page, L"TKorVISTAProgressBar", false).empty()) return TWizardPage::Process;
  if (!Children(page, L"TTreeView", false).empty()) return TWizardPage::Packages;
  if (!Children(page, L"TKorModernGroupBox", false).empty()) return TWizardPage::Target;
  if (!Children(page, L"TKorRBRadioButton", false).empty()) return TWizardPage::Task;
  return page == welcomePage_ ? TWizardPage::Welcome : TWizardPage::End;
}

bool TWizardDriver::WaitForPage(TWizardPage page, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Page() == page; }, timeout);
}

std::vector<std::pair<std::wstring, bool>> TWizardDriver::Targets() const {
  std::vector<std::pair<std::wstring, bool>> targets;
  for (HWND box : Children(window_, L"TKorModernGroupBox", false))
    for (HWND button : Children(box, L"TKorRBRadioButton", false))
      targets.emplace_back(TextOf(button), ::IsWindowEnabled(button) != FALSE);
  return targets;
}

std::wstring TWizardDriver::LogText() const {
  const std::vector<HWND> logs = Children(window_, L"TRichEdit", false);
  if (logs.empty()) return L"(no log shown)";
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(logs.front(), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
    return L"(the log did not answer)";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(logs.front(), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 10000, &copied))
    return L"(the log did not answer)";
  text.resize(copied);
  return text;
}

HWND TWizardDriver::CompileDialog() const {
  const std::vector<HWND> dialogs = TopLevelWindows(processId_, nullptr, kCompileDialogTitle);
  return dialogs.empty() ? nullptr : dialogs.front();
}

HWND TWizardDriver::WaitForCompileDialog(std::chrono::milliseconds timeout) const {
  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = CompileDialog()) != nullptr; }, timeout);
  return dialog;
}

std::wstring TWizardDriver::CompileDialogButtonCaption() const {
  const HWND dialog = CompileDialog();
  if (dialog == nullptr) return L"(no dialog)";
  const std::vector<HWND> buttons = Children(dialog, L"TButton", false);
  return buttons.empty() ? L"(no button)" : TextOf(buttons.front());
}

void TWizardDriver::ClickCompileDialogButton() {
  // After a cancel or an error the dialog is hidden and shown again as a modal window: a click
  // that comes in between waits for it.
  const HWND dialog = WaitForCompileDialog(std::chrono::seconds(10));
  ASSERT_NE(dialog, nullptr) << "the compile dialog is not shown";
  POINT point = Middle(kCompileButton);
  ::ClientToScreen(dialog, &point);
  Click(point, dialog);
}

std::vector<TShownBox> MessageBoxesOf(DWORD processId) {
  std::vector<TShownBox> boxes;
  for (HWND window : TopLevelWindows(processId, L"#32770", nullptr)) {
    TShownBox box{window, TextOf(window), {}};
    for (HWND child = ::FindWindowExW(window, nullptr, L"Static", nullptr); child != nullptr;
         child = ::FindWindowExW(window, child, L"Static", nullptr))
      if (!TextOf(child).empty()) box.Texts.push_back(TextOf(child));
    boxes.push_back(box);
  }
  return boxes;
}

std::vector<TShownBox> TWizardDriver::MessageBoxes() const { return MessageBoxesOf(processId_); }

bool WaitForMessageBoxOf(DWORD processId, TShownBox& box, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        const std::vector<TShownBox> boxes = MessageBoxesOf(processId);
        if (boxes.empty()) return false;
        box = boxes.front();
        return true;
      },
      timeout);
}

bool TWizardDriver::WaitForMessageBox(TShownBox& box, std::chrono::milliseconds timeout) const {
  return WaitForMessageBoxOf(processId_, box, timeout);
}

namespace {

// The middle of the box's shown button of that caption, on the screen; none when it has none.
std::optional<POINT> BoxButtonMiddle(const TShownBox& box, const std::wstring& caption) {
  for (HWND button = ::FindWindowExW(box.Window, nullptr, L"Button", nullptr); button != nullptr;
       button = ::FindWindowExW(box.Window, button, L"Button", nullptr)) {
    if (TextOf(button) != caption || !::IsWindowVisible(button)) continue;
    RECT rect{};
    ::GetWindowRect(button, &rect);
    return Middle(rect);
  }
  return std::nullopt;
}

}  // namespace

bool ClickBoxButtonOf(const TShownBox& box, const std::wstring& caption) {
  const std::optional<POINT> middle = BoxButtonMiddle(box, caption);
  if (middle) ClickTopLevel(*middle, box.Window);
  return middle.has_value();
}

void TWizardDriver::ClickBoxButton(const TShownBox& box, const std::wstring& caption) {
  const std::optional<POINT> middle = BoxButtonMiddle(box, caption);
  if (middle)
    Click(*middle, box.Window);
  else
    ADD_FAILURE() << "the box has no button " << Ansi(caption);
}

void TWizardDriver::ClickCloseBox() {
  TITLEBARINFO title{};
  title.cbSize = sizeof title;
  ASSERT_TRUE(::GetTitleBarInfo(window_, &title));
  // The close box ends the title bar, a button as wide as the system's caption buttons.
  Click(POINT{title.rcTitleBar.right - ::GetSystemMetrics(SM_CXSIZE) / 2,
              title.rcTitleBar.top + ::GetSystemMetrics(SM_CYSIZE) / 2});
}

}  // namespace test
