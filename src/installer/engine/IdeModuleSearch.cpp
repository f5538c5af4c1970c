// The IDE's module search: its folders in the loader's order, the PATH the IDE starts with (its own
// setting's macros expanded), and the system's own modules.

#include "IdeModuleSearch.h"

#include "InstallerUtils.h"
#include "PackageBuild.h"
#include "utilRegistry.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

namespace {

constexpr wchar_t kMachineEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t kKnownDllsKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs";
constexpr wchar_t kUserEnvironmentKey[] = L"Environment";

// Modules of every Windows from XP on, 32-bit ones included, that a package may import: found in
// the system folder wherever that is, also where the 32-bit system folder holds none of them (a
// system without 32-bit support).
constexpr const wchar_t* kEveryWindowsModules[] = {
    L"advapi32.dll", L"avifil32.dll", L"comctl32.dll", L"comdlg32.dll", L"crypt32.dll", L"dbghelp.dll",
    L"ddraw.dll",    L"dsound.dll",   L"gdi32.dll",    L"gdiplus.dll",  L"glu32.dll",   L"hhctrl.ocx",
    L"imagehlp.dll", L"imm32.dll",    L"iphlpapi.dll", L"kernel32.dll", L"lz32.dll",    L"mapi32.dll",
    L"mpr.dll",      L"msacm32.dll",  L"msimg32.dll",  L"msvcrt.dll",   L"msvfw32.dll", L"netapi32.dll",
    L"ntdll.dll",    L"odbc32.dll",   L"ole32.dll",    L"oleacc.dll",   L"oleaut32.dll", L"oledlg.dll",
    L"olepro32.dll", L"opengl32.dll", L"psapi.dll",    L"riched20.dll", L"riched32.dll", L"rpcrt4.dll",
    L"secur32.dll",  L"setupapi.dll", L"shell32.dll",  L"shlwapi.dll",  L"urlmon.dll",  L"user32.dll",
    L"userenv.dll",  L"usp10.dll",    L"uxtheme.dll",  L"version.dll",  L"wininet.dll", L"winmm.dll",
    L"winspool.drv", L"wintrust.dll", L"ws2_32.dll",   L"wsock32.dll",
};

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

// The modules every Windows has, lower-cased.
const std::set<std::wstring>& EveryWindowsModules() {
  static const std::set<std::wstring> names(std::begin(kEveryWindowsModules), std::end(kEveryWindowsModules));
  return names;
}

// The file names the KnownDLLs key lists; none when it cannot be read.
std::vector<std::wstring> KnownDllsOf(HKEY machineRoot) {
  std::vector<std::wstring> names;
  vcl::TRegKeyHandle known;
  if (::RegOpenKeyExW(machineRoot, kKnownDllsKey, 0, KEY_QUERY_VALUE, known.Receive()) != ERROR_SUCCESS) return names;
  for (DWORD index = 0;; ++index) {
    wchar_t valueName[256];
    DWORD valueNameLength = 256;
    wchar_t data[MAX_PATH] = {};
    DWORD dataBytes = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = ::RegEnumValueW(known.Get(), index, valueName, &valueNameLength, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // The key also holds the folders they are in (DllDirectory), as expandable strings.
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    names.push_back(data);
  }
  return names;
}

// An environment variable of this process; none when it is not set (an empty one is set).
std::optional<std::wstring> EnvironmentValue(const std::wstring& name) {
  if (name.empty()) return std::nullopt;
  const DWORD needed = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(name.c_str(), value.data(), needed);
  if (written >= needed) return std::nullopt;
  value.resize(written);
  return value;
}

// Variables whose value depends on the bitness of the program that reads them, each with the name
// under which another program finds the value a program of the other bitness has. The shell's (a
// 64-bit program on 64-bit Windows), as a 32-bit program finds it: set on 64-bit Windows only, for
// 64-bit programs too.
constexpr std::pair<const wchar_t*, const wchar_t*> kShellsVariables[] = {
    {L"ProgramFiles", L"ProgramW6432"},
    {L"CommonProgramFiles", L"CommonProgramW6432"},
    {L"PROCESSOR_ARCHITECTURE", L"PROCESSOR_ARCHITEW6432"},
};
// The 32-bit IDE's, as a 64-bit program finds it: set on 64-bit Windows only.
constexpr std::pair<const wchar_t*, const wchar_t*> kIdesVariables[] = {
    {L"ProgramFiles", L"ProgramFiles(x86)"},
    {L"CommonProgramFiles", L"CommonProgramFiles(x86)"},
};

// A variable as the program that `names` stand for had it; none when it is not set.
std::optional<std::wstring> VariableAsIn(std::span<const std::pair<const wchar_t*, const wchar_t*>> names,
                                         const std::wstring& name) {
  for (const auto& [own, other] : names)
    if (vcl::SameTextAscii(name, own))
      if (std::optional<std::wstring> value = EnvironmentValue(other)) return value;
  return EnvironmentValue(name);
}

// `text` with each macro (from `opening` to the next `closing`) replaced by its value: `valueOf`
// is given the macro as written and its name, and the macro stays as written where it gives none.
// An opening that nothing closes stays as written, and so does the rest of the text.
std::wstring ReplaceMacros(const std::wstring& text, std::wstring_view opening, wchar_t closing,
                           const std::function<std::optional<std::wstring>(const std::wstring& macro,
                                                                           const std::wstring& name)>& valueOf) {
  std::wstring result;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find(opening, at);
    const size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(closing, open + opening.size());
    if (close == std::wstring::npos) {
      result += text.substr(at);
      break;
    }
    result += text.substr(at, open - at);
    const std::wstring macro = text.substr(open, close + 1 - open);
    const std::optional<std::wstring> value = valueOf(macro, text.substr(open + opening.size(), close - open - opening.size()));
    result += value ? *value : macro;
    at = close + 1;
  }
  return result;
}

// %NAME% replaced by the variable's value as the shell that started the IDE had it: on 64-bit
// Windows a 64-bit program, which expanded the stored PATH with its own Program Files folders, not
// those a 32-bit installer is given under their names. As the system expands a stored value: a
// name that is no variable stays as written, both percent signs too, and the text goes on after it.
std::wstring ExpandEnvironment(const std::wstring& text) {
  return ReplaceMacros(text, L"%", L'%', [](const std::wstring&, const std::wstring& name) {
    return VariableAsIn(kShellsVariables, name);
  });
}

// $(NAME) in the IDE's own setting, an environment variable as the 32-bit IDE has it.
std::wstring EnvironmentVariable(const std::wstring& name) {
  return VariableAsIn(kIdesVariables, name).value_or(std::wstring());
}

std::wstring JoinPaths(const std::wstring& first, const std::wstring& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + (first.back() == L';' ? L"" : L";") + second;
}

// The system's PATH the IDE starts with: the machine's followed by the user's.
std::wstring SystemPathOf(const TIdePathSources& sources) {
  return JoinPaths(sources.MachinePathExpands ? ExpandEnvironment(sources.MachinePath) : sources.MachinePath,
                   sources.UserPathExpands ? ExpandEnvironment(sources.UserPath) : sources.UserPath);
}

// $(NAME) in the IDE's own setting: the root macro, $(PATH), or an environment variable. A name
// that is none of these stays as written.
std::wstring ExpandIdeMacros(const std::wstring& text, const TIdePathSources& sources, const std::wstring& systemPath) {
  return ReplaceMacros(text, L"$(", L')', [&](const std::wstring& macro, const std::wstring& name) -> std::optional<std::wstring> {
    if (!sources.RootMacro.empty() && vcl::SameTextAscii(macro, sources.RootMacro)) return sources.RootDir;
    if (vcl::SameTextAscii(name, L"PATH")) return systemPath;
    if (std::wstring value = name.empty() ? std::wstring() : EnvironmentVariable(name); !value.empty()) return value;
    return std::nullopt;
  });
}

// What follows `folder` in `path` ("" or "\\REST") when `path` is that folder or lies under it;
// nothing otherwise. Letter case is ignored and "/" is a backslash, as the file system takes them.
std::optional<std::wstring> PathUnder(std::wstring path, std::wstring folder) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  if (folder.empty() || path.size() < folder.size() || !SamePathText(path.substr(0, folder.size()), folder))
    return std::nullopt;
  std::wstring rest = path.substr(folder.size());
  if (!rest.empty() && rest[0] != L'\\') return std::nullopt;
  return rest;
}

