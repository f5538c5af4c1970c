#pragma once
// Units that two packages hold. The IDE refuses to load a package that contains a unit a package it
// has loaded already contains ("Cannot load package 'X'. It contains unit 'Y', which is also
// contained in package 'Z'"): an older release of a library, or another library, registered beside
// ours keeps our package from loading although its install went well. What the IDE loads at start
// besides the library is its own design packages ("Known IDE Packages"), each enabled "Known
// Packages" value, and the runtime packages all of these and the library's packages need down their
// imports; each package's units come from its PACKAGEINFO resource (PackageInfo.h).
//
// No conflict is counted for a unit either package holds as a weak package unit, nor for a package
// that asks the IDE not to check its units.
//
// Error policy: nothing throws. A foreign package that cannot be read, or has no readable
// PACKAGEINFO, is left out: it is not the installer's to judge (the load check reports the
// library's own unreadable packages).

#include "IdeModuleSearch.h"
#include "PackageBuild.h"

#include <optional>
#include <string>
#include <vector>

// A package the IDE loads at start because its settings list it.
struct TStartupPackage {
  std::wstring Path;         // the value's name with the IDE's root macro expanded
  std::wstring Description;  // the value's data, as the IDE's package list shows it
};

// The registered packages the IDE loads at start that are not the library's: the values of "Known
// IDE Packages", then each value of "Known Packages" that is not also under "Disabled Packages",
// but those whose file name is one of `libraryFiles` (compared as the system compares file names).
std::vector<TStartupPackage> StartupPackages(const TDelphiCompiler& ide, const std::wstring& registryBaseKey,
                                             const std::vector<std::wstring>& libraryFiles);

struct TUnitConflict {
  std::wstring Unit;
  std::wstring LibraryPackage;  // the library's package file that holds it
  // The other package that holds it too: a registered one by its path and description as the IDE's
  // settings give them, any other by its file and its own description.
  std::wstring OtherPackage;
  std::wstring OtherDescription;
  bool OtherRegistered = false;
  // For another package that is not registered itself: the registered package whose chain needs
  // it; none when only the library's own packages need it.
  std::optional<TStartupPackage> NeededBy;
};

// The units that a library package in the chains of `libraryPackages` (the registered design
// packages' paths) holds and another package the IDE loads holds too: one finding per unit and pair
// of packages, in the order the library's chains meet them. `startup` are the registered packages
// the IDE loads at start besides the library's; `libraryFiles` tells the library's packages from the
// others. Each file is read once.
std::vector<TUnitConflict> FindUnitConflicts(const std::vector<std::wstring>& libraryPackages,
                                             const std::vector<TStartupPackage>& startup,
                                             const std::vector<std::wstring>& libraryFiles, const TModuleSearch& search);

// The same for a build whose registered design packages are `libraryPackages`, the start-up
// packages read from the IDE's settings: what the install and verify call.
std::vector<TUnitConflict> FindUnitConflicts(const TPackageBuild& build, const std::vector<std::wstring>& libraryPackages,
                                             const TModuleSearch& search);

// A conflict in words, for the log and verify: what holds the unit twice and what to remove.
std::wstring UnitConflictText(const TUnitConflict& conflict);
