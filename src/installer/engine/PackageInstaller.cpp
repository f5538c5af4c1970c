// The install and the uninstall: files, resources and compiles in turn, each compiler line logged
// in its look, and a registration undone when it cannot finish.

#include "PackageInstaller.h"

#include "CommandRunner.h"
#include "InstallerUtils.h"
#include "LibraryFolders.h"
#include "OutputFolders.h"
#include "PackageDependencies.h"
#include "PackageRegistrations.h"
#include "ProjectOptionFiles.h"
#include "TextFiles.h"
#include "ToolConsole.h"
#include "UnitConflicts.h"
#include "ToolPaths.h"
#include "VersionResources.h"
#include "utilRegistry.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>

namespace {

constexpr wchar_t kSearchPathValue[] = L"Search Path";

// Formats of the log lines (the colours are the platform's).
constexpr vcl::TColor kGray = vcl::clGray, kGreen = vcl::clGreen, kMaroon = vcl::clMaroon, kRed = vcl::clRed,
                      kTeal = vcl::clTeal;

std::wstring TrimLeft(const std::wstring& text) {
  size_t first = 0;
  while (first < text.size() && text[first] <= L' ') ++first;
  return text.substr(first);
}

bool IsBannerLine(const std::wstring& rawLine) {
  const std::wstring text = TrimLeft(rawLine);
  for (const wchar_t* prefix : {L"MAKE version", L"Borland ", L"CodeGear ", L"Copyright ", L"Turbo Incremental Link"})
    if (StartsWithText(text, prefix, true)) return true;
  return false;
}

// What a registration changed in the registry, to be put back when it cannot finish.
class TRegistryChanges {
public:
  // A key the registration writes into: removed again on undo when the registration made it.
  void Opened(TRegistryKey& key) { keys_.push_back(&key); }
  void Remember(TRegistryKey& key, const std::wstring& name) {
    for (const TChange& change : changes_)
      if (change.Key == &key && change.Name == name) return;
    changes_.push_back({&key, name, key.ReadRaw(name)});
  }
  // Newest first, the values (with the type each had), then the keys made. A value that cannot be
  // put back is left: the error that stopped the registration is the one the user must see.
  void Undo() noexcept {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
      try {
        it->Key->Restore(it->Name, it->Before);
      } catch (...) {
      }
    }
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) (*it)->RemoveIfCreatedAndEmpty();
  }

private:
  struct TChange {
    TRegistryKey* Key;
    std::wstring Name;
    std::optional<TRegistryValue> Before;
  };
  std::vector<TChange> changes_;
  std::vector<TRegistryKey*> keys_;
};

// An exit code as the log shows it: a program's own codes in decimal, the system's statuses (the
// top bit set) in hexadecimal.
std::wstring ExitCodeText(DWORD exitCode) {
  if (exitCode < 0x80000000u) return std::to_wstring(exitCode);
  wchar_t code[16] = {};
  std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(exitCode));
  return code;
}

// A package file where the IDE finds it (its VirtualStore copy first), as it lay at one moment.
struct TPackageFileState {
  std::wstring Place;  // empty: at neither place
  ULONGLONG Size = 0;
  ULONGLONG LastWrite = 0;
};

