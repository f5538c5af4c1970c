#pragma once
// Where the IDE finds the modules a package needs. The IDE loads a design package by its full
// path, but the system's loader finds what that package imports the standard way for a DLL of a
// 32-bit process: the folder of the IDE's program (its Bin folder), the 32-bit system folder, the
// 16-bit system folder, the Windows folder, then the folders of the PATH the IDE started with. It
// never looks in the folder of the package being loaded. The system's own modules are always
// found. On 64-bit Windows the IDE's accesses to the system folder go to the 32-bit one: the
// search sees the folders as the IDE does, whatever the installer's own bitness.
//
// Error policy: nothing here fails; what cannot be read counts as absent.

#include "DelphiCompilersUtils.h"
#include "VirtualStore.h"

#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

// The machine as the IDE's loader meets it. Tests give stand-ins for its folders and keys.
struct TLoadEnvironment {
  // The folder a 32-bit program loads system modules from (SysWOW64 on 64-bit Windows), the 16-bit
  // system folder and the Windows folder.
  std::wstring System32;
  std::wstring System16;
  std::wstring Windows;
  // The native system folder (System32), which a 32-bit program on 64-bit Windows is shown as
  // the 32-bit one; the same folder as System32 above on 32-bit Windows.
  std::wstring NativeSystem32;
  // Whether the installer is a 64-bit program: the system then shows it the folders as they are,
  // and the search redirects the IDE's accesses itself. A 32-bit installer is redirected by the
  // system as the IDE is, and reaches the native folder through Sysnative alone.
  bool InstallerIs64Bit = sizeof(void*) == 8;
  // Where the machine's PATH and its known DLLs are kept: HKEY_LOCAL_MACHINE, or a stand-in.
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

// A path the IDE reads from its own settings (a PATH, a package's registered path) with its $(NAME)
// macros expanded as the IDE expands them: the root macro names the root folder, $(PATH) the
// system's PATH, any other name an environment variable; a name that is none of these stays as
// written.
std::wstring ExpandIdeMacros(const std::wstring& text, const TIdePathSources& sources);

// The folders of a PATH-like list, in order: entries split at ";", blanks and double quotes taken
// off, trailing backslashes dropped (not from a drive's root, "C:\"), empty entries left out.
std::vector<std::wstring> SplitFolderList(const std::wstring& list);

// A folder as it is written into a PATH: without its trailing backslash (but a drive's root).
std::wstring PathEntryOf(std::wstring folder);

// The modules the loader finds without searching: the system's known DLLs, the modules every
// Windows has (kernel32.dll, user32.dll, msvcrt.dll...) and the API sets. Letter case is ignored.
class TSystemModules {
public:
  // The modules every Windows has, and these known DLLs.
  explicit TSystemModules(const std::vector<std::wstring>& knownDlls = {});
  // The same with the known DLLs the machine lists (its KnownDLLs key under `machineRoot`,
  // HKEY_LOCAL_MACHINE or a stand-in).
  static TSystemModules OfMachine(HKEY machineRoot);

  bool Contains(const std::wstring& name) const;

private:
  std::set<std::wstring> knownDlls_;  // lower-cased
};

// The file system redirection a 32-bit program meets on 64-bit Windows: the native system folder
// and what lies under it are the 32-bit system folder and what lies under that, but for the few
// subfolders Windows leaves alone. For a 64-bit installer, which does not meet it itself, "Sysnative"
// under the Windows folder is the native system folder too. A 32-bit installer's own accesses are
// redirected already: for it the mapping names the folder the system gives it as the user finds it
// (SysWOW64, not System32), and leaves Sysnative, its only way to the native folder, as it is.
// None on 32-bit Windows.
class TSystemFolderRedirection {
public:
  TSystemFolderRedirection() = default;
  static TSystemFolderRedirection Of(const TLoadEnvironment& environment);

  // The path (a folder or a file) the 32-bit IDE's access to `path` goes to, as this installer
  // writes it.
  std::wstring AsTheIdeSeesIt(const std::wstring& path) const;

private:
  std::wstring native_;     // the native system folder
  std::wstring wow64_;      // the 32-bit one
  std::wstring sysnative_;  // the native one as a 32-bit program names it
};

// The folders the IDE's loader searches, in its order, and where it finds a module.
class TModuleSearch {
public:
  // `folders` as the IDE sees them (redirected already).
  TModuleSearch(std::vector<std::wstring> folders, TVirtualStore store, TSystemModules systemModules = TSystemModules(),
                TSystemFolderRedirection redirection = {})
      : folders_(std::move(folders)),
        store_(std::move(store)),
        systemModules_(std::move(systemModules)),
        redirection_(std::move(redirection)) {}

  // The file the loader loads for an imported module name: the first folder holding it (or its
  // VirtualStore copy); none when no folder does.
  std::wstring Find(const std::wstring& moduleName) const;
  // Whether the loader finds a module of this name without searching.
  bool IsSystemModule(const std::wstring& name) const { return systemModules_.Contains(name); }
  // Whether `folder` (as the user writes it) is one of the searched folders, compared as the file
  // system compares paths.
  bool Searches(const std::wstring& folder) const;
  const std::vector<std::wstring>& Folders() const { return folders_; }
  const TVirtualStore& Store() const { return store_; }
  // The path (a folder or a file) the IDE's access to `path` goes to, as this installer writes it.
  std::wstring AsTheIdeSeesIt(const std::wstring& path) const { return redirection_.AsTheIdeSeesIt(path); }

private:
  std::vector<std::wstring> folders_;
  TVirtualStore store_;
  TSystemModules systemModules_;
  TSystemFolderRedirection redirection_;
};

// The search of the IDE's loader: Bin, the system folders, the Windows folder, the IDE's PATH, each
// as the IDE sees it; the system's modules with the machine's known DLLs.
TModuleSearch IdeModuleSearch(const TDelphiCompiler& ide, const TLoadEnvironment& environment);