bool IsDriveRoot(const std::wstring& folder) {
  const wchar_t drive = folder.empty() ? L'\0' : static_cast<wchar_t>(folder[0] | 0x20);
  return folder.size() == 3 && drive >= L'a' && drive <= L'z' && folder[1] == L':' && folder[2] == L'\\';
}

// A drive's root keeps its backslash: "C:" alone names the drive's current folder. Any other folder
// loses all its trailing backslashes; one of backslashes only (the root of whichever drive is
// current when the IDE runs) is left empty, no folder the installer can look in.
std::wstring FolderWithoutTrailingBackslash(std::wstring folder) {
  while (!folder.empty() && folder.back() == L'\\' && !IsDriveRoot(folder)) folder.pop_back();
  return folder;
}

std::wstring SystemFolder(UINT (WINAPI* get)(LPWSTR, UINT)) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = get(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

}  // namespace

TLoadEnvironment TLoadEnvironment::OfThisMachine() {
  TLoadEnvironment environment;
  // A 64-bit system keeps the 32-bit system modules apart; a 32-bit system has one folder.
  environment.System32 = SystemFolder(::GetSystemWow64DirectoryW);
  if (environment.System32.empty()) environment.System32 = SystemFolder(::GetSystemDirectoryW);
  environment.NativeSystem32 = SystemFolder(::GetSystemDirectoryW);
  environment.Windows = SystemFolder(::GetWindowsDirectoryW);
  if (!environment.Windows.empty()) environment.System16 = FolderWithoutTrailingBackslash(environment.Windows) + L"\\System";
  environment.Store = TVirtualStore::OfThisUser();
  return environment;
}

