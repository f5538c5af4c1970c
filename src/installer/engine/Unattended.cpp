// The mode without a window: the chosen IDE and packages, the install or uninstall on a windowless
// host, the check and verify reports, and the run's log.

#include "Unattended.h"

#include "InstallerUtils.h"
#include "LibraryFolders.h"
#include "NeverStartedIdes.h"
#include "OutputFolders.h"
#include "PackageDependencies.h"
#include "PackageInstaller.h"
#include "PackageRegistrations.h"
#include "ToolPaths.h"
#include "UnattendedOptions.h"
#include "UnitConflicts.h"
#include "WindowlessHost.h"
#include "utilRegistry.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <optional>

namespace {

constexpr wchar_t kSearchPathValue[] = L"Search Path";

// The lines of a run: to the output and, when asked, to a UTF-8 log file.
class TLog {
public:
  explicit TLog(std::function<void(const std::wstring&)> output) : output_(std::move(output)) {}

  // False when the file cannot be created.
  bool OpenFile(const std::wstring& path) {
    file_.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file_);
  }

  void Line(const std::wstring& text) {
    if (output_) output_(text);
    if (!file_) return;
    const std::string bytes = vcl::WideToUtf8(text + L"\r\n");
    DWORD written = 0;
    ::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

private:
  std::function<void(const std::wstring&)> output_;
  vcl::TKernelHandle file_;
};

std::optional<int> VersionCode(const std::wstring& ide) {
  if (ide == L"6") return kDelphi6;
  if (ide == L"7") return kDelphi7;
  if (ide == L"2005") return kDelphi2005;
  if (ide == L"2006") return kDelphi2006;
  return std::nullopt;
}

// The packages to process, "KorCore" first, in the library's order.
std::vector<std::wstring> ChosenPackages(const std::optional<std::vector<std::wstring>>& named) {
  std::vector<std::wstring> packages;
  for (const std::wstring& package : LibraryPackageNames())
    if (package == kCorePackage || !named || std::find(named->begin(), named->end(), package) != named->end())
      packages.push_back(package);
  return packages;
}

// The package tree's groups with the chosen packages checked.
std::vector<int> GroupStates(const std::vector<std::wstring>& packages) {
  std::vector<int> states;
  const std::vector<std::wstring>& names = LibraryPackageNames();
  for (size_t k = 1; k < names.size(); ++k)
    states.push_back(std::find(packages.begin(), packages.end(), names[k]) != packages.end() ? kCheckedGroupState : 1);
  return states;
}

// One line of check or verify: its finding, counted when it is a problem.
class TFindings {
public:
  explicit TFindings(TLog& log) : log_(log) {}
  // A finding that only ever is one kind, or whose text says which it is.
  void Report(bool ok, const std::wstring& text) {
    log_.Line((ok ? L"OK: " : L"PROBLEM: ") + text);
    if (!ok) ++problems_;
  }
  // A claim that holds or not: a problem says what is wrong, and what to do where that is known,
  // instead of the claim that failed.
  void Report(bool ok, const std::wstring& okText, const std::wstring& problemText) {
    Report(ok, ok ? okText : problemText);
  }
  int Problems() const { return problems_; }

private:
  TLog& log_;
  int problems_ = 0;
};

// Whether the install can write values into the key under the IDE's base key: the key opened for
// writing, or, when it does not exist yet (the install creates it), the base key taking a new key.
bool KeyTakesValues(HKEY root, const std::wstring& base, const std::wstring& name) {
  vcl::TRegKeyHandle opened;
  const LSTATUS status = ::RegOpenKeyExW(root, (base + name).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, opened.Receive());
  if (status != ERROR_FILE_NOT_FOUND) return status == ERROR_SUCCESS;
  vcl::TRegKeyHandle parent;
  return ::RegOpenKeyExW(root, base.substr(0, base.size() - 1).c_str(), 0, KEY_CREATE_SUB_KEY, parent.Receive()) ==
         ERROR_SUCCESS;
}

int Check(const TPackageBuild& build, const TUnattendedEnvironment& environment, const TLoadEnvironment& machine,
          const std::vector<std::wstring>& neverStarted, TLog& log) {
  TFindings findings(log);
  const TDelphiCompiler& ide = build.Compiler;
  findings.Report(vcl::DirectoryExists(ide.RootDir + L"\\"), ide.Name + L" is installed in " + ide.RootDir,
                  ide.Name + L"'s settings name the folder " + ide.RootDir + L", which does not exist: repair or "
                  L"reinstall " + ide.Name + L", then run the installer again");
  // Another IDE the user may have meant: not the one checked, so not a problem of this install.
  for (const std::wstring& name : neverStarted) findings.Report(true, NeverStartedLine(name));
  // The install builds every package with the IDE's own tools.
  const auto tool = [&](const wchar_t* what, const std::wstring& path) {
    findings.Report(vcl::FileExists(path), std::wstring(L"the ") + what + L" " + path,
                    std::wstring(L"the ") + what + L" " + path + L" is missing, and the install builds the packages "
                    L"with it: install " + ide.Name + L" with its command-line tools, or repair it");
  };
  tool(L"compiler", ide.CompilerPath);
  tool(L"resource compiler", ide.RootDir + L"\\Bin\\brcc32.exe");
  for (const auto& [ok, text] : ToolPathFindings(TToolPaths(build.LibraryDir, ide))) findings.Report(ok, text);
  if (!vcl::DirectoryExists(build.ProjectsDir())) {
    // One line for the folder, not one name for each of its projects.
    findings.Report(false, MissingProjectsFolderLine(build.ProjectsDir(), ide.Name));
  } else {
    std::vector<std::wstring> missing;
    for (const TPackageProject& project : build.Projects())
      if (!vcl::FileExists(build.ProjectsDir() + project.Name + L".dpk")) missing.push_back(project.Name + L".dpk");
    std::wstring missingText;
    for (const std::wstring& name : missing) missingText += (missingText.empty() ? L"" : L", ") + name;
    findings.Report(missing.empty(), L"the projects in " + build.ProjectsDir(),
                    L"the library lacks projects in " + build.ProjectsDir() + L" (missing: " + missingText +
                        L"): extract the whole archive again, then run the installer from the extracted folder");
    findings.Report(FolderTakesFiles(build.ProjectsDir()),
                    L"the projects folder " + build.ProjectsDir() + L" can be written (option files, version resources)",
                    L"the projects folder " + build.ProjectsDir() + L" cannot be written, and the install writes the "
                    L"option files and version resources there: let this user write in it, or extract the library "
                    L"into a folder this user may write");
  }
  for (const TFolderFinding& finding : CheckOutputFolders(build, machine.Store)) findings.Report(finding.Ok, finding.Text);
  const TVirtualStore& store = machine.Store;
  if (store.Redirects(ide.BplDir))
    findings.Report(true, L"the package folder " + ide.BplDir + L" lies where Windows redirects the compiler's writes "
                          L"when the user may not write there: to " + store.CopyOf(ide.BplDir) +
                          L", where the installer and Delphi look too");
  // The IDE loads each design package by its path, but what that package needs only from the
  // folders its loader searches.
  const TModuleSearch search = IdeModuleSearch(ide, machine);
  if (!IsFullPath(ide.BplDir)) {
    // Said already: such a folder is on no PATH.
  } else if (search.Searches(ide.BplDir))
    findings.Report(true, L"the package folder " + ide.BplDir + L" is on the PATH " + ide.Name + L" loads packages from");
  else
    findings.Report(false, L"the package folder " + ide.BplDir + L" is not on the PATH " + ide.Name +
                               L" loads packages from: Delphi will not load the library's packages. Add " +
                               PathEntryOf(ide.BplDir) +
                               L" to the PATH, or to the PATH of Delphi's Environment Variables");
  // A file of a runtime package's name that the loader finds before the package folder is the one
  // Delphi will load, whatever the install builds.
  const std::vector<TOlderCopy> copies =
      CopiesFoundBeforeThePackageFolder(TLibraryFiles::Of(build, build.Packages, false), search);
  for (const TOlderCopy& copy : copies) findings.Report(false, OlderCopyText(copy, TCopyMoment::BeforeTheBuild));
  if (copies.empty())
    findings.Report(true, L"no older copy of the library's runtime packages lies where Delphi looks before " +
                              PathEntryOf(ide.BplDir));
  const std::wstring base = build.Tags.RegistryBaseKey;
  // What the install will remove from the IDE's package lists: it mends those when it can write
  // there.
  const std::vector<TStaleRegistration> stale =
      FindStaleRegistrations(ForTools(build, TToolPaths(build.LibraryDir, ide)).Compiler, machine,
                             LibraryPackageFiles(build.Tags, build.Packages), true);
  std::vector<const wchar_t*> keys = {L"Library", kKnownPackagesKey};
  if (std::any_of(stale.begin(), stale.end(),
                  [](const TStaleRegistration& value) { return value.Key == kDisabledPackagesKey; }))
    keys.push_back(kDisabledPackagesKey);
  for (const wchar_t* key : keys) {
    const std::wstring name = L"the registry key HKEY_CURRENT_USER\\" + base + key;
    findings.Report(KeyTakesValues(ide.RegistryRoot, base, key), name + L" can be written",
                    name + L" cannot be written by this user, and the install registers the library there: give "
                    L"this user full control of the key (the registry editor's Permissions), then run the installer "
                    L"again");
  }
  for (const TStaleRegistration& value : stale) findings.Report(true, StaleWillBeRemovedText(value));
  const bool running = environment.IsDelphiRunning && environment.IsDelphiRunning();
  findings.Report(!running, L"no Delphi IDE is running",
                  L"a Delphi IDE is running, and it would write its settings over the install's when it closes: "
                  L"close it, then run the installer again");
  if (running) return ueIdeRunning;
  return findings.Problems() == 0 ? ueDone : ueFailed;
}

int Verify(const TPackageBuild& build, const TLoadEnvironment& machine, TLog& log) {
  TFindings findings(log);
  const TDelphiCompiler& ide = build.Compiler;
  const std::wstring base = build.Tags.RegistryBaseKey;
  std::wstring searchPath;
  ReadRegistryString(ide.RegistryRoot, base + L"Library", kSearchPathValue, searchPath);
  // An install gave Delphi the short form of a folder it could not read otherwise.
  const TToolPaths toolPaths(build.LibraryDir, ide);
  std::wstring heldForm;
  for (const std::wstring& folder : toolPaths.Library().Forms()) {
    if (FindSearchPathEntry(searchPath, L";" + folder + L"Source") == std::wstring::npos) continue;
    heldForm = folder;
    break;
  }
  findings.Report(!heldForm.empty(), L"\"Search Path\" holds " + heldForm + L"Source",
                  L"\"Search Path\" does not hold " + build.LibraryDir + L"Source: " + ide.Name +
                      L" does not find the library's units; run the install");
  const TVirtualStore& store = machine.Store;
  std::vector<std::wstring> loadable;  // registered design packages that can be read
  for (const std::wstring& package : build.Packages) {
    for (const wchar_t* kind : {L"R.bpl", L"R.dcp"}) {
      const std::wstring file = ide.BplDir + package + build.Tags.PackageSuffix + kind;
      findings.Report(store.Exists(file), L"the package file " + file,
                      L"the package file " + file + L" is missing: install first");
    }
    if (!TPackageBuild::HasDesignProject(package)) continue;
    const std::wstring design = ide.BplDir + build.ProjectName(package, false) + L".bpl";
    std::wstring registered;
    std::wstring registeredName;
    bool isRegistered = false;
    for (const std::wstring& folder : toolPaths.Packages().Forms()) {
      registeredName = folder + build.ProjectName(package, false) + L".bpl";
      isRegistered = ReadRegistryString(ide.RegistryRoot, base + L"Known Packages", registeredName, registered);
      if (isRegistered) break;
    }
    if (!isRegistered) {
      findings.Report(false, L"\"Known Packages\" does not hold " + design + L": " + ide.Name +
                                 L" does not load the package; run the install");
      continue;
    }
    std::wstring description;
    try {
      const std::wstring builtFile = store.Locate(design);
      description = GetPackageDescription(builtFile.empty() ? design : builtFile);
      loadable.push_back(design);
    } catch (const vcl::Exception& error) {
      findings.Report(false, L"\"Known Packages\" holds " + registeredName + L", but " + error.Message() +
                                 L" Run the install again, which builds the package anew");
      continue;
    }
    const std::wstring expected = description.empty() ? kUntitledPackageText : description;
    const std::wstring holds = L"\"Known Packages\" holds " + registeredName + L" as \"" + registered + L"\"";
    findings.Report(registered == expected, holds,
                    holds + L", but the package says \"" + expected + L"\": run the install again, which writes "
                    L"what the package says");
  }
  // The install's own value is named in the form it gave Delphi the package folder.
  for (const TStaleRegistration& stale : FindStaleRegistrations(ForTools(build, toolPaths).Compiler, machine,
                                                                LibraryPackageFiles(build.Tags, build.Packages), true))
    findings.Report(false, StaleProblemText(stale));
  // Down the chain of every registered package, as the IDE's loader will look.
  const TModuleSearch search = IdeModuleSearch(ide, machine);
  const TPackageLoadReport report =
      CheckPackagesLoad(loadable, search, TLibraryFiles::Of(build, LibraryPackageNames(), true));
  std::wstring folders;
  for (const std::wstring& folder : search.Folders()) folders += (folders.empty() ? L"" : L"; ") + folder;
  for (const TMissingModule& missing : report.Missing) {
    // Most often the module is one the install built: its folder is what Delphi's PATH lacks.
    const std::wstring remedy =
        store.Exists(ide.BplDir + missing.Module)
            ? L"add " + PathEntryOf(ide.BplDir) + L", which holds it, to the PATH, or to the PATH of Delphi's "
              L"Environment Variables"
            : L"it is in none of them, nor in the package folder: run the install (a package of the library), or "
              L"repair what provides it";
    findings.Report(false, missing.NeededBy + L" needs " + missing.Module + L", which Delphi will not find in: " +
                               folders + L". To mend it, " + remedy);
  }
  for (const TRefusedModule& refused : report.Refused) findings.Report(false, RefusalText(refused));
  for (const TUnreadableModule& unreadable : report.Unreadable)
    findings.Report(false, L"cannot read the imports of " + unreadable.Path + L" (" + unreadable.Reason +
                               L"): Delphi may not load it either; run the install again, which builds it anew");
  for (const TOlderCopy& copy : report.OlderCopies) findings.Report(false, OlderCopyText(copy, TCopyMoment::Installed));
  if (report.Loads() && !loadable.empty())
    findings.Report(true, L"Delphi finds every module the registered packages need");
  for (const TUnitConflict& conflict : FindUnitConflicts(build, loadable, search))
    findings.Report(false, UnitConflictText(conflict));
  return findings.Problems() == 0 ? ueDone : ueFailed;
}

}  // namespace

