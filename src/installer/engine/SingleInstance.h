#pragma once
// One installer at a time for a user, in all of the user's sessions: two installs at once would
// write the same option files, compile into the same package folder and add the source folder to
// the search path twice, and the user's registry settings an install writes are the same in every
// session the user opens. The first start, in any mode, owns a named mutex for its whole life;
// the system lets go of it when the process ends, however it ends, and the next start then takes
// it (abandoned), so a crash never locks the next start out. A later start finds it owned before
// it does anything else; holding a handle to it while it tells the user so claims nothing. In the
// first start's session, a later start also learns what the running installer is: a wizard with
// its window, or a run without a window.
//
// Error policy: nothing throws. When the objects cannot be made at all, the start counts as the
// first: an installer that cannot tell is never kept from running.

#include "vcl/OwnedHandle.h"

#include <windows.h>

#include <cstdint>
#include <utility>

class TSingleInstance {
public:
  enum class TKind : std::uint32_t { Unknown = 0, Wizard = 1, Silent = 2 };

  // Takes the installer's place for this user, or finds it taken.
  explicit TSingleInstance(TKind kind);
  // Gives the place up, for the next start.
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Whether no other installer was running: this one holds the place.
  bool First() const { return first_; }

  // For the first: its main window, for later starts to bring to the front.
  void PublishWindow(HWND window);

  // For a later start: the running wizard's main window, waiting up to `waitMs` for a wizard that
  // is still starting. None at once when the running installer is a run without a window or runs
  // in another of the user's sessions (it keeps no record in this one); none when no window shows
  // in time.
  HWND RunningWindow(DWORD waitMs) const;

private:
  struct TShared;
  // A view of the shared record, unmapped with the object.
  class TView {
  public:
    TView() = default;
    explicit TView(void* address) : address_(address) {}
    ~TView() {
      if (address_ != nullptr) ::UnmapViewOfFile(address_);
    }
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    TView& operator=(TView&& other) noexcept {
      std::swap(address_, other.address_);
      return *this;
    }
    TShared* Get() const { return static_cast<TShared*>(address_); }

  private:
    void* address_ = nullptr;
  };
  // Opens the running installer's record, which it makes a moment after taking the mutex.
  void OpenRunningRecord() const;

  bool first_ = true;
  bool owner_ = false;  // this start owns the mutex, and releases it at the end
  vcl::TKernelHandle lock_;
  mutable vcl::TKernelHandle mapping_;
  mutable TView view_;
};
