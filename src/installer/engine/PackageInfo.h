#pragma once
// What a Delphi package says it is made of: its RCDATA resource "PACKAGEINFO", read from the
// package file's bytes (nothing of it is loaded or run). The IDE refuses to load a package that
// contains a unit a package it has already loaded contains too; this is what tells which units
// those are.
//
// The resource's layout, all numbers little-endian:
//   DWORD flags        bit 0 never-build, bit 1 design-only, bit 2 run-only, bit 3 no duplicate-unit
//                      check, bits 26-27 the producer, bits 30-31 the module's kind
//   DWORD count        of the requires list, then per entry: a hash byte, the package's name
//                      (8-bit text, in the system code page) and its zero
//   DWORD count        of the contains list, then per entry: a flags byte (bit 0 main unit, bit 1
//                      package unit, bit 2 weak package unit, bit 3 originally contained weakly,
//                      bit 4 implicitly imported), a hash byte, the unit's name and its zero
//   anything else      (some compilers write the package's .dcp name there): not read
// The counts are 32 bits wide. The hash bytes are not read: what the compiler puts there does not
// decide what the IDE loads.
//
// Errors: nothing throws. A resource that does not hold together gives a result that is not Ok,
// with a short English reason; every count and name is checked against the resource's size first.

#include "ModuleImage.h"

#include <cstdint>
#include <string>
#include <vector>

// The bits of the flags the installer looks at.
inline constexpr DWORD kPackageNoDuplicateCheck = 0x8;
inline constexpr BYTE kUnitWeak = 0x04;

struct TPackageUnit {
  std::string Name;  // as the resource holds it (8-bit text)
  BYTE Flags = 0;
  // A weak package unit is the package's own copy of a unit others may hold too: never a conflict.
  bool Weak() const { return (Flags & kUnitWeak) != 0; }
};

struct TPackageInfo {
  bool Ok = false;
  // Why the resource could not be read: "no PACKAGEINFO resource", "requires count past the end",
  // "unit name without its end"... Empty when Ok.
  std::wstring Error;
  DWORD Flags = 0;
  std::vector<std::string> Requires;  // the required packages' names, in order
  std::vector<TPackageUnit> Contains; // in order

  // Whether the IDE checks this package's units against those of the packages it has loaded.
  bool ChecksDuplicateUnits() const { return (Flags & kPackageNoDuplicateCheck) == 0; }
};

// Reads the data of a PACKAGEINFO resource. Nothing outside `data` is ever read.
TPackageInfo ReadPackageInfoData(TModuleBytes data);

// Reads the PACKAGEINFO resource of the module whose file content is `module`.
TPackageInfo ReadPackageInfo(TModuleBytes module);