std::wstring UnattendedUsage() {
  return L"Usage: KVCLInstall.exe -silent ACTION [-ide VERSION] [-packages NAME,NAME,...] [-log FILE]\r\n"
         L"\r\n"
         L"Actions:\r\n"
         L"  install    build the packages for the IDE and register them, as the wizard does\r\n"
         L"  uninstall  remove the built packages and the library's registry entries\r\n"
         L"  check      change nothing; say whether an install can run\r\n"
         L"  verify     change nothing; say whether the library is registered as an install leaves it\r\n"
         L"\r\n"
         L"  -ide 6|7|2005|2006   the target IDE (default: the oldest one installed)\r\n"
         L"  -packages A,B,...    the packages (default: all); KorCore is always built first\r\n"
         L"  -log FILE            also write the lines to FILE (UTF-8)\r\n"
         L"\r\n"
         L"Exit codes:\r\n"
         L"  0  done (check and verify: nothing wrong)\r\n"
         L"  1  the build failed, or check or verify found a problem\r\n"
         L"  2  usage error: unknown action, switch, IDE or package; no IDE installed, or its package folder\r\n"
         L"     unknown; install: the library's folders not beside the installer, or no projects folder for\r\n"
         L"     the IDE\r\n"
         L"  3  a Delphi IDE or another installer is running\r\n"
         L"  4  a file or registry value cannot be written, a package cannot be read, or Delphi cannot read a folder\r\n";
}

