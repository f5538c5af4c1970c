// The GUI test helpers: the recording application, messages and real input delivered, windows
// painted into images, and a GDI object count that works under Wine.

#include "GuiSupport.h"

#include "RealInput.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace test {

namespace {

// One application object for the test program; errors it would show are recorded instead.
class TApplicationEnvironment : public testing::Environment {
public:
  void SetUp() override {
    application_ = std::make_unique<vcl::TApplication>();
    application_->Title = L"Tests";
    application_->OnException = [](const std::wstring& message) { ReportedErrors().push_back(message); };
    application_->MessageBoxHook = [](const std::wstring& text, const std::wstring&, UINT) {
      ShownMessageBoxes().push_back(text);
      return IDOK;
    };
  }
  void TearDown() override { application_.reset(); }

private:
  std::unique_ptr<vcl::TApplication> application_;
};

// Clears the records before each test and fails a test that left an unexpected error behind.
class TErrorListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    ReportedErrors().clear();
    ShownMessageBoxes().clear();
  }
};

const bool kRegistered = [] {
  testing::AddGlobalTestEnvironment(new TApplicationEnvironment);
  testing::UnitTest::GetInstance()->listeners().Append(new TErrorListener);
  return true;
}();

}  // namespace

std::vector<std::wstring>& ReportedErrors() {
  static std::vector<std::wstring> errors;
  return errors;
}

std::vector<std::wstring>& ShownMessageBoxes() {
  static std::vector<std::wstring> boxes;
  return boxes;
}

THostForm::THostForm() : form_(new vcl::TForm(vcl::Application)) {
  (void)kRegistered;
  form_->SetBounds(50, 50, 600, 400);
  form_->Show();
  PumpMessages();
}

THostForm::~THostForm() { vcl::TComponent::Free(form_); }

void PumpMessages() { vcl::Application->ProcessMessages(); }

void PumpFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    ::Sleep(1);
  }
}

void SendMouse(vcl::TControl& control, UINT msg, int x, int y, WPARAM keys) {
  if (auto* windowed = dynamic_cast<vcl::TWinControl*>(&control)) {
    ::SendMessageW(windowed->Handle(), msg, keys, MAKELPARAM(x, y));
  } else {
    ::SendMessageW(control.Parent()->Handle(), msg, keys, MAKELPARAM(x + control.Left(), y + control.Top()));
  }
}

void SendKey(vcl::TWinControl& control, UINT msg, WPARAM key) {
  const LPARAM flags = msg == WM_KEYUP ? static_cast<LPARAM>(0xC0000001) : 1;
  ::SendMessageW(control.Handle(), msg, key, flags);
}

void DeliverInput() {
  // Sent input reaches this thread's queue through the system a moment later; moves and presses
  // then set off further messages (enter, leave, capture changes, repaints, timers).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  int quiet = 0;
  while (quiet < 5 && std::chrono::steady_clock::now() < end) {
    PumpMessages();
    ::Sleep(2);
    // Timers are left out: a fade or a marquee keeps one due all the time.
    constexpr UINT kWork = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT;
    quiet = (HIWORD(::GetQueueStatus(kWork)) & kWork) == 0 ? quiet + 1 : 0;
  }
}

TRealInputScope::TRealInputScope() { input::MoveTo(POINT{1, 1}); }

TRealInputScope::~TRealInputScope() {
  input::ReleaseAll();
  input::MoveTo(POINT{1, 1});
  DeliverInput();
}

void PlaceInInputArea(vcl::TCustomForm& form, int x, int y) {
  const RECT area = input::InputArea();
  form.SetBounds(area.left + x, area.top + y, form.Width(), form.Height());
  PumpMessages();
}

POINT ScreenPointOf(const vcl::TControl& control, int x, int y) {
  const vcl::TPoint point = control.ClientToScreen(vcl::Point(x, y));
  return POINT{point.x, point.y};
}

std::unique_ptr<vcl::TBitmap> PaintToBitmap(vcl::TWinControl& control) {
  const vcl::TRect client = control.ClientRect();
  auto image = std::make_unique<vcl::TBitmap>(vcl::RectWidth(client), vcl::RectHeight(client), vcl::pf24bit);
  ::SendMessageW(control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(image->Canvas().Handle()),
                 PRF_CLIENT);
  return image;
}

namespace {

// Paints `window` and, over it, its visible child windows, at `origin` of the image.
void PaintInto(HDC dc, HWND window, POINT origin) {
  const int saved = ::SaveDC(dc);
  ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  RECT client{};
  ::GetClientRect(window, &client);
  ::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  ::RestoreDC(dc, saved);
  // Children in z-order from the bottom up, so that the upper ones cover the lower.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!::IsWindowVisible(*it)) continue;
    POINT childOrigin{0, 0};
    ::MapWindowPoints(*it, window, &childOrigin, 1);
    const int before = ::SaveDC(dc);
    RECT bounds{};
    ::GetClientRect(*it, &bounds);
    ::OffsetRect(&bounds, origin.x + childOrigin.x, origin.y + childOrigin.y);
    ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    PaintInto(dc, *it, POINT{origin.x + childOrigin.x, origin.y + childOrigin.y});
    ::RestoreDC(dc, before);
  }
}

}  // namespace

