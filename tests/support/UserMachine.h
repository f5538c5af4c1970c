#pragma once
// A user's machine for the installer program itself, which reads the real Borland keys of the
// current user and takes its own folder as the library: the demo library in a scratch folder
// whose path has blanks and accents, with a copy of KVCLInstall.exe in it, and simulated IDEs
// registered in the prefix's HKEY_CURRENT_USER, removed again at the end. Their roots, package
// folders and the tools' call log lie in the scratch folder.
//
// The registered IDEs are the whole prefix's: tests using this take turns (ctest resource lock
// "borland_registry").

#include "TestSupport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

// One run of a simulated tool, from the call log.
struct TToolCall {
  std::wstring Folder;       // the working folder, without a trailing backslash
  std::wstring CommandLine;  // as the tool was started
  std::wstring Program;      // the file name of the program run: "DCC32.EXE", "brcc32.exe"
  std::wstring Target;       // the last argument: the project or the script
};

// What a user's machine holds beyond its set-up IDEs.
struct TUserMachineOptions {
  // IDEs installed for the machine (their key in the prefix's HKEY_LOCAL_MACHINE, in the 32-bit
  // view) that this user never started.
  std::vector<std::wstring> NeverStarted;
  // The name of the scratch folder that holds the library, the IDEs' roots and their projects folder.
  std::wstring Place = L"Poste utilisateur";
  // More switches for IDESIM register, after the machine's own (a later --projects-dir wins).
  std::wstring RegisterSwitches;
};

class TUserMachine {
public:
  // `ides`: "6", "7", "2005", "2006", registered for the current user; none: the user has no IDE
  // (settings left by an earlier run are removed in every case), and what `options` say.
  explicit TUserMachine(const std::vector<std::wstring>& ides, const TUserMachineOptions& options = {});
  ~TUserMachine();
  TUserMachine(const TUserMachine&) = delete;
  TUserMachine& operator=(const TUserMachine&) = delete;

  // The scratch folder that holds everything, with a trailing backslash.
  const std::wstring& Place() const { return folder_.Path(); }
  // The library's folder, where the installer lies; with a trailing backslash.
  const std::wstring& LibraryDir() const { return libraryDir_; }
  std::wstring InstallerPath() const { return libraryDir_ + L"KVCLInstall.exe"; }
  // Where the simulated IDE `ide` ("7", "2006"...) has its root and its package folder; with a
  // trailing backslash.
  std::wstring RootDir(const std::wstring& ide) const;
  std::wstring BplDir(const std::wstring& ide) const;
  // The file the simulated tools log their calls to (the environment variable KVCL_SIM_CALL_LOG
  // must name it when the installer starts).
  const std::wstring& CallLog() const { return callLog_; }

  std::vector<TToolCall> Calls() const;
  // The targets of the compiler's runs, in order ("KorCoreD7R.dpk", ...).
  std::vector<std::wstring> CompiledProjects() const;
  // The targets of the resource compiler's runs, in order.
  std::vector<std::wstring> CompiledScripts() const;

  // A library installed earlier into IDE `ide`: every package built into its package folder (the
  // runtime and design .bpl and .dcp files), the source folder in its search path and every
  // design package among its known packages.
  void SeedInstalledLibrary(const std::wstring& ide) const;

private:
  TTempFolder folder_;
  std::wstring libraryDir_;
  std::wstring callLog_;
};

// A file put into the machine's 32-bit system folder (SysWOW64, where the IDE's loader looks right
// after its Bin), as an older tool chain left one there; removed again at the end. The program
// sees the machine's own system folders: tests using this take turns with every test that starts
// it (ctest resource lock "borland_registry").
class TSystemFolderFile {
public:
  TSystemFolderFile(const std::wstring& name, const std::string& bytes);
  ~TSystemFolderFile();
  TSystemFolderFile(const TSystemFolderFile&) = delete;
  TSystemFolderFile& operator=(const TSystemFolderFile&) = delete;

  const std::wstring& Path() const { return path_; }
  // The folder, without a trailing backslash.
  std::wstring Folder() const;

private:
  std::wstring path_;
};

// The Borland base key of an IDE under HKEY_CURRENT_USER, with a trailing backslash:
// "Software\Borland\Delphi\7.0\" for "7".
std::wstring BorlandKey(const std::wstring& ide);
// The package suffix of an IDE's project names: "D7" for "7", "D10" for "2006".
std::wstring PackageSuffix(const std::wstring& ide);

// A string value of the current user's own tree; none when the key or the value is absent.
std::optional<std::wstring> UserValue(const std::wstring& key, const std::wstring& name);
// Every string value of a key of the current user's own tree, by name; empty when it is absent.
std::map<std::wstring, std::wstring> UserValues(const std::wstring& key);
void SetUserValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);
// Every value and key under a key of the current user's own tree (its trailing backslash may be
// given), at any depth, as "\subkey\name=type:data" and "\subkey\"; empty when it is absent.
std::vector<std::wstring> UserSettings(const std::wstring& key);

// The library's package names, "KorCore" first, then one per group of the package tree.
const std::vector<std::wstring>& PackageNames();
// The projects an install builds for these packages, in order: each package's runtime project,
// then its design project ("KorCore" has none).
std::vector<std::wstring> ProjectsOf(const std::vector<std::wstring>& packages, const std::wstring& ide);

}  // namespace test
