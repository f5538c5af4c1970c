#pragma once
// The simulated compiled description of a package (NAME.dcp). The linker learns from a required
// package's .dcp the file name of its module, which it writes into the import table of every
// package that requires it; the IDE's own packages are rtl70.bpl and the like, not rtl.bpl.
//
// Format: 8-bit text lines ending in CR LF, "DCP NAME" first, then "BPL=FILE" with the package's
// file name (e.g. "DCP KorCoreD7R" / "BPL=KorCoreD7R.bpl"). Other lines are ignored.

#include <string>
#include <string_view>

namespace sim {

// The .dcp of package `name` whose module is the file `packageFile`.
std::string CompiledDescriptionText(const std::string& name, const std::string& packageFile);

// The package file a .dcp names; `fallback` (NAME.bpl, from the requires clause) when it has no
// such record, as the .dcp files of older tests and hand-made trees do not.
std::string PackageFileOf(std::string_view dcpText, const std::string& fallback);

}  // namespace sim