TIdePathSources ReadIdePathSources(const TDelphiCompiler& ide, const TLoadEnvironment& environment) {
  TIdePathSources sources;
  sources.RootDir = ide.RootDir;
  sources.RootMacro = ide.IsDelphiFamily() ? L"$(DELPHI)" : L"$(BDS)";
  if (const std::optional<TIdeTags> tags = IdeTagsForVersion(ide.Version)) {
    std::wstring value;
    if (ReadRegistryString(ide.RegistryRoot, tags->RegistryBaseKey + L"Environment Variables", L"PATH", value))
      sources.IdeOverride = value;
  }
  DWORD type = REG_SZ;
  if (ReadRegistryString(environment.MachineRoot, kMachineEnvironmentKey, L"Path", sources.MachinePath, &type))
    sources.MachinePathExpands = type == REG_EXPAND_SZ;
  type = REG_SZ;
  if (ReadRegistryString(ide.RegistryRoot, kUserEnvironmentKey, L"Path", sources.UserPath, &type))
    sources.UserPathExpands = type == REG_EXPAND_SZ;
  return sources;
}

std::wstring IdePath(const TIdePathSources& sources) {
  const std::wstring systemPath = SystemPathOf(sources);
  if (!sources.IdeOverride) return systemPath;
  return ExpandIdeMacros(*sources.IdeOverride, sources, systemPath);
}

std::wstring ExpandIdeMacros(const std::wstring& text, const TIdePathSources& sources) {
  return ExpandIdeMacros(text, sources, SystemPathOf(sources));
}

std::vector<std::wstring> SplitFolderList(const std::wstring& list) {
  std::vector<std::wstring> folders;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(L';', start), list.size());
    std::wstring entry;
    for (size_t i = start; i < end; ++i)
      if (list[i] != L'"') entry += list[i];
    entry = FolderWithoutTrailingBackslash(vcl::Trim(entry));
    if (!entry.empty()) folders.push_back(std::move(entry));
    start = end + 1;
  }
  return folders;
}

std::wstring PathEntryOf(std::wstring folder) { return FolderWithoutTrailingBackslash(std::move(folder)); }

