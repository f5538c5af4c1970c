#pragma once
// The library's packages in the IDE's two package lists, "Known Packages" (the packages the IDE
// loads at start) and "Disabled Packages" (those it keeps switched off after a failed start). Both
// name a package by its file's path (possibly starting with the IDE's root macro) and hold its
// description. A value is the library's by its file name, whatever folder or form it is written
// in: one that names another copy of a library package makes the IDE load that copy beside the
// one just built (a runtime package loaded by its path also serves every later import of its
// name), a second name for the built file makes it load that file twice, and a disabled one keeps
// the package off whatever "Known Packages" says.
//
// Error policy: nothing here fails or writes; a key that cannot be read holds nothing.

#include "IdeModuleSearch.h"
#include "PackageBuild.h"

#include <string>
#include <vector>

inline constexpr wchar_t kKnownPackagesKey[] = L"Known Packages";
inline constexpr wchar_t kDisabledPackagesKey[] = L"Disabled Packages";

// The file names of the library's packages for an IDE: each package's runtime package and, but for
// KorCore, its design package ("KorButtonsD7R.bpl", "KorButtonsD7Dsgn.bpl").
std::vector<std::wstring> LibraryPackageFiles(const TIdeTags& tags, const std::vector<std::wstring>& packages);

enum class TStaleKind {
  OtherCopy,  // under "Known Packages", a file of that name in another folder
  OtherName,  // under "Known Packages", the package folder's file written another way (a macro...)
  Disabled,   // under "Disabled Packages", from any folder, in any form
};

// A value of one of the two lists that a registration of the library removes.
struct TStaleRegistration {
  std::wstring Key;    // kKnownPackagesKey or kDisabledPackagesKey
  std::wstring Value;  // the value's name as stored
  std::wstring File;   // the library's file name it names
  std::wstring Built;  // where the library's package of that name is built: BplDir + File
  TStaleKind Kind;
};

// The values of the IDE's two lists, in the registry's order ("Known Packages" first), that name
// one of `files` (compared as the file system compares names, macros expanded as the resolver
// expands them; the file name is what follows the last "\" or "/"). With `keepBuilt` (an install,
// verify, check) the value named exactly BplDir + file name, the one the install writes, is kept:
// the registry takes a name in other letter case for that same value. Without it (the uninstall),
// every one is listed.
std::vector<TStaleRegistration> FindStaleRegistrations(const TDelphiCompiler& ide, const TLoadEnvironment& environment,
                                                       const std::vector<std::wstring>& files, bool keepBuilt);

// The install's log line for a removal: "Removing 'Known Packages' Value Entry (C:\Old\X.bpl):
// another copy of X.bpl".
std::wstring StaleRemovalLine(const TStaleRegistration& stale);
// Check's words for what the install will remove: "\"Known Packages\" holds ..., another copy of
// X.bpl: it will be removed".
std::wstring StaleWillBeRemovedText(const TStaleRegistration& stale);
// Verify's words for a value an install would have removed: what is wrong and what to do.
std::wstring StaleProblemText(const TStaleRegistration& stale);
