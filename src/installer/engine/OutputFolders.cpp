// The compiler's output folders: made level by level below the nearest one that exists, or as
// their VirtualStore copies where the real place is refused; and check's reading of each, whose
// probes are removed at once.

#include "OutputFolders.h"

#include "ProjectOptionFiles.h"

#include <windows.h>

namespace {

// Where the root of a full path ends: after "C:\", or after "\\server\share"; 0 for any other path.
size_t RootLength(const std::wstring& path) {
  const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.size() < 5 || path[0] != L'\\' || path[1] != L'\\') return 0;
  const size_t server = path.find(L'\\', 2);
  if (server == std::wstring::npos || server == 2 || server + 1 == path.size() || path[server + 1] == L'\\') return 0;
  const size_t share = path.find(L'\\', server + 1);
  return share == std::wstring::npos ? path.size() : share;
}

// The folder and each of its parents below its root, outermost first.
std::vector<std::wstring> Levels(const std::wstring& folder) {
  std::vector<std::wstring> levels;
  const size_t root = RootLength(folder);
  for (size_t at = root + 1; at <= folder.size(); ++at)
    if (at == folder.size() || folder[at] == L'\\') levels.push_back(folder.substr(0, at));
  return levels;
}

// Where a folder could not be made: the level refused, and the system's reason; no error when
// nothing refused it.
struct TRefusal {
  std::wstring Level;
  DWORD Error = ERROR_SUCCESS;
};

// Whether a file (not a folder) stands where a folder should be made.
bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes the folder's missing levels, outermost first; each level made is added to `made`.
TRefusal MakeLevels(const std::wstring& folder, std::vector<std::wstring>& made) {
  for (const std::wstring& level : Levels(folder)) {
    if (vcl::DirectoryExists(level)) continue;
    if (::CreateDirectoryW(level.c_str(), nullptr)) {
      made.push_back(level);
      continue;
    }
    const DWORD error = ::GetLastError();
    // Another program may have made it meanwhile.
    if (error == ERROR_ALREADY_EXISTS && vcl::DirectoryExists(level)) continue;
    return {level, error};
  }
  return {};
}

// Innermost first, so that each folder is empty when its turn comes.
void RemoveFolders(const std::vector<std::wstring>& made) noexcept {
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::RemoveDirectoryW(it->c_str());
}

// Whether the folder's missing levels could be made, found by making a probe folder in the nearest
// level that exists (removed at once); a level that is a file refuses it.
TRefusal ProbeMaking(const std::wstring& folder) {
  std::wstring existing = folder.substr(0, RootLength(folder));
  for (const std::wstring& level : Levels(folder)) {
    if (IsFile(level)) return {level, ERROR_ALREADY_EXISTS};
    if (!vcl::DirectoryExists(level)) break;
    existing = level;
  }
  if (existing.empty()) return {folder, ERROR_BAD_PATHNAME};
  if (existing.back() != L'\\') existing += L'\\';
  const std::wstring probe = existing + L"~kvcl-folder-probe-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
  if (!::CreateDirectoryW(probe.c_str(), nullptr)) return {existing, ::GetLastError()};
  ::RemoveDirectoryW(probe.c_str());
  return {};
}

// Whether the compiler sees the folder: it exists, or its VirtualStore copy does.
bool CompilerSees(const std::wstring& folder, const TVirtualStore& store) {
  const std::wstring copy = store.CopyOf(folder);
  return vcl::DirectoryExists(folder) || (!copy.empty() && vcl::DirectoryExists(copy));
}

// Whether the compiler's writes can go to a VirtualStore copy: it takes files, or can be made.
bool CopyTakesWrites(const std::wstring& copy) {
  return vcl::DirectoryExists(copy) ? FolderTakesFiles(copy + L"\\") : ProbeMaking(copy).Error == ERROR_SUCCESS;
}

// The system's reason as a part of a sentence of check's.
std::wstring WithoutFinalPeriod(std::wstring text) {
  while (!text.empty() && (text.back() == L'.' || text.back() == L' ')) text.pop_back();
  return text;
}

// What refuses `folder` and what to do, as check says it.
std::wstring RefusalText(const TRefusal& refusal, const std::wstring& folder) {
  if (refusal.Error == ERROR_ALREADY_EXISTS && IsFile(refusal.Level))
    return refusal.Level + L" is a file, not a folder: move that file away, then run the installer again";
  return L"no folder can be made in " + refusal.Level + L" (" +
         WithoutFinalPeriod(vcl::SysErrorMessage(refusal.Error)) + L"): make " + folder +
         L", or let this user write in " + refusal.Level + L", then run the installer again";
}

// The install's error for a folder it cannot make, with what to do.
std::wstring CannotMakeText(const TRefusal& refusal, const std::wstring& folder) {
  const std::wstring cannot = L"Impossible de cr\u00e9er le dossier \"" + refusal.Level + L"\"";
  if (refusal.Error == ERROR_ALREADY_EXISTS && IsFile(refusal.Level))
    return cannot + L" : un fichier porte ce nom. D\u00e9placez ce fichier, puis relancez l'installation.";
  return cannot + L". " + vcl::SysErrorMessage(refusal.Error) + L" Cr\u00e9ez le dossier \"" + folder +
         L"\", puis relancez l'installation.";
}

