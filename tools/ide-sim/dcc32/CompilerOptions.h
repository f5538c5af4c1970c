#pragma once
// The simulated compiler's switches, from the project's .cfg file and from its command line, and
// the search of its unit and include folders.

#include "VirtualStore.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct TCompilerOptions {
  std::wstring UnitOutputDir;     // -N
  std::wstring PackageOutputDir;  // -LE
  std::wstring DcpOutputDir;      // -LN
  std::vector<std::wstring> UnitFolders;     // every -U, in the order given
  std::vector<std::wstring> IncludeFolders;  // every -I, in the order given
  bool BuildAll = false;                     // -B: no package counts as up to date
};

// Takes one switch ("-X..." or "/X..."); anything else, and switches the simulation has no use
// for, leave the options as they are. -U and -I add to the folders already named: a folder list
// is split at ";", each folder's blanks and quotes taken off.
void ApplySwitch(const std::wstring& option, TCompilerOptions& options);

// `folder` + "\" + `name`; just `name` when the folder is empty, and `name` itself when it is a
// full path.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name);

// The first of `folder` + `name` that is a file, in the order of `folders`, at its path or in the
// virtual store (the path returned is the one asked for: read it through the store).
std::optional<std::wstring> FindInFolders(const std::wstring& name, const std::vector<std::wstring>& folders,
                                          const TVirtualStore& store);

}  // namespace sim
