#pragma once
// The 32-bit modules the simulated IDE writes: the compiler's packages and the IDE's own runtime
// packages. A real package is a 32-bit DLL whose import table names the packages it requires and
// the system DLLs it calls; the installer reads packages as data and follows their import tables,
// so ours are well-formed PE32 images holding just that table. Nothing ever runs them: they carry
// no code and no entry point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A module's kind: the IDE's packages are 32-bit (i386); a 64-bit one (x64, PE32+) is what the
// IDE's loader refuses, as a 64-bit build of a package left where the IDE looks.
enum class TModuleBitness { Bits32, Bits64 };

// The file bytes of a module that imports `modules` ("rtl70.bpl", "kernel32.dll"...), in that
// order, one function by name from each. Its headers leave room for the resource section that
// UpdateResource adds.
std::string PackageModuleImage(const std::vector<std::string>& modules, TModuleBitness bitness = TModuleBitness::Bits32);

// What a package's RCDATA resource "PACKAGEINFO" says, as the real compiler writes it: the flags,
// the requires list, the contains list. Layout (little-endian): the 32-bit flags; a 32-bit count,
// then per required package a hash byte and its zero-terminated name; a 32-bit count, then per
// unit a flags byte, a hash byte and its zero-terminated name; then `Trailer` as it is.
struct TPackageInfoUnit {
  std::string Name;
  unsigned char Flags = 0;
};
struct TPackageInfoContent {
  std::uint32_t Flags = 0;
  std::vector<std::string> Requires;
  std::vector<TPackageInfoUnit> Contains;
  std::string Trailer;
};

// The package's flags: {$IMPLICITBUILD OFF}, {$DESIGNONLY}, {$RUNONLY}, a package the IDE does
// not check for units it shares with others; the producer (bits 26-27, the Delphi compiler: 3) and
// the module's kind (bits 30-31, a package: 1).
inline constexpr std::uint32_t kInfoNeverBuild = 0x1;
inline constexpr std::uint32_t kInfoDesignOnly = 0x2;
inline constexpr std::uint32_t kInfoRunOnly = 0x4;
inline constexpr std::uint32_t kInfoNoDuplicateCheck = 0x8;
inline constexpr std::uint32_t kInfoDelphiPackage = (3u << 26) | (1u << 30);
// A unit's flags: the package's own unit, a unit of its contains clause, one it holds weakly.
inline constexpr unsigned char kUnitMain = 0x01;
inline constexpr unsigned char kUnitPackage = 0x02;
inline constexpr unsigned char kUnitWeak = 0x04;

// The resource's bytes. Each hash byte is the sum of the name's letters, upper-cased, modulo 256:
// any value will do, the installer does not read it.
std::string PackageInfoData(const TPackageInfoContent& info);

// A package's RCDATA "DESCRIPTION": the text in UTF-16 with its zero.
std::string DescriptionData(const std::wstring& description);

// A resource of a module: an RCDATA resource of a language-neutral name, unless told otherwise.
struct TModuleResource {
  std::wstring Name;  // empty: the resource is known by its number, Id
  std::string Data;
  std::uint16_t Type = 10;  // RT_RCDATA
  std::uint16_t Id = 0;
  std::uint16_t Language = 0;  // LANG_NEUTRAL
};

// Adds the resources to the module file at `path` with the system's resource writer
// (BeginUpdateResource...), which adds a .rsrc section and keeps the imports, as the compiler's
// linker step leaves them. False when the system's writer fails.
bool AddModuleResources(const std::wstring& path, const std::vector<TModuleResource>& resources);
// The bytes of module `image` with the resources added the same way (through a temporary file);
// nothing when the system's writer fails.
std::optional<std::string> ModuleWithResources(const std::string& image, const std::vector<TModuleResource>& resources);

// Whether `bytes` are those of a module made by PackageModuleImage: its DOS stub carries a mark of
// ours. IDESIM removes from the system folder only such files, never a real IDE's.
bool IsSimulatedModule(std::string_view bytes);

}  // namespace sim
