#pragma once
// Owning wrappers for Win32 handles: one owner, moved never copied, closed when the owner ends.

#include <windows.h>

#include <utility>

namespace vcl {

// Traits give the handle type, the value that means "none" and how to close one.
template <class Traits>
class TOwnedHandle {
public:
  using Handle = typename Traits::Handle;

  TOwnedHandle() noexcept = default;
  explicit TOwnedHandle(Handle handle) noexcept : handle_(Traits::IsValid(handle) ? handle : Traits::None()) {}
  ~TOwnedHandle() { Reset(); }

  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  TOwnedHandle(TOwnedHandle&& other) noexcept : handle_(other.Release()) {}
  TOwnedHandle& operator=(TOwnedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return Traits::IsValid(handle_); }

  // Gives up ownership without closing; the caller now owns the handle.
  Handle Release() noexcept { return std::exchange(handle_, Traits::None()); }

  // Closes the handle held (if any) and takes ownership of the new one.
  void Reset(Handle handle = Traits::None()) noexcept {
    Handle old = std::exchange(handle_, Traits::IsValid(handle) ? handle : Traits::None());
    if (Traits::IsValid(old)) Traits::Close(old);
  }

  // For APIs that return a handle through an out-parameter: closes the current one first.
  Handle* Receive() noexcept {
    Reset();
    return &handle_;
  }

private:
  Handle handle_ = Traits::None();
};

// Kernel objects: files, pipes, processes, threads. Both null and INVALID_HANDLE_VALUE mean none.
struct TKernelHandleTraits {
  using Handle = HANDLE;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { ::CloseHandle(h); }
};
using TKernelHandle = TOwnedHandle<TKernelHandleTraits>;

struct TRegKeyTraits {
  using Handle = HKEY;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr; }
  static void Close(Handle h) noexcept { ::RegCloseKey(h); }
};
using TRegKeyHandle = TOwnedHandle<TRegKeyTraits>;

struct TModuleTraits {
  using Handle = HMODULE;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr; }
  static void Close(Handle h) noexcept { ::FreeLibrary(h); }
};
using TModuleHandle = TOwnedHandle<TModuleTraits>;

// A module loaded as data (LOAD_LIBRARY_AS_DATAFILE, ..._AS_IMAGE_RESOURCE): a view of its file,
// whose handle is the view's address with a flag in its low bits. Some loaders refuse to free a
// damaged one (Wine checks its headers again, and fails with ERROR_BAD_EXE_FORMAT): its view is
// then unmapped directly, so that the file is not held until the process ends.
struct TDataModuleTraits {
  using Handle = HMODULE;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr; }
  static void Close(Handle h) noexcept {
    if (!::FreeLibrary(h)) ::UnmapViewOfFile(reinterpret_cast<void*>(reinterpret_cast<ULONG_PTR>(h) & ~ULONG_PTR{3}));
  }
};
using TDataModuleHandle = TOwnedHandle<TDataModuleTraits>;

// GDI objects: bitmaps, brushes, pens, fonts, regions.
template <class GdiHandle>
struct TGdiObjectTraits {
  using Handle = GdiHandle;
  static Handle None() noexcept { return nullptr; }
  static bool IsValid(Handle h) noexcept { return h != nullptr; }
  static void Close(Handle h) noexcept { ::DeleteObject(h); }
};
template <class GdiHandle>
using TGdiObject = TOwnedHandle<TGdiObjectTraits<GdiHandle>>;

// A window's device context, given back to the window when the scope ends: the client area's
// (GetDC) or the whole window's, frame included (GetWindowDC).
class TWindowDC {
public:
  enum TArea { waClient, waWhole };
  TWindowDC(HWND window, TArea area) noexcept
      : window_(window), dc_(area == waWhole ? ::GetWindowDC(window) : ::GetDC(window)) {}
  ~TWindowDC() {
    if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  HDC Get() const noexcept { return dc_; }

private:
  HWND window_;
  HDC dc_;
};

}  // namespace vcl
