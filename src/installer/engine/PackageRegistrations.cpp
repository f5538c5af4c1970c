// The library's values in the IDE's package lists: found by file name, with the IDE's macros
// expanded, and told in the words of the install, check and verify.

#include "PackageRegistrations.h"

#include "InstallerUtils.h"
#include "utilRegistry.h"

#include <algorithm>

namespace {

// What follows the last folder separator: the file system takes "/" for "\".
std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

bool IsDesignPackageFile(const std::wstring& file) {
  const std::wstring suffix = L"Dsgn.bpl";
  return file.size() > suffix.size() &&
         SamePathText(std::wstring_view(file).substr(file.size() - suffix.size()), suffix);
}

// The folder of the built package, as a PATH writes it.
std::wstring BuiltFolder(const TStaleRegistration& stale) {
  return PathEntryOf(stale.Built.substr(0, stale.Built.size() - stale.File.size()));
}

// What the value is, after its name: "another copy of X.bpl", "another name for C:\...\X.bpl".
std::wstring WhatItIs(const TStaleRegistration& stale) {
  switch (stale.Kind) {
    case TStaleKind::OtherCopy: return L"another copy of " + stale.File;
    case TStaleKind::OtherName: return L"another name for " + stale.Built;
    case TStaleKind::Disabled: break;
  }
  return L"which keeps " + stale.File + L" switched off";
}

}  // namespace

std::vector<std::wstring> LibraryPackageFiles(const TIdeTags& tags, const std::vector<std::wstring>& packages) {
  std::vector<std::wstring> files;
  for (const std::wstring& package : packages) {
    files.push_back(package + tags.PackageSuffix + L"R.bpl");
    if (TPackageBuild::HasDesignProject(package)) files.push_back(package + tags.PackageSuffix + L"Dsgn.bpl");
  }
  return files;
}

std::vector<TStaleRegistration> FindStaleRegistrations(const TDelphiCompiler& ide, const TLoadEnvironment& environment,
                                                       const std::vector<std::wstring>& files, bool keepBuilt) {
  std::vector<TStaleRegistration> stale;
  const std::optional<TIdeTags> tags = IdeTagsForVersion(ide.Version);
  if (!tags) return stale;
  const TIdePathSources sources = ReadIdePathSources(ide, environment);
  for (const wchar_t* key : {kKnownPackagesKey, kDisabledPackagesKey}) {
    const bool disabledList = key == kDisabledPackagesKey;
    for (const std::wstring& value : ReadRegistryValueNames(ide.RegistryRoot, tags->RegistryBaseKey + key)) {
      const std::wstring path = ExpandIdeMacros(value, sources);
      const std::wstring name = FileNameOf(path);
      const auto file = std::find_if(files.begin(), files.end(),
                                     [&](const std::wstring& candidate) { return SamePathText(name, candidate); });
      if (file == files.end()) continue;  // another library's
      const std::wstring built = ide.BplDir + *file;
      if (!disabledList && keepBuilt && SamePathText(value, built)) continue;  // the value the install writes
      TStaleKind kind = TStaleKind::Disabled;
      // The IDE sees the built file at its VirtualStore copy too.
      if (!disabledList)
        kind = SamePathText(path, built) || SamePathText(path, environment.Store.CopyOf(built)) ? TStaleKind::OtherName
                                                                                             : TStaleKind::OtherCopy;
      stale.push_back({key, value, *file, built, kind});
    }
  }
  return stale;
}

std::wstring StaleRemovalLine(const TStaleRegistration& stale) {
  return L"Removing '" + stale.Key + L"' Value Entry (" + stale.Value + L"): " +
         (stale.Kind == TStaleKind::Disabled ? L"it keeps " + stale.File + L" switched off" : WhatItIs(stale));
}

std::wstring StaleWillBeRemovedText(const TStaleRegistration& stale) {
  return L"\"" + stale.Key + L"\" holds " + stale.Value + L", " + WhatItIs(stale) + L": it will be removed";
}

std::wstring StaleProblemText(const TStaleRegistration& stale) {
  const std::wstring mend = L". Run the install again, which removes that value";
  const std::wstring holds = L"\"" + stale.Key + L"\" holds " + stale.Value;
  switch (stale.Kind) {
    case TStaleKind::OtherCopy:
      return holds + L", " + WhatItIs(stale) + L", which Delphi loads " +
             (IsDesignPackageFile(stale.File) ? L"beside" : L"in place of") + L" the one in " + BuiltFolder(stale) +
             mend;
    case TStaleKind::OtherName: return holds + L", " + WhatItIs(stale) + L", which Delphi loads a second time" + mend;
    case TStaleKind::Disabled: break;
  }
  return holds + L": Delphi keeps " + stale.File + L" switched off" + mend;
}