// The box's text for a package folder that is not a full path.
std::wstring NoPackageFolderText(const TDelphiCompiler& ide) {
  const std::wstring folder =
      L"Le dossier des paquets de " + ide.Name + L", \"" + ide.BplDir + L"\", n'est pas un chemin complet : ";
  if (ide.IsDelphiFamily())
    return folder + L"le dossier d'installation de " + ide.Name + L" (" + ide.RootDir +
           L") n'en est pas un. R\u00e9installez " + ide.Name + L", puis relancez l'installation.";
  return folder + L"le dossier des projets de " + ide.Name + L" est inconnu. Lancez " + ide.Name +
         L" une fois (il cr\u00e9e alors son dossier des projets), fermez-le, puis relancez l'installation.";
}

// check's line for a package folder that is not a full path.
std::wstring NotFullPathText(const TDelphiCompiler& ide) {
  const std::wstring folder = L"the package folder " + ide.BplDir + L" is not a full path: ";
  if (ide.IsDelphiFamily())
    return folder + L"nor is " + ide.Name + L"'s root folder " + ide.RootDir + L". Reinstall " + ide.Name +
           L", then run the installer again";
  return folder + ide.Name + L"'s projects folder is unknown. Start " + ide.Name +
         L" once (it makes its projects folder), close it, then run the installer again";
}

// check's line on one output folder (`name` says which, e.g. "the package folder C:\...\Bpl\").
TFolderFinding FolderFinding(const std::wstring& name, const std::wstring& folder, const TVirtualStore& store) {
  const std::wstring copy = store.CopyOf(folder);
  const std::wstring redirected = L"Windows redirects the compiler's writes";
  if (vcl::DirectoryExists(folder)) {
    if (FolderTakesFiles(folder + L"\\")) return {true, name + L" exists and can be written"};
    if (!copy.empty() && CopyTakesWrites(copy))
      return {true, name + L" cannot be written by this user, but " + redirected + L" to " + copy +
                        L", where the installer and Delphi look too"};
    return {false, name + L" cannot be written by this user, and Windows redirects no writes there: let this "
                   L"user write in it, then run the installer again"};
  }
  if (!copy.empty() && vcl::DirectoryExists(copy)) {
    if (FolderTakesFiles(copy + L"\\"))
      return {true,
              name + L" exists as its VirtualStore copy " + copy + L", where " + redirected + L", and can be written"};
    return {false, name + L" exists only as its VirtualStore copy " + copy +
                       L", which cannot be written: let this user write in it, then run the installer again"};
  }
  const TRefusal refusal = ProbeMaking(folder);
  if (refusal.Error == ERROR_SUCCESS) return {true, name + L" does not exist yet: the install will make it"};
  if (refusal.Error == ERROR_ACCESS_DENIED && !copy.empty() && ProbeMaking(copy).Error == ERROR_SUCCESS)
    return {true, name + L" does not exist yet and this user cannot make it, but " + redirected +
                      L": the install will make its VirtualStore copy " + copy};
  return {false, name + L" does not exist and cannot be made: " + RefusalText(refusal, folder)};
}

}  // namespace

bool IsFullPath(const std::wstring& path) { return RootLength(path) > 0; }

void RequireFullPackageFolder(const TPackageBuild& build) {
  if (!IsFullPath(build.Compiler.BplDir)) throw ENoPackageFolder(NoPackageFolderText(build.Compiler));
}

void MakeOutputFolders(const TPackageBuild& build, const TVirtualStore& store,
                       const std::function<void(const std::wstring&)>& log) {
  RequireFullPackageFolder(build);
  const TCfgOutputFolders output = CfgOutputFolders(build);
  // Told only once every folder is there: on an error, the folders made are removed again.
  std::vector<std::wstring> made, lines;
  for (const std::wstring& folder : {output.Packages, output.Units}) {
    if (CompilerSees(folder, store)) continue;
    const std::wstring copy = store.CopyOf(folder);
    std::vector<std::wstring> levels;
    TRefusal refusal = MakeLevels(folder, levels);
    // Windows redirects a 32-bit program's writes only where they are refused for want of rights.
    if (refusal.Error == ERROR_ACCESS_DENIED && !copy.empty()) {
      RemoveFolders(levels);
      levels.clear();
      if (MakeLevels(copy, levels).Error == ERROR_SUCCESS) refusal = {};
    }
    made.insert(made.end(), levels.begin(), levels.end());
    if (refusal.Error != ERROR_SUCCESS) {
      RemoveFolders(made);
      throw vcl::EFCreateError(CannotMakeText(refusal, folder));
    }
    for (const std::wstring& level : levels)
      lines.push_back(
          L"Creating Folder: " + level +
          (level == copy ? L" (where Windows redirects the compiler's writes to " + folder + L")..." : L"..."));
  }
  for (const std::wstring& line : lines) log(line);
}

std::vector<TFolderFinding> CheckOutputFolders(const TPackageBuild& build, const TVirtualStore& store) {
  std::vector<TFolderFinding> findings;
  const TDelphiCompiler& ide = build.Compiler;
  const TCfgOutputFolders output = CfgOutputFolders(build);
  if (IsFullPath(ide.BplDir))
    findings.push_back(FolderFinding(L"the package folder " + ide.BplDir, output.Packages, store));
  else
    findings.push_back({false, NotFullPathText(ide)});
  // A library without its projects folder is told of by the projects' own line, and gets no folder made.
  if (vcl::DirectoryExists(build.ProjectsDir()) && !CompilerSees(output.Units, store))
    findings.push_back(FolderFinding(L"the unit output folder " + output.Units, output.Units, store));
  return findings;
}

bool FolderTakesFiles(const std::wstring& folder) {
  if (!vcl::DirectoryExists(folder)) return false;
  const std::wstring probe = folder + L"~kvcl-write-probe.tmp";
  const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  ::DeleteFileW(probe.c_str());
  return true;
}
