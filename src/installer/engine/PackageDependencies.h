#pragma once
// Whether the IDE can load packages: every module each one imports, and what those import in
// turn, found where the IDE's loader will look (IdeModuleSearch). A package the IDE loads whose
// chain has a module the loader cannot find fails with "the specified module could not be
// found", although its install went well.
//
// Error policy: nothing throws. A module that cannot be read is reported as such, with its
// reason; nothing of any module is run or mapped as an image.

#include "IdeModuleSearch.h"

#include <string>
#include <vector>

// A module the loader will not find.
struct TMissingModule {
  std::wstring Module;    // the imported name, e.g. "KorCoreD7R.bpl"
  std::wstring NeededBy;  // the file of the module that imports it
};

// A module whose imports cannot be read (not a module, damaged, unreadable).
struct TUnreadableModule {
  std::wstring Path;
  std::wstring Reason;
};

struct TPackageLoadReport {
  std::vector<TMissingModule> Missing;
  std::vector<TUnreadableModule> Unreadable;
  bool Loads() const { return Missing.empty() && Unreadable.empty(); }
};

// Follows each package (a full path, as the IDE loads it) down its chain of imports: the system's
// own modules count as found and are not followed, every other module is searched for and read in
// its turn. Each module is looked at once, so packages that import each other are no problem.
// Findings come in the order met, packages in the given order.
TPackageLoadReport CheckPackagesLoad(const std::vector<std::wstring>& packages, const TModuleSearch& search);
