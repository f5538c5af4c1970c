// The library's own package files told from other files of their names, by path and by file
// identity, and the copies found described with their version and date.

#include "OlderCopies.h"

#include "InstallerUtils.h"
#include "ModuleVersion.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <tuple>

namespace {

using TFileIdentity = std::tuple<DWORD, DWORD, DWORD>;  // volume serial, file index high and low

// What the file system knows a file or folder by, whatever path reaches it; none when it cannot be
// opened. Nothing is read and no one is kept from the file.
std::optional<TFileIdentity> IdentityOf(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  const vcl::TKernelHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !::GetFileInformationByHandle(file.Get(), &information)) return std::nullopt;
  return TFileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// Whether two paths reach one file or folder: how the package folder is told however a PATH names it.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  const std::optional<TFileIdentity> first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

// The file's last write in local time, as Explorer shows it; empty when it cannot be read.
std::wstring WrittenText(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  SYSTEMTIME utc{}, local{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
      !::FileTimeToSystemTime(&data.ftLastWriteTime, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return {};
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u", unsigned{local.wYear}, unsigned{local.wMonth}, unsigned{local.wDay},
                unsigned{local.wHour}, unsigned{local.wMinute});
  return text;
}

// The folder a line names a file's place by, as a PATH would write it.
std::wstring FolderOf(const std::wstring& file) { return PathEntryOf(vcl::ExtractFilePath(file)); }

}  // namespace

TLibraryFiles TLibraryFiles::Of(const TPackageBuild& build, const std::vector<std::wstring>& packages, bool design) {
  TLibraryFiles files;
  files.Folder = build.Compiler.BplDir;
  for (const std::wstring& package : packages) {
    files.FileNames.push_back(build.ProjectName(package, true) + L".bpl");
    if (design && TPackageBuild::HasDesignProject(package)) files.FileNames.push_back(build.ProjectName(package, false) + L".bpl");
  }
  return files;
}

bool TLibraryFiles::Holds(const std::wstring& fileName) const {
  return std::any_of(FileNames.begin(), FileNames.end(), [&](const std::wstring& name) { return SamePathText(name, fileName); });
}

std::wstring TLibraryFiles::OwnFile(const std::wstring& fileName, const TModuleSearch& search) const {
  const std::wstring place = search.AsTheIdeSeesIt(Folder + fileName);
  const std::wstring found = search.Store().Locate(place);
  return found.empty() ? place : found;
}

bool TLibraryFiles::IsOwn(const std::wstring& file, const std::wstring& fileName, const TModuleSearch& search) const {
  for (const std::wstring& place : search.Store().PlacesToLook(search.AsTheIdeSeesIt(Folder + fileName)))
    if (SamePathText(file, place)) return true;
  return SameFile(file, OwnFile(fileName, search));
}

TOlderCopy OlderCopyAt(const std::wstring& module, const std::wstring& neededBy, const std::wstring& file,
                       const std::wstring& own) {
  return {module, neededBy, file, own, ReadModuleFileVersion(file).value_or(L""), WrittenText(file)};
}

std::vector<TOlderCopy> CopiesFoundBeforeThePackageFolder(const TLibraryFiles& library, const TModuleSearch& search) {
  std::vector<TOlderCopy> copies;
  const std::wstring packageFolder = PathEntryOf(search.AsTheIdeSeesIt(library.Folder));
  const auto isPackageFolder = [&](const std::wstring& folder) {
    return SamePathText(PathEntryOf(folder), packageFolder) || SameFile(folder, packageFolder);
  };
  for (const std::wstring& name : library.FileNames) {
    for (const std::wstring& folder : search.Folders()) {
      // From there on the loader finds the library's own, once it is built.
      if (isPackageFolder(folder)) break;
      if (const std::wstring found = search.Store().Locate(folder + L"\\" + name); !found.empty()) {
        copies.push_back(OlderCopyAt(name, L"", found, library.OwnFile(name, search)));
        break;
      }
    }
  }
  return copies;
}

std::wstring OlderCopyText(const TOlderCopy& copy, TCopyMoment moment) {
  const wchar_t* own = moment == TCopyMoment::BeforeTheBuild ? L"the one the install will build"
                       : moment == TCopyMoment::JustBuilt    ? L"the one just built"
                                                             : L"the library's own";
  const std::wstring facts = (copy.Version.empty() ? std::wstring(L"no version") : L"version " + copy.Version) +
                             L", " + (copy.Written.empty() ? std::wstring(L"date unknown") : L"written " + copy.Written);
  return (copy.NeededBy.empty() ? std::wstring() : copy.NeededBy + L" needs " + copy.Module + L": ") +
         L"Delphi will load " + copy.Module + L" from " + FolderOf(copy.File) + L" (" + facts + L") in place of " + own +
         L" in " + FolderOf(copy.Own) + L": remove or rename the older copy";
}
