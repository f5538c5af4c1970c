// The fuzzer's scratch folder: one per process in the temporary folder, its files deleted one by
// one before the folder goes.

#include "ScratchFolder.h"

#include "vcl/OwnedHandle.h"

#include <windows.h>

namespace {

struct TFindHandleTraits {
  using Handle = HANDLE;
  static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle h) noexcept { return h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { ::FindClose(h); }
};
using TFindHandle = vcl::TOwnedHandle<TFindHandleTraits>;

}  // namespace

TScratchFolder::TScratchFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  // One folder per process: two runs at once never write each other's files.
  path_ = std::wstring(temp) + L"kvcl-fuzz-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

TScratchFolder::~TScratchFolder() {
  WIN32_FIND_DATAW found{};
  {
    const TFindHandle search(::FindFirstFileW((path_ + L"*").c_str(), &found));
    if (search) {
      do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ::DeleteFileW((path_ + found.cFileName).c_str());
      } while (::FindNextFileW(search.Get(), &found));
    }
  }
  ::RemoveDirectoryW(path_.c_str());
}
