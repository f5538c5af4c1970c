#pragma once
// A second reading of a package's PACKAGEINFO resource, written from its layout alone and apart
// from the installer's reader, for the fuzzer to hold that reader's result against: the 32-bit
// flags; a 32-bit count, then per required package a hash byte and a name up to its zero; a 32-bit
// count, then per unit a flags byte, a hash byte and a name up to its zero; the rest not read. A
// name is never empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TPackageInfoListing {
  std::uint32_t Flags = 0;
  std::vector<std::string> Requires;
  std::vector<std::pair<std::string, unsigned char>> Contains;  // each unit's name and flags
};

// What the resource's `data` says; nothing when its lists do not hold together.
std::optional<TPackageInfoListing> PackageInfoFromTheLayout(std::string_view data);
