// The VirtualStore places: the redirected folders from the shell and the environment, paths
// compared ordinally, ignoring case.

#include "VirtualStore.h"

#include "InstallerUtils.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <shlobj.h>

namespace {

std::wstring WithoutTrailingBackslash(std::wstring folder) {
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Whether `path` is `folder` or lies inside it.
bool IsInFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  if (!SamePathText(std::wstring_view(path).substr(0, folder.size()), folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\' || folder.back() == L'\\';
}

std::wstring EnvironmentFolder(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

}  // namespace

TVirtualStore::TVirtualStore(std::wstring root, std::vector<std::wstring> protectedFolders)
    : root_(WithoutTrailingBackslash(std::move(root))) {
  for (std::wstring& folder : protectedFolders)
    if (!folder.empty()) protected_.push_back(WithoutTrailingBackslash(std::move(folder)));
}

TVirtualStore TVirtualStore::OfThisUser() {
  const std::wstring localAppData = GetSpecialFolderPath(nullptr, CSIDL_LOCAL_APPDATA);
  if (localAppData.empty()) return {};
  std::vector<std::wstring> folders = {GetSpecialFolderPath(nullptr, CSIDL_PROGRAM_FILES),
                                       GetSpecialFolderPath(nullptr, CSIDL_PROGRAM_FILESX86),
                                       GetSpecialFolderPath(nullptr, CSIDL_WINDOWS),
                                       GetSpecialFolderPath(nullptr, CSIDL_COMMON_APPDATA)};
  // A 64-bit program sees both Program Files folders through the shell; the environment names
  // them too, should the shell not know one.
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"})
    folders.push_back(EnvironmentFolder(name));
  return TVirtualStore(WithoutTrailingBackslash(localAppData) + L"\\VirtualStore", std::move(folders));
}

bool TVirtualStore::Redirects(const std::wstring& path) const {
  if (root_.empty()) return false;
  for (const std::wstring& folder : protected_)
    if (IsInFolder(path, folder)) return true;
  return false;
}

std::wstring TVirtualStore::CopyOf(const std::wstring& path) const {
  // Only a path on a drive has a copy: "C:\Program Files\x" becomes ROOT + "\Program Files\x".
  if (!Redirects(path) || path.size() < 3 || path[1] != L':' || path[2] != L'\\') return {};
  return root_ + path.substr(2);
}

std::vector<std::wstring> TVirtualStore::PlacesToLook(const std::wstring& path) const {
  std::vector<std::wstring> places;
  if (std::wstring copy = CopyOf(path); !copy.empty()) places.push_back(std::move(copy));
  places.push_back(path);
  return places;
}

std::wstring TVirtualStore::Locate(const std::wstring& path) const {
  for (const std::wstring& place : PlacesToLook(path))
    if (vcl::FileExists(place)) return place;
  return {};
}
