#pragma once
// The installer's two procedures: the install (option files, version resources, compiling every
// chosen package project while its output is classified and logged in colour, then registering
// the library with the IDE) and the uninstall (the built packages and the registry entries removed
// again). They run on the window's thread and reach the window only through IInstallHost.
//
// Error policy: expected outcomes of the build (compiler errors, a cancel, a compiler that failed
// without an error line or could not be started) end on the end page with the error text.
// Platform errors (a file that cannot be written, a built package that cannot be loaded, a
// registry value that cannot be written), a missing target IDE, a library without its projects for
// that IDE and a folder Delphi could read in no form (EUnreadablePath, before the first file) are
// exceptions that end the procedure and go to the caller, which shows them in the default error
// box; the registry is then left as it was before the registration step.

#include "IdeModuleSearch.h"
#include "InstallHost.h"
#include "LoadVerdict.h"
#include "PackageBuild.h"

#include <optional>
#include <string>
#include <vector>

// The library's packages, "KorCore" first, then one per group of the package tree, in tree order.
const std::vector<std::wstring>& LibraryPackageNames();

// Texts of the procedures.
inline constexpr wchar_t kInstallErrorText[] = L"Erreur lors de l'installation. Veuillez renouveler l'op\u00e9ration.";
inline constexpr wchar_t kFailureReasonText[] = L"Erreur";
inline constexpr wchar_t kUpdateRegistryText[] = L"Update registry...";
inline constexpr wchar_t kUntitledPackageText[] = L"(sans titre)";
inline constexpr wchar_t kNoIdeForInstallText[] =
    L"Aucune version de Delphi n'est s\u00e9lectionn\u00e9e : l'installation ne peut pas commencer.";
inline constexpr wchar_t kNoIdeForUninstallText[] =
    L"Aucune version de Delphi n'est s\u00e9lectionn\u00e9e : la d\u00e9sinstallation ne peut pas commencer.";
// What identifies the compiler's line that reports a package as already built.
inline constexpr wchar_t kUpToDateMark[] = L".bpl is up to date.";

// A target IDE is needed and none is chosen (none detected, or none checked).
class ENoTargetIde : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

class TPackageInstaller {
public:
  // `machine`: where the IDE's loader will look for what the registered packages need; none: this
  // machine, as it is when the procedure runs.
  explicit TPackageInstaller(IInstallHost& host, std::vector<std::wstring> originalPackageList = LibraryPackageNames(),
                             std::optional<TLoadEnvironment> machine = std::nullopt);

  // Builds the checked packages for the selected IDE and registers them; ends on the end page.
  // Once registered, the packages are followed down their imports as the IDE will load them: a
  // module the IDE's loader will not find, or an older copy of a library package it would load in
  // place of the one just built, is a warning line in the log and the end text says so.
  void InstallPackages();
  // Removes the built packages and the registry entries of every package for the selected IDE.
  void Uninstall();

  // One raw line of compiler output: classified by the monitor, then logged in its colour unless
  // it is a progress line or the run was aborted (error and fatal lines are logged even then).
  // Returns the line's kind.
  TCompileLineKind LogCompilerLine(const std::wstring& rawLine, ICompileMonitor& monitor);

  const std::vector<std::wstring>& OriginalPackageList() const { return originalPackageList_; }
  // The packages the last run processed, in order, "KorCore" first.
  const std::vector<std::wstring>& PackageList() const { return packageList_; }
  const std::wstring& FailureReason() const { return failureReason_; }
  const std::wstring& LastLogLine() const { return lastLogLine_; }

private:
  const TDelphiCompiler& SelectedCompilerOrThrow(const wchar_t* message) const;
  TPackageBuild PrepareBuild(const TDelphiCompiler& compiler) const;
  // Compiles every project; false when the run was aborted. A compile whose output said no error
  // still failed when its compiler did not start, ended with a code other than 0, or ended with 0
  // without writing the project's package (unless it said that package was up to date): a fatal
  // line of the installer's own then stops the build as the compiler's would. `tools`: the same
  // build with the folders in the forms Delphi's tools are given them.
  bool CompileProjects(const TPackageBuild& build, const TPackageBuild& tools);
  void RegisterPackages(const TPackageBuild& build, const TPackageBuild& tools);
  // Warns of everything that will keep Delphi from loading the registered design packages: a
  // module it will not find or refuses, an older copy it loads in place of the library's own, a
  // unit another package it loads holds too... The verdict decides the end text.
  TLoadVerdict CheckRegisteredPackagesLoad(const TPackageBuild& build);
  // A line the installer writes itself in the warning colour; a line the log refuses is lost.
  void LogWarning(const std::wstring& text);
  void ColourLastLogLine(TLogStyle style, vcl::TColor colour) { host_.FormatLastLogLine(style, colour); }

  const TLoadEnvironment& Machine();

  IInstallHost& host_;
  std::vector<std::wstring> originalPackageList_;
  std::optional<TLoadEnvironment> machine_;
  std::vector<std::wstring> packageList_;
  std::wstring failureReason_;
  std::wstring lastLogLine_;
};

// Where the first whole occurrence of `entry` (";" + folder) starts in a "Search Path" value, from
// position `from` on, compared as the system compares paths (ignoring case); npos when none. An
// occurrence is whole when ";" or the end of the value follows it.
size_t FindSearchPathEntry(const std::wstring& searchPath, const std::wstring& entry, size_t from = 0);

// The value "Search Path" without any whole occurrence of `entry` (";" + folder), compared as the
// system compares paths, ignoring case; an occurrence is whole when ";" or the end follows it.
// Sets `removed` when one was found.
std::wstring RemoveSearchPathEntry(const std::wstring& searchPath, const std::wstring& entry, bool& removed);