int RunUnattended(const std::vector<std::wstring>& arguments, const TUnattendedEnvironment& environment) {
  TLog log(environment.Output);
  const auto usageError = [&](const std::wstring& message) {
    log.Line(message);
    log.Line(L"KVCLInstall.exe -silent -help shows the usage.");
    return ueUsage;
  };
  const auto printUsage = [&] {
    const std::wstring usage = UnattendedUsage();
    for (size_t start = 0; start < usage.size();) {
      const size_t end = usage.find(L"\r\n", start);
      log.Line(usage.substr(start, end - start));
      start = end == std::wstring::npos ? usage.size() : end + 2;
    }
  };
  if (arguments.empty()) {
    printUsage();
    return ueUsage;
  }
  if (std::find(arguments.begin(), arguments.end(), L"-help") != arguments.end()) {
    printUsage();
    return ueDone;
  }
  TUnattendedOptions options;
  if (const std::optional<std::wstring> error = ParseUnattendedOptions(arguments, options)) {
    if (!options.Action.empty()) return usageError(*error);
    log.Line(*error);
    printUsage();
    return ueUsage;
  }
  if (options.LogFile && !log.OpenFile(*options.LogFile)) {
    log.Line(L"The log file " + *options.LogFile + L" cannot be written: " + vcl::SysErrorMessage(::GetLastError()));
    return uePlatformError;
  }
  if (options.Packages) {
    const std::vector<std::wstring>& names = LibraryPackageNames();
    for (const std::wstring& package : *options.Packages)
      if (std::find(names.begin(), names.end(), package) == names.end())
        return usageError(L"Unknown package: " + package + L".");
  }

  // The install and its check need the library beside the installer; the uninstall and verify do
  // not, so that a library deleted can still be removed.
  if (options.Action == L"install" || options.Action == L"check") {
    const std::vector<std::wstring> missing = MissingLibraryFolders(environment.LibraryDir);
    if (!missing.empty()) {
      const std::wstring finding = LibraryMissingLine(environment.LibraryDir, missing);
      if (options.Action == L"install") {
        log.Line(AsSentence(finding) + L".");
        return ueUsage;
      }
      TFindings(log).Report(false, finding);
      return ueFailed;
    }
  }

  const TDelphiCompilers compilers(environment.Detection);
  // An IDE of the machine that this user never started is named in place of "none": it has no
  // settings to install into until its first start.
  const std::vector<std::wstring>& neverStarted = compilers.NeverStarted();
  if (compilers.Count() == 0 && !neverStarted.empty()) {
    for (const std::wstring& name : neverStarted) log.Line(NeverStartedLine(name));
    return ueUsage;
  }
  if (compilers.Count() == 0) return usageError(L"No Delphi IDE is installed.");
  const TDelphiCompiler* target = &compilers.Items(compilers.Count() - 1);  // the oldest, as the wizard checks it
  if (options.Ide) {
    const std::optional<int> version = VersionCode(*options.Ide);
    if (!version) return usageError(L"Unknown IDE: " + *options.Ide + L" (6, 7, 2005 or 2006).");
    target = nullptr;
    for (int i = 0; i < compilers.Count(); ++i)
      if (compilers.Items(i).Version == *version) target = &compilers.Items(i);
    if (target == nullptr &&
        std::find(neverStarted.begin(), neverStarted.end(), L"Delphi " + *options.Ide) != neverStarted.end()) {
      log.Line(NeverStartedLine(L"Delphi " + *options.Ide));
      return ueUsage;
    }
    if (target == nullptr) return usageError(L"Delphi " + *options.Ide + L" is not installed.");
  }
  log.Line(L"IDE: " + target->Name + L" in " + target->RootDir);

  const std::vector<std::wstring> packages = ChosenPackages(options.Packages);
  TPackageBuild build;
  build.LibraryDir = environment.LibraryDir;
  build.Compiler = *target;
  build.Tags = *IdeTagsForVersion(target->Version);
  build.Packages = packages;
  const TLoadEnvironment machine = environment.Machine ? *environment.Machine : TLoadEnvironment::OfThisMachine();
  if (options.Action == L"check") return Check(build, environment, machine, neverStarted, log);
  if (options.Action == L"verify") return Verify(build, machine, log);

  if (environment.IsDelphiRunning && environment.IsDelphiRunning()) {
    log.Line(L"Vous devez fermer Delphi avant toute op\u00e9ration.");
    return ueIdeRunning;
  }
  // What would be a box in the wizard is a line with the same text.
  const auto line = [&log](const std::wstring& text) { log.Line(text); };
  TWindowlessHost host(*target, environment.LibraryDir, GroupStates(packages), line, line);
  TPackageInstaller installer(host, LibraryPackageNames(), machine);
  try {
    if (options.Action == L"install") installer.InstallPackages();
    else installer.Uninstall();
  } catch (const EMissingProjectsFolder& error) {
    log.Line(AsSentence(MissingProjectsFolderLine(error.Folder(), error.IdeName())) + L".");
    return ueUsage;
  } catch (const ENoPackageFolder& error) {
    // The IDE is not set up to receive packages, as when there is none.
    log.Line(error.Message());
    return ueUsage;
  } catch (const vcl::Exception& error) {
    log.Line(error.Message());
    return uePlatformError;
  } catch (const std::exception& error) {
    log.Line(vcl::AnsiToWide(error.what()));
    return uePlatformError;
  }
  if (!host.EndText.empty()) {
    log.Line(host.EndText);
    return ueFailed;
  }
  return ueDone;
}
