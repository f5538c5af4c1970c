// The unit-conflict check: the packages the IDE loads at start read from its settings, every
// package down the imports of those and of the library's, each file read once for its imports, its
// units and its description, then the library's units held against the others'.

#include "UnitConflicts.h"

#include "InstallerUtils.h"
#include "ModuleImports.h"
#include "PackageDependencies.h"
#include "PackageInfo.h"
#include "PackageInstaller.h"
#include "PackageRegistrations.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <utility>

namespace {

// A key for maps of paths: upper-cased as the file system compares them.
std::wstring PathKey(std::wstring path) {
  if (!path.empty()) ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

// Unit names are Pascal identifiers, compared without regard to case.
std::string UnitKey(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return name;
}

bool IsLibraryFile(const std::wstring& file, const std::vector<std::wstring>& libraryFiles) {
  const std::wstring name = vcl::ExtractFileName(file);
  return std::any_of(libraryFiles.begin(), libraryFiles.end(), [&](const std::wstring& ours) { return SamePathText(ours, name); });
}

// The string values of a key, name and data, in the key's order; none when it cannot be read. A
// value of another type has no data.
std::vector<std::pair<std::wstring, std::wstring>> StringValues(HKEY root, const std::wstring& key) {
  std::vector<std::pair<std::wstring, std::wstring>> values;
  for (std::wstring& name : ReadRegistryValueNames(root, key)) {
    std::wstring data;
    ReadRegistryString(root, key, name, data);
    values.emplace_back(std::move(name), std::move(data));
  }
  return values;
}

// A value name as the IDE reads it: its root macro, $(DELPHI) or $(BDS), expanded as the resolver
// expands the IDE's PATH.
std::wstring ExpandedPackagePath(const std::wstring& valueName, const TDelphiCompiler& ide) {
  TIdePathSources sources;
  sources.RootDir = ide.RootDir;
  sources.RootMacro = ide.IsDelphiFamily() ? L"$(DELPHI)" : L"$(BDS)";
  return ExpandIdeMacros(valueName, sources);
}

// What one package file holds, read once.
struct TPackageFile {
  std::wstring File;
  bool Library = false;
  // The registered package it is loaded for: itself when `Registered`, else one whose chain needs
  // it; none for what only the library's chains need.
  std::optional<TStartupPackage> LoadedFor;
  bool Registered = false;
  std::vector<std::wstring> Imports;
  TPackageInfo Info;
  std::wstring Description;
};

// Every package the IDE loads from the given roots, each file once, with what it holds.
class TLoadedPackages {
public:
  TLoadedPackages(const TModuleSearch& search, const std::vector<std::wstring>& libraryFiles)
      : search_(search), libraryFiles_(libraryFiles) {}

  // Follows a registered package down its imports; `loadedFor` is what the files first met on the
  // way are loaded for. The library's packages are followed from the library's own roots only.
  void Follow(const std::wstring& registered, const std::optional<TStartupPackage>& loadedFor, bool libraryRoot) {
    // The IDE loads a registered package by its path: where it finds it, its VirtualStore copy first.
    const std::wstring file = search_.Store().Locate(registered);
    if (file.empty()) return;
    std::deque<std::wstring> pending = {file};
    while (!pending.empty()) {
      const std::wstring current = pending.front();
      pending.pop_front();
      const bool library = IsLibraryFile(current, libraryFiles_);
      if (library && !libraryRoot) continue;
      if (!visited_.insert(PathKey(current)).second) continue;
      packages_.push_back(Read(current, library, loadedFor));
      packages_.back().Registered = loadedFor && current == file;
      for (const std::wstring& name : packages_.back().Imports) {
        if (search_.IsSystemModule(name)) continue;
        if (const std::wstring found = search_.Find(name); !found.empty()) pending.push_back(found);
      }
    }
  }

  const std::vector<TPackageFile>& Packages() const { return packages_; }

private:
  // The file's bytes read once: its imports, its units and its description come from the same read.
  static TPackageFile Read(const std::wstring& file, bool library, const std::optional<TStartupPackage>& loadedFor) {
    TPackageFile package{file, library, loadedFor, false, {}, {}, {}};
    std::wstring error;
    const std::optional<std::vector<unsigned char>> bytes = ReadModuleFile(file, error);
    if (!bytes) return package;
    // A file the loader refuses is never loaded: it holds no unit the IDE could meet twice.
    const TModuleImports imports = ReadModuleImports(*bytes);
    if (!RefusalOf(imports).empty()) return package;
    package.Imports = imports.WideNames();
    package.Info = ReadPackageInfo(*bytes);
    package.Description = PackageDescriptionIn(*bytes);
    return package;
  }

  const TModuleSearch& search_;
  const std::vector<std::wstring>& libraryFiles_;
  std::set<std::wstring> visited_;  // PathKey of each file read
  std::vector<TPackageFile> packages_;
};

}  // namespace

std::vector<TStartupPackage> StartupPackages(const TDelphiCompiler& ide, const std::wstring& registryBaseKey,
                                             const std::vector<std::wstring>& libraryFiles) {
  std::vector<TStartupPackage> packages;
  for (const auto& [name, description] : StringValues(ide.RegistryRoot, registryBaseKey + L"Known IDE Packages"))
    packages.push_back({ExpandedPackagePath(name, ide), description});
  std::vector<std::wstring> disabled;
  for (const auto& [name, description] : StringValues(ide.RegistryRoot, registryBaseKey + L"Disabled Packages"))
    disabled.push_back(ExpandedPackagePath(name, ide));
  for (const auto& [name, description] : StringValues(ide.RegistryRoot, registryBaseKey + L"Known Packages")) {
    const std::wstring path = ExpandedPackagePath(name, ide);
    if (IsLibraryFile(path, libraryFiles)) continue;
    if (std::any_of(disabled.begin(), disabled.end(), [&](const std::wstring& off) { return SamePathText(off, path); }))
      continue;
    packages.push_back({path, description});
  }
  return packages;
}

std::vector<TUnitConflict> FindUnitConflicts(const std::vector<std::wstring>& libraryPackages,
                                             const std::vector<TStartupPackage>& startup,
                                             const std::vector<std::wstring>& libraryFiles, const TModuleSearch& search) {
  TLoadedPackages loaded(search, libraryFiles);
  // The library's chains first: a package they need is one the library itself needs.
  for (const std::wstring& package : libraryPackages) loaded.Follow(package, std::nullopt, true);
  for (const TStartupPackage& package : startup) loaded.Follow(package.Path, package, false);

  // Which of the other packages hold each unit they do not hold weakly.
  const std::vector<TPackageFile>& packages = loaded.Packages();
  std::map<std::string, std::vector<size_t>> holders;
  for (size_t index = 0; index < packages.size(); ++index) {
    const TPackageFile& other = packages[index];
    if (other.Library || !other.Info.Ok || !other.Info.ChecksDuplicateUnits()) continue;
    for (const TPackageUnit& unit : other.Info.Contains) {
      std::vector<size_t>& those = holders[UnitKey(unit.Name)];
      if (!unit.Weak() && (those.empty() || those.back() != index)) those.push_back(index);
    }
  }

  std::vector<TUnitConflict> conflicts;
  for (const TPackageFile& ours : packages) {
    if (!ours.Library || !ours.Info.Ok || !ours.Info.ChecksDuplicateUnits()) continue;
    for (const TPackageUnit& unit : ours.Info.Contains) {
      if (unit.Weak()) continue;
      const auto found = holders.find(UnitKey(unit.Name));
      if (found == holders.end()) continue;
      for (size_t index : found->second) {
        const TPackageFile& other = packages[index];
        // A registered package is named as the IDE's package list shows it.
        if (other.Registered)
          conflicts.push_back({vcl::AnsiToWide(unit.Name), ours.File, other.LoadedFor->Path,
                               other.LoadedFor->Description, true, std::nullopt});
        else
          conflicts.push_back({vcl::AnsiToWide(unit.Name), ours.File, other.File, other.Description, false,
                               other.LoadedFor});
      }
    }
  }
  return conflicts;
}

std::vector<TUnitConflict> FindUnitConflicts(const TPackageBuild& build, const std::vector<std::wstring>& libraryPackages,
                                             const TModuleSearch& search) {
  const std::vector<std::wstring> libraryFiles = LibraryPackageFiles(build.Tags, LibraryPackageNames());
  return FindUnitConflicts(libraryPackages, StartupPackages(build.Compiler, build.Tags.RegistryBaseKey, libraryFiles),
                           libraryFiles, search);
}

std::wstring UnitConflictText(const TUnitConflict& conflict) {
  const auto named = [](const std::wstring& path, const std::wstring& description) {
    return path + L" (" + (description.empty() ? std::wstring(L"no description") : description) + L")";
  };
  const std::wstring ours = vcl::ExtractFileName(conflict.LibraryPackage);
  std::wstring text = ours + L" contains the unit " + conflict.Unit + L", which " +
                      named(conflict.OtherPackage, conflict.OtherDescription) + L" contains too";
  if (conflict.OtherRegistered)
    return text + L": Delphi will refuse to load " + ours + L" until " + conflict.OtherPackage +
           L" is removed from its package list";
  if (!conflict.NeededBy)
    return text + L", a package the library's packages need: Delphi will refuse to load " + ours +
           L" while both contain it; that copy is not the one the library was built with, remove or rename it";
  const TStartupPackage& needer = *conflict.NeededBy;
  return text + L", a package that " + named(needer.Path, needer.Description) + L" needs: Delphi will refuse to load " +
         ours + L" until " + needer.Path + L" is removed from its package list";
}
