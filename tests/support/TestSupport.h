#pragma once
// Scratch places and recorders for the tests: nothing a test does touches the user's own
// settings or files.

#include "DelphiCompilersUtils.h"
#include "IdeModuleSearch.h"
#include "EngineHost.h"
#include "Unattended.h"
#include "vcl/OwnedHandle.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A fresh key under HKEY_CURRENT_USER\Software\KVCLTests, removed with everything below it.
class TScratchRegistryKey {
public:
  TScratchRegistryKey();
  ~TScratchRegistryKey();
  TScratchRegistryKey(const TScratchRegistryKey&) = delete;
  TScratchRegistryKey& operator=(const TScratchRegistryKey&) = delete;

  HKEY Root() const { return root_; }
  // The key's path under HKEY_CURRENT_USER.
  const std::wstring& Path() const { return path_; }
  void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value) const;
  void SetDword(const std::wstring& key, const std::wstring& name, DWORD value) const;
  void SetBinary(const std::wstring& key, const std::wstring& name, const std::string& bytes) const;

private:
  std::wstring path_;
  HKEY root_ = nullptr;
};

// A registry key nobody may open while the object lives (its access list is emptied), as a key
// of another user or a damaged key would be; or, with `allowed` (KEY_READ), one everybody may
// only open for that, as a key an administrator locked. Its access is given back at the end.
class TDeniedRegistryKey {
public:
  TDeniedRegistryKey(HKEY root, const std::wstring& key, DWORD allowed = 0);
  ~TDeniedRegistryKey();
  TDeniedRegistryKey(const TDeniedRegistryKey&) = delete;
  TDeniedRegistryKey& operator=(const TDeniedRegistryKey&) = delete;

private:
  HKEY key_ = nullptr;  // kept open with the right to change its access list
};

// A string value (REG_SZ) of a key under `root`; none when the key or the value is absent, or the
// value is of another type. Read with the system's calls alone, not with the engine's readers
// under test.
std::optional<std::wstring> KeyValue(HKEY root, const std::wstring& key, const std::wstring& name);
// Every value of a key under `root`, by name, with its string ("(not a string)" for another
// type); empty when the key is absent.
std::map<std::wstring, std::wstring> KeyValues(HKEY root, const std::wstring& key);

// Removes a folder (with its trailing backslash) and everything in it.
void RemoveTree(const std::wstring& folder);
// The paths of every file and folder below a folder (with its trailing backslash), relative to it,
// folders with a trailing backslash, sorted: what a test compares to see that nothing was written.
std::vector<std::wstring> FolderTree(const std::wstring& folder);
// FolderTree with each file's size and last write time after its path ("Source\a.pas 812 3456789"):
// what a test compares to see that no file was written, not even rewritten as it was.
std::vector<std::wstring> FolderSnapshot(const std::wstring& folder);

// A fresh folder in the temporary folder, removed with its contents. `name` becomes part of its
// path, so a test can give it blanks or accents.
class TTempFolder {
public:
  explicit TTempFolder(const std::wstring& name = L"kvcl");
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // With a trailing backslash.
  const std::wstring& Path() const { return path_; }
  // Creates a sub-folder (and the ones above it); returns its path with a trailing backslash.
  std::wstring Make(const std::wstring& relative) const;

private:
  std::wstring path_;
};

// Sets an environment variable for the lifetime of the object, then gives it back its value (or
// removes it when it had none); child processes inherit it.
class TScopedEnvironment {
public:
  TScopedEnvironment(std::wstring name, const std::wstring& value);
  ~TScopedEnvironment();
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
  std::wstring name_;
  std::optional<std::wstring> before_;
};

// Stands in for the process page: records what the engine asked of it.
class TRecordingHost : public IBuildHost {
public:
  void ProcessMessages() override;
  void ShowErrorBox(const std::wstring& text) override;
  void LogLine(const std::wstring& text) override;
  void StepProgress() override;

  int Pumps = 0;
  int ProgressSteps = 0;
  std::vector<std::wstring> ErrorBoxes;
  std::vector<std::wstring> Log;
  // Everything above in the order asked: "pump", "box: TEXT", "log: TEXT", "step".
  std::vector<std::wstring> Events;
};

// The folder holding the test programs and the simulated tools, with a trailing backslash.
std::wstring BinFolder();