TSystemModules::TSystemModules(const std::vector<std::wstring>& knownDlls) {
  for (const std::wstring& name : knownDlls) knownDlls_.insert(Lower(name));
}

TSystemModules TSystemModules::OfMachine(HKEY machineRoot) { return TSystemModules(KnownDllsOf(machineRoot)); }

bool TSystemModules::Contains(const std::wstring& name) const {
  const std::wstring lower = Lower(name);
  // The system's API sets are resolved by the loader itself.
  if (lower.rfind(L"api-ms-win-", 0) == 0 || lower.rfind(L"ext-ms-win-", 0) == 0) return true;
  return EveryWindowsModules().count(lower) != 0 || knownDlls_.count(lower) != 0;
}

TSystemFolderRedirection TSystemFolderRedirection::Of(const TLoadEnvironment& environment) {
  TSystemFolderRedirection redirection;
  const std::wstring native = FolderWithoutTrailingBackslash(environment.NativeSystem32);
  const std::wstring wow64 = FolderWithoutTrailingBackslash(environment.System32);
  // Without a 32-bit system folder of its own the system redirects nothing.
  if (native.empty() || wow64.empty() || SamePathText(native, wow64)) return redirection;
  redirection.native_ = native;
  redirection.wow64_ = wow64;
  // A 32-bit installer reaches the native folder only through Sysnative, as the IDE does.
  if (environment.InstallerIs64Bit && !environment.Windows.empty())
    redirection.sysnative_ = FolderWithoutTrailingBackslash(environment.Windows) + L"\\Sysnative";
  return redirection;
}

std::wstring TSystemFolderRedirection::AsTheIdeSeesIt(const std::wstring& path) const {
  if (native_.empty()) return path;
  if (!sysnative_.empty())
    if (const std::optional<std::wstring> rest = PathUnder(path, sysnative_)) return native_ + *rest;
  const std::optional<std::wstring> rest = PathUnder(path, native_);
  if (!rest) return path;
  // The subfolders of the system folder that Windows does not redirect.
  for (const wchar_t* kept : {L"\\catroot", L"\\catroot2", L"\\driverstore", L"\\drivers\\etc", L"\\logfiles", L"\\spool"})
    if (PathUnder(*rest, kept)) return path;
  return wow64_ + *rest;
}

std::wstring TModuleSearch::Find(const std::wstring& moduleName) const {
  // A name with a folder in it is no name the loader searches for.
  if (moduleName.empty() || moduleName.find_first_of(L"\\/:") != std::wstring::npos) return {};
  for (const std::wstring& folder : folders_) {
    if (std::wstring found = store_.Locate(folder + L"\\" + moduleName); !found.empty()) return found;
  }
  return {};
}

bool TModuleSearch::Searches(const std::wstring& folder) const {
  const std::wstring wanted = FolderWithoutTrailingBackslash(redirection_.AsTheIdeSeesIt(folder));
  return std::any_of(folders_.begin(), folders_.end(), [&](const std::wstring& searched) {
    return SamePathText(FolderWithoutTrailingBackslash(searched), wanted);
  });
}

TModuleSearch IdeModuleSearch(const TDelphiCompiler& ide, const TLoadEnvironment& environment) {
  std::vector<std::wstring> listed;
  for (const std::wstring& folder : {ide.RootDir + L"\\Bin", environment.System32, environment.System16, environment.Windows})
    if (!folder.empty() && folder != L"\\Bin") listed.push_back(FolderWithoutTrailingBackslash(folder));
  for (std::wstring& folder : SplitFolderList(IdePath(ReadIdePathSources(ide, environment))))
    listed.push_back(std::move(folder));
  const TSystemFolderRedirection redirection = TSystemFolderRedirection::Of(environment);
  std::vector<std::wstring> folders;
  for (const std::wstring& folder : listed) folders.push_back(redirection.AsTheIdeSeesIt(folder));
  return TModuleSearch(std::move(folders), environment.Store, TSystemModules::OfMachine(environment.MachineRoot),
                       redirection);
}
