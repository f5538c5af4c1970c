// The running-IDE test, against real top-level windows of the IDE's window classes.

#include "KorDelphiUtils.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// A hidden top-level window of a given class and title, as an IDE would have.
class TWindowOfClass {
public:
  TWindowOfClass(const wchar_t* className, const wchar_t* title) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    ::RegisterClassW(&windowClass);  // fails harmlessly when already registered
    window_ = ::CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  }
  ~TWindowOfClass() { ::DestroyWindow(window_); }
  TWindowOfClass(const TWindowOfClass&) = delete;
  TWindowOfClass& operator=(const TWindowOfClass&) = delete;
  bool Created() const { return window_ != nullptr; }

private:
  HWND window_ = nullptr;
};

TEST(IsDelphiRunning, FalseWithoutIdeWindows) {
  EXPECT_FALSE(TKorDelphiUtils().IsDelphiRunning());
}

TEST(IsDelphiRunning, RecognisesTheIdeWindows) {
  struct TCase {
    const wchar_t* ClassName;
    const wchar_t* Title;
    bool Running;
  };
  const TCase cases[] = {
      {L"TApplication", L"Delphi", true},
      {L"TApplication", L"Delphi 7", false},
      {L"TApplication", L"DELPHI", false},
      {L"TAlignPalette", L"Align", true},
      {L"TPropertyInspector", L"", true},
      {L"TAppBuilder", L"Delphi 7 - Project1", true},
      {L"TOtherWindow", L"Delphi", false},
  };
  for (const TCase& c : cases) {
    const TWindowOfClass window(c.ClassName, c.Title);
    ASSERT_TRUE(window.Created());
    EXPECT_EQ(TKorDelphiUtils().IsDelphiRunning(), c.Running)
        << vcl::WideToAnsi(c.ClassName) << " \"" << vcl::WideToAnsi(c.Title) << "\"";
  }
}

}  // namespace
