// The resource directory walked in a module's bytes: type, then name, then language, each level
// one directory whose entries are checked against the bytes before they are read.

#include "ModuleResources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY) == 16);
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8);
static_assert(sizeof(IMAGE_RESOURCE_DATA_ENTRY) == 16);

constexpr DWORD kHighBit = 0x80000000u;

struct TEntry {
  DWORD Name;          // an integer id, or (high bit) the offset of a counted UTF-16 name
  DWORD OffsetToData;  // (high bit) a directory's offset, else a data entry's; both from the section's start
};

// The entries of the directory at `offset` of the resource section; nothing when the section does
// not hold it whole.
std::optional<std::vector<TEntry>> EntriesAt(TModuleBytes section, std::uint64_t offset) {
  if (!Holds(section, offset, sizeof(IMAGE_RESOURCE_DIRECTORY))) return std::nullopt;
  const auto directory = At<IMAGE_RESOURCE_DIRECTORY>(section, offset);
  const std::uint64_t count =
      static_cast<std::uint64_t>(directory.NumberOfNamedEntries) + directory.NumberOfIdEntries;
  const std::uint64_t first = offset + sizeof(IMAGE_RESOURCE_DIRECTORY);
  if (!Holds(section, first, count * sizeof(TEntry))) return std::nullopt;
  std::vector<TEntry> entries(static_cast<std::size_t>(count));
  if (count != 0) std::memcpy(entries.data(), section.data() + first, entries.size() * sizeof(TEntry));
  return entries;
}

// Whether the counted name at `offset` is `name`, without regard to case.
bool NameIs(TModuleBytes section, std::uint64_t offset, std::wstring_view name) {
  if (!Holds(section, offset, sizeof(WORD))) return false;
  const std::uint64_t length = At<WORD>(section, offset);
  if (length != name.size() || !Holds(section, offset + sizeof(WORD), length * sizeof(wchar_t))) return false;
  std::wstring stored(static_cast<std::size_t>(length), L'\0');
  if (length != 0) std::memcpy(stored.data(), section.data() + offset + sizeof(WORD), stored.size() * sizeof(wchar_t));
  return ::CompareStringOrdinal(stored.data(), static_cast<int>(stored.size()), name.data(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

// The subdirectory of the entry that `matches`; nothing when there is none or it is data.
template <class Matches>
std::optional<std::vector<TEntry>> Subdirectory(TModuleBytes section, const std::vector<TEntry>& entries,
                                                Matches matches) {
  for (const TEntry& entry : entries) {
    if (!matches(entry)) continue;
    if ((entry.OffsetToData & kHighBit) == 0) return std::nullopt;
    return EntriesAt(section, entry.OffsetToData & ~kHighBit);
  }
  return std::nullopt;
}

// The data of the resource of type `type` whose name entry `isNamed`, in its first language.
template <class IsNamed>
std::optional<TModuleBytes> FindResourceNamed(const TModuleImage& image, WORD type, IsNamed isNamed) {
  if (!image.Ok()) return std::nullopt;
  const std::optional<IMAGE_DATA_DIRECTORY> directory = image.Directory(IMAGE_DIRECTORY_ENTRY_RESOURCE);
  if (!directory || directory->VirtualAddress == 0) return std::nullopt;
  const std::optional<TModuleBytes> section = image.From(directory->VirtualAddress);
  if (!section) return std::nullopt;

  // Three levels and no more: an entry that points back up cannot make the walk go round.
  const std::optional<std::vector<TEntry>> types = EntriesAt(*section, 0);
  if (!types) return std::nullopt;
  const auto names = Subdirectory(*section, *types, [&](const TEntry& e) { return e.Name == type; });
  if (!names) return std::nullopt;
  const auto languages = Subdirectory(*section, *names, [&](const TEntry& e) { return isNamed(*section, e); });
  if (!languages || languages->empty()) return std::nullopt;
  const TEntry& language = languages->front();
  if ((language.OffsetToData & kHighBit) != 0 || !Holds(*section, language.OffsetToData, sizeof(IMAGE_RESOURCE_DATA_ENTRY)))
    return std::nullopt;
  const auto data = At<IMAGE_RESOURCE_DATA_ENTRY>(*section, language.OffsetToData);
  // The data entry's address is an RVA, not an offset in the section.
  const std::optional<TModuleBytes> bytes = image.From(data.OffsetToData);
  if (!bytes) return std::nullopt;
  return bytes->first(std::min<std::size_t>(bytes->size(), data.Size));
}

}  // namespace

std::optional<TModuleBytes> FindModuleResource(const TModuleImage& image, WORD type, std::wstring_view name) {
  return FindResourceNamed(image, type, [name](TModuleBytes section, const TEntry& e) {
    return (e.Name & kHighBit) != 0 && NameIs(section, e.Name & ~kHighBit, name);
  });
}

std::optional<TModuleBytes> FindModuleResource(const TModuleImage& image, WORD type, WORD id) {
  return FindResourceNamed(image, type, [id](TModuleBytes, const TEntry& e) { return e.Name == id; });
}
