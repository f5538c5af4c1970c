#pragma once
// Whether the IDE can load packages: every module each one imports, and what those import in
// turn, found where the IDE's loader will look (IdeModuleSearch) and loadable by a 32-bit
// process. A package the IDE loads whose chain has a module the loader cannot find fails with
// "the specified module could not be found", although its install went well; one whose chain
// has a file of the right name that is no 32-bit module fails too: the loader takes the first
// file of the name it finds and refuses it ("the application was unable to start correctly"),
// without looking further. A package of the library's that the loader finds first in another file
// than the library's own is loaded from there (OlderCopies).
//
// Error policy: nothing throws. A module that cannot be read is reported as such, with its
// reason; nothing of any module is run or mapped as an image.

#include "IdeModuleSearch.h"
#include "ModuleImports.h"
#include "OlderCopies.h"

#include <string>
#include <vector>

// A module the loader will not find.
struct TMissingModule {
  std::wstring Module;    // the imported name, e.g. "KorCoreD7R.bpl"
  std::wstring NeededBy;  // the file of the module that imports it
};

// A file the loader takes for a module and refuses: no 32-bit module.
struct TRefusedModule {
  std::wstring Module;    // the imported name, or the registered package's file name
  std::wstring NeededBy;  // the file name of the module that imports it; empty for a registered package
  std::wstring File;      // the file the loader takes
  std::wstring Reason;    // "a 64-bit module", "not a module", "a damaged module (truncated)"...
};

// A module whose file cannot be read at all (it cannot be opened, read, or is too large).
struct TUnreadableModule {
  std::wstring Path;
  std::wstring Reason;
};

struct TPackageLoadReport {
  std::vector<TMissingModule> Missing;
  std::vector<TRefusedModule> Refused;
  std::vector<TUnreadableModule> Unreadable;
  std::vector<TOlderCopy> OlderCopies;
  bool Loads() const { return Missing.empty() && Refused.empty() && Unreadable.empty() && OlderCopies.empty(); }
};

// Follows each package (a full path, as the IDE loads it) down its chain of imports: the system's
// own modules count as found and are not followed, every other module is searched for and read in
// its turn. Each module is looked at once, so packages that import each other are no problem.
// Findings come in the order met, packages in the given order. A module of one of the `library`'s
// file names found elsewhere than the library's own file is an older copy, and followed as the
// file Delphi loads.
TPackageLoadReport CheckPackagesLoad(const std::vector<std::wstring>& packages, const TModuleSearch& search,
                                     const TLibraryFiles& library = {});

// Why a 32-bit process's loader refuses a module whose file was read ("a 64-bit module"...); empty
// when it loads it.
std::wstring RefusalOf(const TModuleImports& imports);

// A refusal in words, for the log and verify's lines: "X.bpl needs foo.dll, but the foo.dll
// Delphi finds first, C:\...\foo.dll, is a 64-bit module, which Delphi cannot load".
std::wstring RefusalText(const TRefusedModule& refused);
