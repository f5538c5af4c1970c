// The per-IDE tags, an install's package projects and their compile commands, with or without the
// IDE's paths on the command line.

#include "PackageBuild.h"

#include "CommandRunner.h"

#include <algorithm>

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

namespace {

std::wstring CommandWithPaths(const TPackageBuild& build, const std::wstring& dpkName, bool withPaths) {
  std::wstring command = L"\"" + build.Compiler.CompilerPath + L"\" ";
  if (withPaths)
    command += L"-U\"" + build.Compiler.SearchPath + L"\" -I\"" + build.Compiler.BrowsingPath + L"\" ";
  return command + dpkName;
}

}  // namespace

std::wstring TPackageBuild::CompileCommand(const TPackageProject& project) const {
  return CommandWithPaths(*this, project.Name + L".dpk", !PathsInCfg);
}

bool TPackageBuild::CommandsTooLong() const {
  size_t longest = 0;
  for (const TPackageProject& project : Projects()) longest = std::max(longest, project.Name.size());
  return CommandWithPaths(*this, std::wstring(longest, L'x') + L".dpk", true).size() > kMaxCommandLine;
}
