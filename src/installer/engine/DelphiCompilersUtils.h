#pragma once
// The Delphi IDEs installed for the current user, found through their registry settings, and
// those installed for the machine that this user never started (they have no settings of the
// user's yet: Delphi makes them on its first start).
//
// Error policy: detection never reports an error. A missing "RootDir" means the IDE is not
// installed, other missing values leave their fields empty or take their fallback.

#include <windows.h>
// <windows.h> makes SearchPath a macro for the SearchPathW API; the record has a field of that name.
#ifdef SearchPath
#undef SearchPath
#endif

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Version codes of the supported IDEs; every per-IDE choice is made on these numbers.
enum : int { kDelphi6 = 60, kDelphi7 = 70, kDelphi2005 = 90, kDelphi2006 = 100 };

// One detected IDE: everything the later steps need to build and register packages for it.
class TDelphiCompiler {
public:
  std::wstring CompilerPath;           // RootDir + "\Bin\DCC32.EXE"
  std::wstring RootDir;                // without a trailing backslash
  std::wstring Name;                   // "Delphi 6" ... "Delphi 2006", the target radio button's caption
  int Version = 0;                     // 60, 70, 90 or 100
  std::wstring SearchPath;             // library "Search Path", root macro expanded
  std::wstring BrowsingPath;           // library "Browsing Path", root macro expanded
  std::wstring LibraryKey;             // key (under the user's root) holding the two paths
  std::wstring SearchPathValueName;
  std::wstring BrowsingPathValueName;
  std::wstring BplDir;                 // package output folder, ends with a backslash

  // The registry tree the record was read from: the current user's, or a stand-in in tests.
  HKEY RegistryRoot = HKEY_CURRENT_USER;

  // Stores where the library paths live, then reads them.
  void SetLibraryKey(const std::wstring& key, const std::wstring& searchValueName,
                     const std::wstring& browsingValueName);
  // Reads both library paths, replacing the root macro ($(DELPHI) or $(BDS)) by RootDir.
  void ReadLibraryPaths();

  // True for Delphi 6 and 7, whose settings live under the Delphi keys; false for the BDS family.
  bool IsDelphiFamily() const { return Version == kDelphi6 || Version == kDelphi7; }
};

// Where detection looks: the current user's registry tree and documents folder, or stand-ins.
struct TDetectionSources {
  HKEY Root = HKEY_CURRENT_USER;
  // Where the machine's IDEs are registered (SOFTWARE\Borland, read in the 32-bit view, where the
  // IDEs' 32-bit set-up writes): HKEY_LOCAL_MACHINE or a stand-in. Unset: HKEY_LOCAL_MACHINE
  // beside the user's own tree, none beside a stand-in for it, whose machine is the test's.
  HKEY MachineRoot = nullptr;
  // The personal documents folder; when unset, the shell's CSIDL_PERSONAL folder for Owner.
  std::function<std::wstring()> DocumentsFolder;
  HWND Owner = nullptr;
};

// The installed IDEs in detection order: Delphi 2006, Delphi 2005, Delphi 7, Delphi 6.
class TDelphiCompilers {
public:
  explicit TDelphiCompilers(TDetectionSources sources = {});

  int Count() const { return static_cast<int>(items_.size()); }
  // The record at `index` (0-based); throws vcl::EListError outside 0..Count-1.
  TDelphiCompiler& Items(int index) const;

  // Fills the list; run once by the constructor.
  void Detect();

  // The names ("Delphi 2006"...) of the IDEs installed for the machine (their key there has a
  // "RootDir") that have no settings of the current user, in detection order: none of them is in
  // the list, and the user is told to start each once.
  const std::vector<std::wstring>& NeverStarted() const { return neverStarted_; }

private:
  // Whether the machine's key of an IDE has a "RootDir".
  bool InstalledForMachine(const std::wstring& key) const;

  std::wstring DocumentsFolder() const;
  std::wstring ProjectsFolder(const std::wstring& globalsKey) const;

  TDetectionSources sources_;
  std::vector<std::unique_ptr<TDelphiCompiler>> items_;
  std::vector<std::wstring> neverStarted_;
};