// Whether this build, and so every program of it, is a 64-bit one.
inline constexpr bool kThisBuildIs64Bit = sizeof(void*) == 8;
inline constexpr const char* kOtherBitness = kThisBuildIs64Bit ? "32-bit" : "64-bit";
// The bin folder of the build of the other bitness, with a trailing backslash, for the tests of what
// a 32-bit and a 64-bit program share: the one KVCL_OTHER_BITNESS_BIN names, else the 32-bit build
// tree build32 beside a 64-bit one, or the 64-bit tree build beside a 32-bit one. Empty when it
// holds no `program` of the other bitness ("KVCLInstall.exe").
std::wstring OtherBitnessBinFolder(const std::wstring& program);

// Runs a program hidden and waits for it; its exit code, or -1 when it cannot be started.
int RunProgram(const std::wstring& commandLine);
// CreateProcessW for tests, with another try when Wine fails a start with ERROR_INTERNAL_ERROR,
// which it does now and then while many programs start at once. False (with the last error set)
// when the program cannot be started. `flags`: CreateProcessW's creation flags.
bool StartProcess(const std::wstring& commandLine, bool inheritHandles, const std::wstring& folder,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& info, DWORD flags = 0);
// A program started and left running: the test waits for it when it chooses, and a program still
// running at the end is ended by force.
class TStartedProgram {
public:
  explicit TStartedProgram(const std::wstring& commandLine);
  ~TStartedProgram();
  TStartedProgram(const TStartedProgram&) = delete;
  TStartedProgram& operator=(const TStartedProgram&) = delete;

  DWORD Id() const { return id_; }
  HANDLE Process() const { return process_; }
  // The exit code once it ended within `milliseconds`; -1 when it did not.
  long WaitForExit(DWORD milliseconds) const;
  // Ends it at once, as a crash or the task manager would.
  void Kill() const;

private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Runs a program hidden with its standard output (and error) going to a pipe, as a script that
// reads its output runs it; its exit code (-1 when it cannot be started) and, in `output`, the
// bytes it wrote.
int RunProgramReadingOutput(const std::wstring& commandLine, std::string& output);

// A user's machine in scratch places: the demo library (the installer's folder, with a blank
// and an accent in its path) and simulated IDEs registered in a scratch key, their roots, package
// folders and runtime packages (which a real set-up puts into the shared system folder) in the
// scratch folder.
class TSimulatedMachine {
public:
  // `ides`: "6", "7", "2005", "2006"; `registerOptions`: more switches for IDESIM register.
  explicit TSimulatedMachine(const std::vector<std::wstring>& ides = {L"7"}, const std::wstring& registerOptions = L"");

  // The installer's folder, with a trailing backslash.
  const std::wstring& LibraryDir() const { return libraryDir_; }
  // The IDEs as the installer detects them.
  std::unique_ptr<TDelphiCompilers> Detect() const;
  // The detected IDE of that version (60, 70, 90, 100); fails the test when there is none.
  TDelphiCompiler Ide(int version) const;
  HKEY RegistryRoot() const { return registry_.Root(); }
  // The stand-in for HKEY_LOCAL_MACHINE that detection reads the machine's IDEs from (IDESIM
  // register --never-started or --machine-key writes them there).
  HKEY MachineKeys() const { return machineKeys_.Get(); }
  const TTempFolder& Folder() const { return folder_; }
  // Where the IDEs' runtime packages (rtl70.bpl...) are, in place of the 32-bit system folder;
  // with a trailing backslash.
  const std::wstring& SystemDir() const { return systemDir_; }
  // The machine as the IDEs' loader meets it: the system folders, with SystemDir in place of the
  // 32-bit one, and the machine's PATH kept in the scratch key (none unless a test sets one).
  TLoadEnvironment Machine() const;
  // The mode without a window run on this machine, as the program runs it: its library, its IDEs
  // and its documents folder, its loader's machine, no IDE running; the lines go to `output`.
  TUnattendedEnvironment Unattended(std::function<void(const std::wstring&)> output) const;

private:
  TScratchRegistryKey registry_;
  vcl::TRegKeyHandle machineKeys_;
  TTempFolder folder_{L"Machine"};
  std::wstring libraryDir_;
  std::wstring systemDir_;
};

// A file's bytes; fails the test when it cannot be read.
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

// A golden file of tests/golden, with each "${NAME}" replaced by the bytes given for it.
std::string Golden(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values = {});

std::string Ansi(const std::wstring& text);
// Text a program wrote in UTF-8.
std::wstring FromUtf8(const std::string& bytes);

}  // namespace test
