#pragma once
// The 32-bit modules the simulated IDE writes: the compiler's packages and the IDE's own runtime
// packages. A real package is a 32-bit DLL whose import table names the packages it requires and
// the system DLLs it calls; the installer reads packages as data and follows their import tables,
// so ours are well-formed PE32 images holding just that table. Nothing ever runs them: they carry
// no code and no entry point.

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The file bytes of a module that imports `modules` ("rtl70.bpl", "kernel32.dll"...), in that
// order, one function by name from each. Its headers leave room for the resource section that
// UpdateResource adds.
std::string PackageModuleImage(const std::vector<std::string>& modules);

// Whether `bytes` are those of a module made by PackageModuleImage: its DOS stub carries a mark of
// ours. IDESIM removes from the system folder only such files, never a real IDE's.
bool IsSimulatedModule(std::string_view bytes);

}  // namespace sim
