// The simulated compiler's redirection: full paths taken without their drive or share and put under the store's root.

#include "VirtualStore.h"

#include "../common/SimCommon.h"

#include <windows.h>

namespace sim {

namespace {

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  full.resize(length < needed ? length : 0);
  return full.empty() ? path : full;
}

// The path without its drive, from its first backslash: "C:\Program Files\X" gives
// "\Program Files\X", "\\server\share\X" gives "\X".
std::wstring WithoutDrive(const std::wstring& full) {
  if (full.size() >= 2 && full[1] == L':') return full.substr(2);
  if (full.rfind(L"\\\\", 0) == 0) {
    const size_t share = full.find(L'\\', 2);
    const size_t rest = share == std::wstring::npos ? std::wstring::npos : full.find(L'\\', share + 1);
    return rest == std::wstring::npos ? std::wstring() : full.substr(rest);
  }
  return full;
}

}  // namespace

TVirtualStore::TVirtualStore(std::wstring root) : root_(std::move(root)) {
  while (!root_.empty() && (root_.back() == L'\\' || root_.back() == L'/')) root_.pop_back();
  root_ = FullPath(root_);
}

std::wstring TVirtualStore::Redirected(const std::wstring& path) const {
  if (root_.empty()) return {};
  return root_ + WithoutDrive(FullPath(path));
}

std::wstring TVirtualStore::ForWriting(const std::wstring& path) const {
  const std::wstring redirected = Redirected(path);
  if (redirected.empty()) return path;
  sim::CreateFolders(redirected.substr(0, redirected.find_last_of(L'\\')));
  return redirected;
}

std::wstring TVirtualStore::ForReading(const std::wstring& path) const {
  const std::wstring redirected = Redirected(path);
  return !redirected.empty() && sim::FileExists(redirected) ? redirected : path;
}

bool TVirtualStore::FileExists(const std::wstring& path) const { return sim::FileExists(ForReading(path)); }

bool TVirtualStore::FolderExists(const std::wstring& path) const {
  const std::wstring redirected = Redirected(path);
  return sim::FolderExists(path) || (!redirected.empty() && sim::FolderExists(redirected));
}

}  // namespace sim