TPackageFileState PackageFileState(const TVirtualStore& store, const std::wstring& path) {
  TPackageFileState state;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const std::wstring place = store.Locate(path);
  if (place.empty() || !::GetFileAttributesExW(place.c_str(), GetFileExInfoStandard, &data)) return state;
  state.Place = place;
  state.Size = (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  state.LastWrite = (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  return state;
}

// Whether a compile wrote the package: none before and one now, or another file or the same one
// changed. Compared with the file as it was, never with a clock: FAT and network shares keep
// coarse or foreign times.
bool PackageWritten(const TPackageFileState& before, const TPackageFileState& after) {
  if (after.Place.empty()) return false;
  return before.Place != after.Place || before.Size != after.Size || before.LastWrite != after.LastWrite;
}

// Whether an output line is the compiler's report that this project's package is built already:
// "NAME.bpl is up to date.", the name alone or at the end of a path. Another project's does not
// count.
bool SaysUpToDate(const std::wstring& line, const std::wstring& projectName) {
  const std::wstring text = vcl::Trim(line);
  const std::wstring own = projectName + kUpToDateMark;
  if (text.size() < own.size()) return false;
  const size_t at = text.size() - own.size();
  return SamePathText(std::wstring_view(text).substr(at), own) &&
         (at == 0 || text[at - 1] == L'\\' || text[at - 1] == L'/');
}

// The fatal line that stands for a failed compile the compiler's output did not report (`reported`:
// it had an error or fatal line); none when the compile did not fail that way. A crash is named
// whatever the compiler printed first.
std::optional<std::wstring> UnreportedFailure(const TPackageBuild& build, const TPackageProject& project,
                                              const std::optional<DWORD>& exitCode, bool reported,
                                              bool wrotePackage) {
  const std::wstring fatal = L"Fatal: " + vcl::ExtractFileName(build.Compiler.CompilerPath);
  const std::wstring compiling = L" while compiling " + project.Name + L".dpk";
  if (!exitCode) return fatal + L" could not be started to compile " + project.Name + L".dpk";
  if (EndedAbnormally(*exitCode))
    return fatal + L" ended abnormally (exit code " + ExitCodeText(*exitCode) + L")" + compiling;
  if (reported) return std::nullopt;
  // A compiler that succeeds ends with 0, with or without warnings; "End task" gives 1, a Delphi
  // run-time error its number.
  if (*exitCode != 0) return fatal + L" ended with exit code " + ExitCodeText(*exitCode) + compiling;
  // An IDE edition without command-line compiling prints a line and ends with 0.
  if (!wrotePackage)
    return fatal + L" ended without writing " + build.Compiler.BplDir + project.Name + L".bpl" + compiling;
  return std::nullopt;
}

// A search path stored as an expandable string stays one; anything else is written as a string.
DWORD SearchPathType(const TRegistryKey& key) {
  return key.ValueType(kSearchPathValue) == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
}

}  // namespace

const std::vector<std::wstring>& LibraryPackageNames() {
  static const std::vector<std::wstring> names = {
      L"KorCore",      L"KorApp",      L"KorBarsPanels", L"KorBoxsLists", L"KorButtons",
      L"KorCharts",    L"KorDateTime", L"KorDevTools",   L"KorDisplay",   L"KorDocks",
      L"KorForms",     L"KorGraphics", L"KorHID",        L"KorLabels",    L"KorNonVisual",
      L"KorPDF",       L"KorRBag",     L"KorSliders",    L"KorVISTA"};
  return names;
}

size_t FindSearchPathEntry(const std::wstring& searchPath, const std::wstring& entry, size_t from) {
  if (entry.empty()) return std::wstring::npos;
  for (size_t at = from; at + entry.size() <= searchPath.size(); ++at) {
    const size_t end = at + entry.size();
    // The cheap test first: most places are not followed by a ';'.
    if ((end == searchPath.size() || searchPath[end] == L';') &&
        SamePathText(std::wstring_view(searchPath).substr(at, entry.size()), entry))
      return at;
  }
  return std::wstring::npos;
}

std::wstring RemoveSearchPathEntry(const std::wstring& searchPath, const std::wstring& entry, bool& removed) {
  removed = false;
  std::wstring result;
  result.reserve(searchPath.size());
  // One pass, copying what is kept: erasing each entry in place costs the length of the value per
  // entry, minutes for a long value that repeats it. What follows a removed entry may be the entry
  // again: the search goes on from the end of the removed one.
  size_t from = 0;
  for (size_t at = FindSearchPathEntry(searchPath, entry, 0); at != std::wstring::npos;
       at = FindSearchPathEntry(searchPath, entry, from)) {
    result.append(searchPath, from, at - from);
    from = at + entry.size();
    removed = true;
  }
  result.append(searchPath, from, std::wstring::npos);
  return result;
}

TPackageInstaller::TPackageInstaller(IInstallHost& host, std::vector<std::wstring> originalPackageList,
                                     std::optional<TLoadEnvironment> machine)
    : host_(host),
      originalPackageList_(std::move(originalPackageList)),
      machine_(std::move(machine)),
      packageList_{kCorePackage} {}

const TLoadEnvironment& TPackageInstaller::Machine() {
  if (!machine_) machine_ = TLoadEnvironment::OfThisMachine();
  return *machine_;
}

const TDelphiCompiler& TPackageInstaller::SelectedCompilerOrThrow(const wchar_t* message) const {
  const TDelphiCompiler* compiler = host_.SelectedCompiler();
  if (compiler == nullptr || !IdeTagsForVersion(compiler->Version)) throw ENoTargetIde(message);
  return *compiler;
}

TPackageBuild TPackageInstaller::PrepareBuild(const TDelphiCompiler& compiler) const {
  TPackageBuild build;
  build.LibraryDir = host_.LibraryDir();
  build.Compiler = compiler;
  build.Tags = *IdeTagsForVersion(compiler.Version);
  build.Packages = packageList_;
  build.PathsInCfg = build.CommandsTooLong();
  return build;
}

void TPackageInstaller::InstallPackages() {
  const TDelphiCompiler& compiler = SelectedCompilerOrThrow(kNoIdeForInstallText);
  // Delphi and its tools are ANSI programs: each folder they are given is one they can read.
  const TToolPaths toolPaths = ToolPathsForInstall(host_.LibraryDir(), compiler, host_);

  // A run after one that ended in an error starts again from the tree, so nothing is built twice.
  packageList_ = {kCorePackage};
  const std::vector<int> groups = host_.PackageGroupStates();
  for (size_t k = 0; k < groups.size() && k + 1 < originalPackageList_.size(); ++k)
    if (groups[k] == kCheckedGroupState) packageList_.push_back(originalPackageList_[k + 1]);

  host_.StartProgress(5 * static_cast<int>(packageList_.size()));
  const TPackageBuild build = PrepareBuild(compiler);
  const TPackageBuild tools = ForTools(build, toolPaths);
  // A library without this IDE's projects would fail at its first option file.
  RequireProjectsFolder(build.ProjectsDir(), compiler.Name);
  RequireFullPackageFolder(build);
  // Every tool of the run finds a console, the same one, made once: its keeper starts while the
  // files are written, and is attached to before the first tool.
  TToolConsole console;

  if (compiler.IsDelphiFamily()) WriteDofFiles(tools);
  else WriteBdsprojFiles(tools);
  WriteCfgFiles(tools);
  WriteVersionResources(tools);
  // The compiler makes no folder: a missing one would fail every compile.
  MakeOutputFolders(build, Machine().Store, [this](const std::wstring& line) { host_.LogLine(line); });
  console.Attach();
  CompileVersionResources(tools, host_);
  // The install's pause between the two compilers; the window takes no messages meanwhile.
  ::Sleep(1000);

  const bool success = CompileProjects(build, tools);
  if (success) {
    RegisterPackages(build, tools);
    // The registration stays: it is right, and what keeps Delphi from loading a package (the
    // PATH, an older copy) is the user's to mend.
    if (const std::optional<std::wstring> endText = CheckRegisteredPackagesLoad(build).EndText())
      host_.SetEndText(*endText);
  } else {
    host_.SetEndText(kInstallErrorText);
  }
  host_.ShowEndPage();
}

bool TPackageInstaller::CompileProjects(const TPackageBuild& build, const TPackageBuild& tools) {
  std::unique_ptr<ICompileMonitor> monitor = host_.CreateCompileMonitor();
  host_.SetStatusText(kCompilingText);
  const std::wstring caption = host_.Caption();
  monitor->BeginProject(vcl::Trim(caption.substr(0, caption.find(L'('))), false);

  std::wstring folder = tools.ProjectsDir();
  folder.pop_back();
  bool success = true;
  for (const TPackageProject& project : build.Projects()) {
    // A cancel clicked while the previous project's end was pumped starts no further compiler.
    if (monitor->Aborted()) {
      success = false;
      break;
    }
    // The .cfg sends the package to the IDE's package folder; a redirected compiler's write goes to
    // its VirtualStore copy.
    const std::wstring package = build.Compiler.BplDir + project.Name + L".bpl";
    const TPackageFileState before = PackageFileState(Machine().Store, package);
    std::optional<DWORD> exitCode;
    const std::string output = RunAndCapture(tools.CompileCommand(project), folder, host_, {}, &exitCode);
    bool reported = false;
    bool upToDate = false;
    for (const std::string& line : SplitLines(output)) {
      const std::wstring text = vcl::AnsiToWide(line);
      const TCompileLineKind kind = LogCompilerLine(text, *monitor);
      reported = reported || kind == clkError || kind == clkFatal;
      upToDate = upToDate || SaysUpToDate(text, project.Name);
    }
    // A compile that failed without saying so built nothing: the build stops as on an error of the
    // compiler's own, in the same words, so that an older package is never registered for a new one.
    const bool wrotePackage = upToDate || PackageWritten(before, PackageFileState(Machine().Store, package));
    if (const std::optional<std::wstring> failure = UnreportedFailure(build, project, exitCode, reported, wrotePackage))
      LogCompilerLine(*failure, *monitor);
    if (monitor->Aborted()) {
      success = false;
      break;
    }
    host_.ProcessMessages();
    host_.StepProgress();
  }
  // A cancel the dialog took after the last project ends the run as cancelled, not registered.
  if (monitor->Aborted()) success = false;

  if (success) {
    monitor->EndProject(L"");
    host_.ProcessMessages();
  } else {
    monitor->EndProject(failureReason_);
  }
  return success;
}

void TPackageInstaller::RegisterPackages(const TPackageBuild& build, const TPackageBuild& tools) {
  host_.SetStatusText(kUpdateRegistryText);
  const HKEY root = build.Compiler.RegistryRoot;
  TRegistryChanges changes;
  std::optional<TRegistryKey> library;
  std::optional<TRegistryKey> known;
  std::optional<TRegistryKey> disabled;
  std::vector<std::wstring> removals;  // logged once they stand
  try {
    library.emplace(root, build.Tags.RegistryBaseKey + L"Library");
    changes.Opened(*library);
    changes.Remember(*library, kSearchPathValue);
    library->WriteString(kSearchPathValue, library->ReadString(kSearchPathValue) + L";" + tools.LibraryDir + L"Source",
                         SearchPathType(*library));

    known.emplace(root, build.Tags.RegistryBaseKey + kKnownPackagesKey);
    changes.Opened(*known);
    // A library package registered from elsewhere or by another name would be loaded beside the
    // new one, and a disabled one stays off: both go, inside the same undo. The install's own value
    // is named in the form Delphi is given the package folder.
    for (const TStaleRegistration& stale :
         FindStaleRegistrations(tools.Compiler, Machine(), LibraryPackageFiles(build.Tags, build.Packages), true)) {
      if (stale.Key == kDisabledPackagesKey && !disabled) {
        disabled.emplace(root, build.Tags.RegistryBaseKey + kDisabledPackagesKey);
        changes.Opened(*disabled);
      }
      TRegistryKey& key = stale.Key == kDisabledPackagesKey ? *disabled : *known;
      changes.Remember(key, stale.Value);
      key.Restore(stale.Value, std::nullopt);
      removals.push_back(StaleRemovalLine(stale));
    }
    for (const std::wstring& package : build.Packages) {
      if (package != kCorePackage) {
        // Registered under the path the IDE loads it by, in the form it reads; read where the
        // compiler's write went.
        const std::wstring packagePath = build.Compiler.BplDir + build.ProjectName(package, false) + L".bpl";
        const std::wstring registeredPath = tools.Compiler.BplDir + build.ProjectName(package, false) + L".bpl";
        const std::wstring builtFile = Machine().Store.Locate(packagePath);
        const std::wstring description = GetPackageDescription(builtFile.empty() ? packagePath : builtFile);
        changes.Remember(*known, registeredPath);
        known->WriteString(registeredPath, description.empty() ? kUntitledPackageText : description);
      }
      host_.ProcessMessages();
      host_.StepProgress();
    }
  } catch (...) {
    // The IDE is left as it was before this step: a second try then starts from there.
    changes.Undo();
    throw;
  }
  for (const std::wstring& removal : removals) {
    try {
      host_.LogLine(removal);
    } catch (const ELogLineRefused&) {
      // the log is full: the line is lost
    }
  }
}

TLoadVerdict TPackageInstaller::CheckRegisteredPackagesLoad(const TPackageBuild& build) {
  TLoadVerdict verdict;
  std::vector<std::wstring> registered;
  for (const std::wstring& package : build.Packages)
    if (TPackageBuild::HasDesignProject(package))
      registered.push_back(build.Compiler.BplDir + build.ProjectName(package, false) + L".bpl");
  const TModuleSearch search = IdeModuleSearch(build.Compiler, Machine());
  const TPackageLoadReport report =
      CheckPackagesLoad(registered, search, TLibraryFiles::Of(build, LibraryPackageNames(), true));
  const std::wstring packageFolder = PathEntryOf(build.Compiler.BplDir);
  for (const TMissingModule& missing : report.Missing) {
    // Most often the module is one the install built: its folder is what the IDE lacks.
    const bool inPackageFolder = Machine().Store.Exists(build.Compiler.BplDir + missing.Module);
    const std::wstring needer = missing.NeededBy.empty() ? std::wstring(L"Delphi") : missing.NeededBy;
    LogWarning(L"Warning: " + needer + L" needs " + missing.Module + L", which Delphi will not find: " +
               (inPackageFolder ? L"add " + packageFolder + L" to the PATH."
                                : L"it is in none of the folders Delphi looks in, nor in " + packageFolder + L"."));
    if (inPackageFolder) verdict.PackageFolderOffThePath();
    else verdict.OtherReason();
  }
  for (const TRefusedModule& refused : report.Refused) {
    LogWarning(L"Warning: " + RefusalText(refused) + L".");
    verdict.OtherReason();
  }
  for (const TUnreadableModule& unreadable : report.Unreadable) {
    LogWarning(L"Warning: cannot read the imports of " + unreadable.Path + L" (" + unreadable.Reason +
               L"): Delphi may not load it.");
    verdict.OtherReason();
  }
  for (const TOlderCopy& copy : report.OlderCopies) {
    LogWarning(L"Warning: " + OlderCopyText(copy, TCopyMoment::JustBuilt) + L".");
    verdict.OtherReason();
  }
  // A unit another loaded package holds too makes Delphi refuse the library's package.
  for (const TUnitConflict& conflict : FindUnitConflicts(build, registered, search)) {
    LogWarning(L"Warning: " + UnitConflictText(conflict) + L".");
    verdict.OtherReason();
  }
  return verdict;
}

void TPackageInstaller::LogWarning(const std::wstring& text) {
  try {
    host_.LogLine(text);
  } catch (const ELogLineRefused&) {
    return;  // the log is full: the line is lost
  }
  ColourLastLogLine(logRegular, kMaroon);
}

TCompileLineKind TPackageInstaller::LogCompilerLine(const std::wstring& rawLine, ICompileMonitor& monitor) {
  const std::wstring text = !rawLine.empty() && rawLine[0] == L'\x01' ? rawLine.substr(1) : rawLine;
  const TCompileLineKind kind = monitor.ClassifyLine(text);
  if (monitor.Aborted()) {
    failureReason_ = kFailureReasonText;
    // The lines that stopped the build are shown, whenever they come; nothing else of the run.
    if (kind != clkError && kind != clkFatal) return kind;
  }
  if (kind == clkProgress) return kind;
  if (text.empty() && lastLogLine_.empty()) return kind;

  lastLogLine_ = text;
  bool appended = true;
  try {
    host_.LogLine(text);
  } catch (const ELogLineRefused&) {
    appended = false;  // the log is full: the line is lost, the build goes on
  }

  // The first rule that applies decides the line's look; the raw line is looked at.
  struct TLook {
    TLogStyle Style;
    vcl::TColor Colour;
  };
  std::optional<TLook> look;
  bool byKind = false;
  if (!rawLine.empty() && rawLine[0] == L'\x01') {
    look = TLook{logBold, kGray};
  } else if (!rawLine.empty() && rawLine[0] == L'\t' && !StartsWithText(rawLine, L"\tLoaded ", false)) {
    look = TLook{logRegular, kGray};
  } else if (!rawLine.empty() && rawLine[0] == L'[') {
    look = TLook{logBold, vcl::clNone};
  } else if (text.find(kUpToDateMark) != std::wstring::npos) {
    look = TLook{logRegular, kTeal};
  } else {
    byKind = true;
    switch (kind) {
      case clkHint: look = TLook{logRegular, kGreen}; break;
      case clkWarning: look = TLook{logRegular, kMaroon}; break;
      case clkError: look = TLook{logRegular, kRed}; break;
      case clkFatal: look = TLook{logBold, kRed}; break;
      default:
        if (IsBannerLine(rawLine)) look = TLook{logItalic, kGray};
        break;
    }
  }
  if (appended && look) ColourLastLogLine(look->Style, look->Colour);

  if (byKind && text.find(L"Turbo Incremental Link") != std::wstring::npos) {
    // The status label names what is being linked, after its colon and before any bracket.
    std::wstring linked = host_.StatusText();
    const size_t colon = linked.find(L':');
    if (colon != std::wstring::npos) linked = linked.substr(colon + 1);
    linked = vcl::Trim(linked.substr(0, linked.find(L'(')));
    monitor.EnterLinking(linked);
  }
  return kind;
}

void TPackageInstaller::Uninstall() {
  const TDelphiCompiler& compiler = SelectedCompilerOrThrow(kNoIdeForUninstallText);
  packageList_ = {kCorePackage};
  packageList_.insert(packageList_.end(), originalPackageList_.begin(), originalPackageList_.end());
  const TIdeTags tags = *IdeTagsForVersion(compiler.Version);
  // An install gave Delphi the short form of a folder it could not read otherwise.
  const TToolPaths toolPaths(host_.LibraryDir(), compiler);

  for (const std::wstring& package : packageList_) {
    for (const wchar_t* kind : {L"R.bpl", L"R.dcp", L"Dsgn.bpl", L"Dsgn.dcp"}) {
      const std::wstring name = package + tags.PackageSuffix + kind;
      // The compiler's write may have gone to the VirtualStore copy, or both places hold one.
      std::vector<std::wstring> copies;
      for (const std::wstring& place : Machine().Store.PlacesToLook(compiler.BplDir + name))
        if (vcl::FileExists(place)) copies.push_back(place);
      if (copies.empty()) continue;
      host_.LogLine(L"Deleting File: " + name + L"...");
      for (const std::wstring& copy : copies) {
        if (::DeleteFileW(copy.c_str())) continue;
        // A package left behind would still be loaded by the IDE: the user must hear of it.
        host_.LogLine(L"Could not delete File: " + name + L" (" + vcl::SysErrorMessage(::GetLastError()) + L")");
      }
    }
  }

  {
    TRegistryKey library(compiler.RegistryRoot, tags.RegistryBaseKey + L"Library");
    bool removed = false;
    std::wstring searchPath = library.ReadString(kSearchPathValue);
    for (const std::wstring& folder : toolPaths.Library().Forms()) {
      bool removedThisForm = false;
      searchPath = RemoveSearchPathEntry(searchPath, L";" + folder + L"Source", removedThisForm);
      removed = removed || removedThisForm;
    }
    // Only a removal that happened is written and reported; one that could not be written is
    // reported as such, and the uninstall goes on with the rest.
    if (removed) {
      try {
        library.WriteString(kSearchPathValue, searchPath, SearchPathType(library));
        host_.LogLine(L"Deleting 'Search Path' Registry Entry...");
      } catch (const ERegistryException& error) {
        host_.LogLine(L"Could not delete 'Search Path' Registry Entry (" + error.Message() + L")");
      }
    }
    // Opening it may have made the key: an IDE without one is left without one.
    library.RemoveIfCreatedAndEmpty();
  }

  // A value left behind still makes the IDE load the package, or keep it off: the user must hear of
  // it.
  const auto deleteValue = [this](TRegistryKey& key, const std::wstring& keyName, const std::wstring& value,
                                  const std::wstring& shown) {
    const LONG status = key.DeleteValue(value);
    if (status == ERROR_SUCCESS)
      host_.LogLine(L"Deleting '" + keyName + L"' Value Entry (" + shown + L")...");
    else
      host_.LogLine(L"Could not delete '" + keyName + L"' Value Entry (" + shown + L") (" +
                    vcl::SysErrorMessage(static_cast<DWORD>(status)) + L")");
  };
  TRegistryKey known(compiler.RegistryRoot, tags.RegistryBaseKey + kKnownPackagesKey);
  std::vector<std::wstring> tried;
  for (const std::wstring& package : packageList_) {
    if (package == kCorePackage) continue;
    const std::wstring file = package + tags.PackageSuffix + L"Dsgn.bpl";
    // An install gave Delphi the short form of the package folder when it could not read the long one.
    for (const std::wstring& folder : toolPaths.Packages().Forms()) {
      if (!known.ValueExists(folder + file)) continue;
      deleteValue(known, kKnownPackagesKey, folder + file, file);
      tried.push_back(folder + file);
    }
  }
  // Then whatever else names a package of the library, from any folder, in any form, and what the
  // IDE switched off: named by the value, the file name alone does not tell which it was.
  std::optional<TRegistryKey> disabled;
  for (const TStaleRegistration& stale :
       FindStaleRegistrations(compiler, Machine(), LibraryPackageFiles(tags, packageList_), false)) {
    const auto same = [&](const std::wstring& value) { return SamePathText(value, stale.Value); };
    if (stale.Key == kKnownPackagesKey && std::any_of(tried.begin(), tried.end(), same)) continue;  // reported
    if (stale.Key == kDisabledPackagesKey && !disabled)
      disabled.emplace(compiler.RegistryRoot, tags.RegistryBaseKey + kDisabledPackagesKey);
    deleteValue(stale.Key == kDisabledPackagesKey ? *disabled : known, stale.Key, stale.Value, stale.Value);
  }
  known.RemoveIfCreatedAndEmpty();
}