std::unique_ptr<vcl::TBitmap> PaintWindowTree(vcl::TWinControl& control) {
  PumpMessages();
  const vcl::TRect client = control.ClientRect();
  auto image = std::make_unique<vcl::TBitmap>(vcl::RectWidth(client), vcl::RectHeight(client), vcl::pf24bit);
  PaintInto(image->Canvas().Handle(), control.Handle(), POINT{0, 0});
  return image;
}

std::unique_ptr<vcl::TBitmap> PaintToBitmap(vcl::TGraphicControl& control) {
  auto whole = PaintToBitmap(*control.Parent());
  auto image = std::make_unique<vcl::TBitmap>(control.Width(), control.Height(), vcl::pf24bit);
  image->Canvas().CopyRect(vcl::Rect(0, 0, control.Width(), control.Height()), whole->Canvas(),
                           control.BoundsRect());
  return image;
}

vcl::TColor PixelOf(vcl::TBitmap& bitmap, int x, int y) {
  const std::uint8_t* pixel = bitmap.ScanLine(y) + x * bitmap.BytesPerPixel();
  return vcl::MakeRGB(pixel[2], pixel[1], pixel[0]);
}

std::optional<vcl::TRect> BoundsOfPoints(const vcl::TRect& area, const std::function<bool(int x, int y)>& matches) {
  std::optional<vcl::TRect> box;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!matches(x, y)) continue;
      if (!box) box = vcl::Rect(x, y, x + 1, y + 1);
      box->left = std::min<LONG>(box->left, x);
      box->top = std::min<LONG>(box->top, y);
      box->right = std::max<LONG>(box->right, x + 1);
      box->bottom = std::max<LONG>(box->bottom, y + 1);
    }
  }
  return box;
}

std::optional<vcl::TRect> DifferenceBox(vcl::TBitmap& a, vcl::TBitmap& b) {
  return BoundsOfPoints(vcl::Rect(0, 0, a.Width(), a.Height()),
                        [&](int x, int y) { return PixelOf(a, x, y) != PixelOf(b, x, y); });
}

std::string ColorText(vcl::TColor color) {
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
  return text;
}

namespace {

// An entry of the process's GDI handle table, as Wine lays it out for both bitnesses (64-bit
// Windows too; 32-bit Windows has entries of 16 bytes, but it answers GetGuiResources).
#pragma pack(push, 1)
struct TGdiHandleEntry {
  std::uint64_t Object;
  std::uint16_t ProcessId;
  std::uint16_t Count;
  std::uint16_t Unique;
  std::uint8_t Type;
  std::uint8_t Flags;
  std::uint64_t UserPointer;
};
#pragma pack(pop)
static_assert(sizeof(TGdiHandleEntry) == 24);

// The table, which the process environment block points to. A 32-bit process under WOW64 finds it
// in the 64-bit block only (under Wine 8 too): its thread block's WowTebOffset (at 0xFDC) leads to
// the 64-bit thread block, which points to that (at 0x60).
// GCC takes the thread block's address for an array of no size.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
const TGdiHandleEntry* GdiHandleTable() {
  const auto* environment = reinterpret_cast<const std::uint8_t*>(NtCurrentTeb()->ProcessEnvironmentBlock);
  if constexpr (sizeof(void*) == 8) return *reinterpret_cast<TGdiHandleEntry* const*>(environment + 0xF8);
  const auto* thread = reinterpret_cast<const std::uint8_t*>(NtCurrentTeb());
  const LONG toNativeThread = *reinterpret_cast<const LONG*>(thread + 0xFDC);
  if (toNativeThread == 0) return *reinterpret_cast<TGdiHandleEntry* const*>(environment + 0x94);
  const std::uint64_t nativeEnvironment = *reinterpret_cast<const std::uint64_t*>(thread + toNativeThread + 0x60);
  const std::uint64_t table = *reinterpret_cast<const std::uint64_t*>(static_cast<std::uintptr_t>(nativeEnvironment) + 0xF8);
  return reinterpret_cast<const TGdiHandleEntry*>(static_cast<std::uintptr_t>(table));
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Wine answers GetGuiResources with 0: count the used entries of the handle table instead.
int CountGdiHandleTableEntries() {
  const TGdiHandleEntry* table = GdiHandleTable();
  if (table == nullptr) return -1;
  const std::uint16_t self = static_cast<std::uint16_t>(::GetCurrentProcessId());
  int used = 0;
  for (int i = 0; i < 0x10000; ++i)
    if (table[i].Type != 0 && (table[i].ProcessId == 0 || table[i].ProcessId == self)) ++used;
  return used;
}

}  // namespace

int GdiObjectCount() {
  const int reported = static_cast<int>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
  return reported > 0 ? reported : CountGdiHandleTableEntries();
}

int GdiObjectsLeftAfter(const std::function<void()>& round, int rounds) {
  round();
  round();
  PumpFor(50);
  const int before = GdiObjectCount();
  for (int i = 0; i < rounds; ++i) round();
  PumpFor(50);
  return GdiObjectCount() - before;
}

}  // namespace test
