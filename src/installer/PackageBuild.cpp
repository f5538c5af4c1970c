#include "PackageBuild.h"

std::optional<TIdeTags> IdeTagsForVersion(int version) {
  switch (version) {
    case kDelphi6: return TIdeTags{L"D6", L"D6", L"Software\\Borland\\Delphi\\6.0\\"};
    case kDelphi7: return TIdeTags{L"D7", L"D7", L"Software\\Borland\\Delphi\\7.0\\"};
    case kDelphi2005: return TIdeTags{L"D2005", L"D9", L"Software\\Borland\\BDS\\3.0\\"};
    case kDelphi2006: return TIdeTags{L"D2006", L"D10", L"Software\\Borland\\BDS\\4.0\\"};
    default: return std::nullopt;
  }
}

std::wstring TPackageBuild::ProjectsDir() const { return LibraryDir + L"Packages\\" + Tags.FolderTag + L"\\"; }

std::wstring TPackageBuild::ProjectName(const std::wstring& package, bool runtime) const {
  return package + Tags.PackageSuffix + (runtime ? L"R" : L"Dsgn");
}

std::vector<TPackageProject> TPackageBuild::Projects() const {
  std::vector<TPackageProject> projects;
  for (const std::wstring& package : Packages) {
    projects.push_back({package, ProjectName(package, true), true});
    if (HasDesignProject(package)) projects.push_back({package, ProjectName(package, false), false});
  }
  return projects;
}
