// IDE detection: the four IDEs probed newest first in the registry, each with its compiler, package
// folder and library paths.

#include "DelphiCompilersUtils.h"

#include "InstallerUtils.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <shlobj.h>

namespace {

struct TIdeProbe {
  const wchar_t* Name;
  int Version;
  const wchar_t* Key;  // holds "RootDir"; "\Globals" and "\Library" lie below it
};

// Probed in this order, which is the order of the list.
constexpr TIdeProbe kProbes[] = {
    {L"Delphi 2006", kDelphi2006, L"SOFTWARE\\Borland\\BDS\\4.0"},
    {L"Delphi 2005", kDelphi2005, L"SOFTWARE\\Borland\\BDS\\3.0"},
    {L"Delphi 7", kDelphi7, L"SOFTWARE\\Borland\\Delphi\\7.0"},
    {L"Delphi 6", kDelphi6, L"SOFTWARE\\Borland\\Delphi\\6.0"},
};

// Localised names of the BDS projects folder inside the documents folder, tried in this order.
constexpr const wchar_t* kProjectsFolderNames[] = {
    L"Borland Studio Projects",
    L"Borland Studio-Projekte",
    L"Projets Borland Studio",
};

}  // namespace

void TDelphiCompiler::SetLibraryKey(const std::wstring& key, const std::wstring& searchValueName,
                                    const std::wstring& browsingValueName) {
  LibraryKey = key;
  SearchPathValueName = searchValueName;
  BrowsingPathValueName = browsingValueName;
  ReadLibraryPaths();
}

void TDelphiCompiler::ReadLibraryPaths() {
  const std::wstring macro = IsDelphiFamily() ? L"$(DELPHI)" : L"$(BDS)";
  std::wstring value;
  if (ReadRegistryString(RegistryRoot, LibraryKey, SearchPathValueName, value))
    SearchPath = vcl::ReplaceAllIgnoreAsciiCase(value, macro, RootDir);
  value.clear();
  if (ReadRegistryString(RegistryRoot, LibraryKey, BrowsingPathValueName, value))
    BrowsingPath = vcl::ReplaceAllIgnoreAsciiCase(value, macro, RootDir);
}

TDelphiCompilers::TDelphiCompilers(TDetectionSources sources) : sources_(std::move(sources)) { Detect(); }

TDelphiCompiler& TDelphiCompilers::Items(int index) const {
  if (index < 0 || index >= Count())
    throw vcl::EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  return *items_[static_cast<size_t>(index)];
}

std::wstring TDelphiCompilers::DocumentsFolder() const {
  if (sources_.DocumentsFolder) return sources_.DocumentsFolder();
  return GetSpecialFolderPath(sources_.Owner, CSIDL_PERSONAL);
}

// The BDS projects folder: the IDE's own setting taken as it is, else the first localised folder
// that exists in the documents folder, else empty.
std::wstring TDelphiCompilers::ProjectsFolder(const std::wstring& globalsKey) const {
  std::wstring folder;
  if (ReadRegistryString(sources_.Root, globalsKey, L"DefaultProjectsDirectory", folder)) return folder;
  const std::wstring documents = DocumentsFolder() + L"\\";
  for (const wchar_t* name : kProjectsFolderNames) {
    if (vcl::DirectoryExists(documents + name)) return documents + name;
  }
  return {};
}

bool TDelphiCompilers::InstalledForMachine(const std::wstring& key) const {
  HKEY machine = sources_.MachineRoot;
  if (machine == nullptr && sources_.Root == HKEY_CURRENT_USER) machine = HKEY_LOCAL_MACHINE;
  std::wstring rootDir;
  return machine != nullptr && ReadRegistryString(machine, key, L"RootDir", rootDir, nullptr, KEY_WOW64_32KEY);
}

void TDelphiCompilers::Detect() {
  for (const TIdeProbe& probe : kProbes) {
    const std::wstring key = probe.Key;
    std::wstring rootDir;
    if (!ReadRegistryString(sources_.Root, key, L"RootDir", rootDir)) {
      if (InstalledForMachine(key)) neverStarted_.push_back(probe.Name);
      continue;
    }

    auto compiler = std::make_unique<TDelphiCompiler>();
    compiler->RegistryRoot = sources_.Root;
    compiler->Name = probe.Name;
    compiler->Version = probe.Version;
    if (!rootDir.empty() && rootDir.back() == L'\\') rootDir.pop_back();
    compiler->RootDir = rootDir;
    compiler->CompilerPath = rootDir + L"\\Bin\\DCC32.EXE";
    if (compiler->IsDelphiFamily())
      compiler->BplDir = rootDir + L"\\Projects\\Bpl\\";
    else
      compiler->BplDir = ProjectsFolder(key + L"\\Globals") + L"\\Bpl\\";
    compiler->SetLibraryKey(key + L"\\Library", L"Search Path", L"Browsing Path");
    items_.push_back(std::move(compiler));
  }
}
