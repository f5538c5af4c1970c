#pragma once
// Where the IDE finds the modules a package needs. The IDE loads a design package by its full
// path, but the system's loader finds what that package imports the standard way for a DLL of a
// 32-bit process: the folder of the IDE's program (its Bin folder), the 32-bit system folder, the
// 16-bit system folder, the Windows folder, then the folders of the PATH the IDE started with. It
// never looks in the folder of the package being loaded. The system's own modules are always
// found.
//
// Error policy: nothing here fails; what cannot be read counts as absent.

#include "DelphiCompilersUtils.h"
#include "VirtualStore.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The machine as the IDE's loader meets it. Tests give stand-ins for its folders and keys.
struct TLoadEnvironment {
  // The folder a 32-bit program loads system modules from (SysWOW64 on 64-bit Windows), the 16-bit
  // system folder and the Windows folder.
  std::wstring System32;
  std::wstring System16;
  std::wstring Windows;
  // Where the machine's PATH is kept: HKEY_LOCAL_MACHINE, or a stand-in.
  HKEY MachineRoot = HKEY_LOCAL_MACHINE;
  TVirtualStore Store;

  static TLoadEnvironment OfThisMachine();
};

// What the IDE's PATH is made from.
struct TIdePathSources {
  // The value "PATH" of the IDE's "Environment Variables" key: the IDE starts with it in place of
  // the system's PATH when it is set.
  std::optional<std::wstring> IdeOverride;
  // The machine's PATH and the user's, as stored, with whether each is an expandable string.
  std::wstring MachinePath;
  bool MachinePathExpands = false;
  std::wstring UserPath;
  bool UserPathExpands = false;
  // The IDE's root folder and the macro that names it ("$(DELPHI)" or "$(BDS)").
  std::wstring RootDir;
  std::wstring RootMacro;
};

// Reads the sources of the IDE's PATH from its registry settings, the user's and the machine's.
TIdePathSources ReadIdePathSources(const TDelphiCompiler& ide, const TLoadEnvironment& environment);

// The IDE's PATH: its own setting when there is one, else the machine's PATH followed by the
// user's. %NAME% is expanded in expandable values; in the IDE's setting, $(NAME) names the root
// folder for the root macro, the system's PATH for $(PATH), else an environment variable.
std::wstring IdePath(const TIdePathSources& sources);

// The folders of a PATH-like list, in order: entries split at ";", blanks and double quotes taken
// off, trailing backslashes dropped (not from a drive's root, "C:\"), empty entries left out.
std::vector<std::wstring> SplitFolderList(const std::wstring& list);

// A folder as it is written into a PATH: without its trailing backslash (but a drive's root).
std::wstring PathEntryOf(std::wstring folder);

// Whether the loader finds a module of this name without searching: the system's known DLLs and
// the modules every Windows has (kernel32.dll, user32.dll, msvcrt.dll...). Letter case is ignored.
bool IsSystemModule(const std::wstring& name);

// The folders the IDE's loader searches, in its order, and where it finds a module.
class TModuleSearch {
public:
  TModuleSearch(std::vector<std::wstring> folders, TVirtualStore store)
      : folders_(std::move(folders)), store_(std::move(store)) {}

  // The file the loader loads for an imported module name: the first folder holding it (or its
  // VirtualStore copy); none when no folder does.
  std::wstring Find(const std::wstring& moduleName) const;
  // Whether `folder` is one of the searched folders, compared as the file system compares paths.
  bool Searches(const std::wstring& folder) const;
  const std::vector<std::wstring>& Folders() const { return folders_; }
  const TVirtualStore& Store() const { return store_; }

private:
  std::vector<std::wstring> folders_;
  TVirtualStore store_;
};

// The search of the IDE's loader: Bin, the system folders, the Windows folder, the IDE's PATH.
TModuleSearch IdeModuleSearch(const TDelphiCompiler& ide, const TLoadEnvironment& environment);
