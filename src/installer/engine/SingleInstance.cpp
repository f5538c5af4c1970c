// The installer's place in the session: a named mutex per user and session, and a small shared
// record of the first start's kind and window.

#include "SingleInstance.h"

#include <sddl.h>

#include <chrono>
#include <string>

namespace {

// Per user and per session: another user's installer in the same session is no concern of this
// one, and the names cannot be taken by someone else beforehand.
std::wstring ObjectName(const wchar_t* what) {
  std::wstring name = L"Local\\KorrinVCL.Installer.";
  HANDLE token = nullptr;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    const vcl::TKernelHandle owned(token);
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    wchar_t* sid = nullptr;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
      name += sid;
      ::LocalFree(sid);
    }
  }
  return name + L"." + what;
}

}  // namespace

// The running installer's record: what it is and its main window, written by it alone.
struct TSingleInstance::TShared {
  volatile LONG Kind;
  volatile LONG64 Window;
};

TSingleInstance::TSingleInstance(TKind kind) {
  lock_.Reset(::CreateMutexW(nullptr, FALSE, ObjectName(L"Lock").c_str()));
  if (!lock_) return;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    first_ = false;
    return;
  }
  mapping_.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TShared),
                                      ObjectName(L"Record").c_str()));
  if (!mapping_) return;
  view_ = TView(::MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, sizeof(TShared)));
  if (TShared* shared = view_.Get()) ::InterlockedExchange(&shared->Kind, static_cast<LONG>(kind));
}

void TSingleInstance::PublishWindow(HWND window) {
  if (!first_) return;
  if (TShared* shared = view_.Get())
    ::InterlockedExchange64(&shared->Window, static_cast<LONG64>(reinterpret_cast<INT_PTR>(window)));
}

void TSingleInstance::OpenRunningRecord() const {
  if (first_ || view_.Get() != nullptr) return;
  mapping_.Reset(::OpenFileMappingW(FILE_MAP_READ, FALSE, ObjectName(L"Record").c_str()));
  if (mapping_) view_ = TView(::MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, sizeof(TShared)));
}

TSingleInstance::TKind TSingleInstance::RunningKind() const {
  OpenRunningRecord();
  const TShared* shared = view_.Get();
  return shared != nullptr ? static_cast<TKind>(shared->Kind) : TKind::Unknown;
}

HWND TSingleInstance::RunningWindow(DWORD waitMs) const {
  // A wizard that has just taken its place shows its window a moment later.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (RunningKind() == TKind::Silent) return nullptr;
    if (const TShared* shared = view_.Get()) {
      const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(shared->Window));
      if (window != nullptr && ::IsWindow(window)) return window;
    }
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    ::Sleep(50);
  }
}
