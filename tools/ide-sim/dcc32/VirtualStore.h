#pragma once
// Where the compiler's files really go when Windows redirects them. A 32-bit program without a
// manifest that writes into a protected folder (Program Files) has its writes sent to the user's
// VirtualStore (%LOCALAPPDATA%\VirtualStore + the path without its drive), and its reads see the
// VirtualStore copy when there is one. Wine does not redirect: the "virtualstore DIR" directive
// makes the simulated compiler behave as if redirected with DIR as that root, for every path (which
// folders Windows protects is not the compiler's to decide).

#include <string>

namespace sim {

class TVirtualStore {
public:
  // No redirection: every path is itself.
  TVirtualStore() = default;
  // Redirects every path under `root`.
  explicit TVirtualStore(std::wstring root);

  // Where a file written at `path` lands; the folders above it are made when redirected.
  std::wstring ForWriting(const std::wstring& path) const;
  // Where a file named `path` is read: its redirected copy when there is one, else `path`.
  std::wstring ForReading(const std::wstring& path) const;
  bool FileExists(const std::wstring& path) const;
  // A folder counts when it is at its path or in the store.
  bool FolderExists(const std::wstring& path) const;

private:
  // Empty when not redirecting.
  std::wstring Redirected(const std::wstring& path) const;

  std::wstring root_;  // without a trailing backslash
};

}  // namespace sim
