// The installer's place: a mutex per user, in the global namespace when the name is the user's
// there, else in the session's; and a small record in the holder's session of its kind and window.

#include "SingleInstance.h"

#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace {

// The user this process runs as.
class TUser {
public:
  TUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    const vcl::TKernelHandle owned(token);
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenUser, buffer_, sizeof buffer_, &size)) return;
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(Sid(), &text)) return;
    text_ = text;
    ::LocalFree(text);
  }

  PSID Sid() const { return reinterpret_cast<const TOKEN_USER*>(buffer_)->User.Sid; }
  // The SID as text ("S-1-5-21-..."); empty when the token could not be read.
  const std::wstring& Text() const { return text_; }

private:
  alignas(TOKEN_USER) BYTE buffer_[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  std::wstring text_;
};

// The names carry the user's SID: another user's installer is no concern of this one.
std::wstring ObjectName(const wchar_t* space, const TUser& user, const wchar_t* what) {
  std::wstring name = std::wstring(space) + L"\\KorrinVCL.Installer.";
  if (!user.Text().empty()) name += user.Text() + L".";
  return name + what;
}

// Whether the object is the user's: no one else can make an object owned by this user without
// privileges, so an object of the name owned by someone else was made to take the name first.
bool OwnedByUser(HANDLE object, const TUser& user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  const bool owned = owner != nullptr && ::EqualSid(owner, user.Sid());
  ::LocalFree(descriptor);
  return owned;
}

// The installer's mutex of that name, made, or opened when another start made it: owned by the
// user and open to the user alone, so that every start of the user's finds the one object. None
// when the name is taken by something else: an object of someone else's, another kind of object
// or one the user may not open.
vcl::TKernelHandle UsersMutex(const std::wstring& name, const TUser& user) {
  if (user.Text().empty()) return vcl::TKernelHandle(::CreateMutexW(nullptr, FALSE, name.c_str()));
  // The owner is given: an elevated start's objects would otherwise be owned by the administrators.
  const std::wstring rules = L"O:" + user.Text() + L"D:P(A;;GA;;;" + user.Text() + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return {};
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  vcl::TKernelHandle mutex(::CreateMutexW(&attributes, FALSE, name.c_str()));
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  ::LocalFree(descriptor);
  if (mutex && existed && !OwnedByUser(mutex.Get(), user)) mutex.Reset();
  return mutex;
}

}  // namespace

// The running installer's record: what it is and its main window, written by it alone. A 32-bit
// and a 64-bit installer of the user read the same record, so it has one layout for both: 32-bit
// fields only, the window handle as the 32-bit value the system shares between the bitnesses
// (truncated by a 64-bit writer, sign-extended by a 64-bit reader).
struct TSingleInstance::TShared {
  volatile LONG Kind;
  volatile LONG Window;
};

TSingleInstance::TSingleInstance(TKind kind) {
  static_assert(sizeof(TShared) == 8 && offsetof(TShared, Window) == 4, "one layout for both bitnesses");
  const TUser user;
  // The global name reaches the user's other sessions; a mutex there needs no privilege. Where the
  // name is not the user's, the session's own namespace still keeps two starts in it apart.
  lock_ = UsersMutex(ObjectName(L"Global", user, L"Lock"), user);
  if (!lock_) lock_ = UsersMutex(ObjectName(L"Local", user, L"Lock"), user);
  if (!lock_) return;
  const DWORD taken = ::WaitForSingleObject(lock_.Get(), 0);
  if (taken == WAIT_TIMEOUT) {
    first_ = false;
    return;
  }
  // WAIT_ABANDONED: the holder ended without letting go, which is the same as letting go.
  owner_ = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;

  // The record stays in the session: a mapping in the global namespace needs a privilege, and a
  // window of another session cannot be brought to the front anyway. A later start that waited
  // may still hold an earlier holder's record open: it is written anew, window included.
  mapping_.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TShared),
                                      ObjectName(L"Local", user, L"Record").c_str()));
  if (!mapping_) return;
  view_ = TView(::MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, sizeof(TShared)));
  if (TShared* shared = view_.Get()) {
    ::InterlockedExchange(&shared->Window, 0);
    ::InterlockedExchange(&shared->Kind, static_cast<LONG>(kind));
  }
}

TSingleInstance::~TSingleInstance() {
  if (owner_) ::ReleaseMutex(lock_.Get());
}

void TSingleInstance::PublishWindow(HWND window) {
  if (!first_) return;
  if (TShared* shared = view_.Get())
    ::InterlockedExchange(&shared->Window, HandleToLong(window));
}

void TSingleInstance::OpenRunningRecord() const {
  if (first_ || view_.Get() != nullptr) return;
  mapping_.Reset(::OpenFileMappingW(FILE_MAP_READ, FALSE, ObjectName(L"Local", TUser(), L"Record").c_str()));
  if (mapping_) view_ = TView(::MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, sizeof(TShared)));
}

HWND TSingleInstance::RunningWindow(DWORD waitMs) const {
  // A wizard that has just taken its place shows its window a moment later.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    OpenRunningRecord();
    const TShared* shared = view_.Get();
    // No record: the holder runs in another session (or took its place a moment ago and has not
    // written its record yet, a window too short to wait for).
    if (shared == nullptr || static_cast<TKind>(shared->Kind) == TKind::Silent) return nullptr;
    const HWND window = static_cast<HWND>(LongToHandle(shared->Window));
    if (window != nullptr && ::IsWindow(window)) return window;
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    ::Sleep(50);
  }
}
