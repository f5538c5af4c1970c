#pragma once
// Where the IDE finds a file that the installer looks for. The IDE and its compiler are 32-bit
// programs without a manifest: when the user may not write a folder under Program Files or
// Windows, Windows redirects their writes there to the user's VirtualStore, and wherever a
// VirtualStore copy of a file exists they see the copy in place of the real file. This program is
// 64-bit and never redirected, so wherever it looks for a file the IDE made or will load, it looks
// as the IDE does: the copy first, the real file only when there is no copy.
//
// Error policy: nothing here fails; a place that cannot be read is a place without the file.

#include <string>
#include <vector>

class TVirtualStore {
public:
  // No redirection at all.
  TVirtualStore() = default;
  // `root`: the VirtualStore folder; `protectedFolders`: the folders whose writes Windows
  // redirects there. Trailing backslashes are ignored.
  TVirtualStore(std::wstring root, std::vector<std::wstring> protectedFolders);
  // The current user's: %LOCALAPPDATA%\VirtualStore for Program Files (both), Windows and
  // ProgramData.
  static TVirtualStore OfThisUser();

  // Whether `path` lies in a folder whose writes are redirected (the folder itself included).
  bool Redirects(const std::wstring& path) const;
  // The VirtualStore copy of `path`: the root followed by the path without its drive; empty when
  // the path is not redirected.
  std::wstring CopyOf(const std::wstring& path) const;
  // The places the IDE finds the file at, in its order: the VirtualStore copy (when the path is
  // redirected), then the path itself.
  std::vector<std::wstring> PlacesToLook(const std::wstring& path) const;
  // The first of those places holding the file, the one the IDE sees: the copy whenever it
  // exists; none when neither does.
  std::wstring Locate(const std::wstring& path) const;
  bool Exists(const std::wstring& path) const { return !Locate(path).empty(); }

  const std::wstring& Root() const { return root_; }

private:
  std::wstring root_;
  std::vector<std::wstring> protected_;
};
