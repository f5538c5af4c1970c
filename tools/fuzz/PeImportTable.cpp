// The import table read byte by byte from the file, with offsets in 64-bit arithmetic; no Windows
// header structure is used, so a field read at the wrong place here is not the reader's mistake too.

#include "PeImportTable.h"

#include <algorithm>
#include <cstdint>

namespace {

// Offsets the PE format gives its fields (its "Optional Header" and "Section Table").
constexpr std::uint64_t kDosHeaderSize = 64;
constexpr std::uint64_t kPeOffsetField = 0x3C;
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kDescriptorSize = 20;
constexpr std::uint64_t kDescriptorNameField = 12;
constexpr std::uint64_t kSizeOfHeadersField = 60;  // the same in both kinds of optional header
constexpr std::uint32_t kPe32Magic = 0x10B;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;

// A little-endian field of `width` bytes at `offset`; nothing when the bytes do not hold it.
std::optional<std::uint64_t> Field(std::string_view bytes, std::uint64_t offset, std::uint64_t width) {
  if (offset > bytes.size() || width > bytes.size() - offset) return std::nullopt;
  std::uint64_t value = 0;
  for (std::uint64_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

struct TSection {
  std::uint64_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// Where an address of the image lies: `Length` bytes of the file from `Offset`, then `Zeros` zeros.
struct TPlace {
  std::uint64_t Offset = 0;
  std::uint64_t Length = 0;
  std::uint64_t Zeros = 0;
};

class TImage {
public:
  TImage(std::string_view file, std::vector<TSection> sections, std::uint64_t headersSize)
      : file_(file), sections_(std::move(sections)), headersSize_(headersSize) {}

  std::optional<TPlace> PlaceOf(std::uint64_t rva) const {
    for (const TSection& s : sections_) {
      const std::uint64_t size = s.VirtualSize != 0 ? s.VirtualSize : s.RawSize;
      if (rva < s.VirtualAddress || rva >= s.VirtualAddress + size) continue;
      const std::uint64_t into = rva - s.VirtualAddress;
      // The file's bytes are the raw data within the virtual size; past the raw data the loader
      // gives zeros, but only when the file holds the raw data whole.
      const std::uint64_t mapped = std::min(s.RawSize, size);
      const std::uint64_t rawEnd = std::min<std::uint64_t>(s.RawOffset + mapped, file_.size());
      TPlace place;
      place.Offset = s.RawOffset + into;
      place.Length = place.Offset < rawEnd ? rawEnd - place.Offset : 0;
      if (mapped == 0 || s.RawOffset + mapped <= file_.size()) place.Zeros = size - std::max(into, mapped);
      if (place.Length == 0 && place.Zeros == 0) return std::nullopt;
      return place;
    }
    if (rva < headersSize_) return TPlace{rva, headersSize_ - rva, 0};
    return std::nullopt;
  }

  // The byte `at` bytes into a place: the file's, or a zero of the loader's.
  unsigned char ByteAt(const TPlace& place, std::uint64_t at) const {
    return at < place.Length ? static_cast<unsigned char>(file_[place.Offset + at]) : 0;
  }

private:
  std::string_view file_;
  std::vector<TSection> sections_;
  std::uint64_t headersSize_;
};

std::uint64_t FieldIn(const TImage& image, const TPlace& place, std::uint64_t at, std::uint64_t width) {
  std::uint64_t value = 0;
  for (std::uint64_t i = width; i-- > 0;) value = value << 8 | image.ByteAt(place, at + i);
  return value;
}

}  // namespace

std::optional<std::vector<std::string>> ImportNamesFromThePeFormat(std::string_view file) {
  if (file.size() < kDosHeaderSize || file.substr(0, 2) != "MZ") return std::nullopt;
  const std::uint64_t pe = *Field(file, kPeOffsetField, 4);
  const std::optional<std::uint64_t> signature = Field(file, pe, 4);
  if (!signature || *signature != 0x00004550) return std::nullopt;  // "PE\0\0"
  const std::uint64_t fileHeader = pe + 4;
  if (!Field(file, fileHeader, kFileHeaderSize)) return std::nullopt;
  const std::uint64_t sectionCount = *Field(file, fileHeader + 2, 2);
  const std::uint64_t optionalSize = *Field(file, fileHeader + 16, 2);
  const std::uint64_t optional = fileHeader + kFileHeaderSize;
  if (optionalSize < 2 || optional + optionalSize > file.size()) return std::nullopt;

  const std::uint64_t magic = *Field(file, optional, 2);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return std::nullopt;
  const std::uint64_t directoryCountField = magic == kPe32Magic ? 92 : 108;
  const std::uint64_t directories = directoryCountField + 4;
  if (optionalSize < directories) return std::nullopt;
  const std::uint64_t headersSize = std::min<std::uint64_t>(*Field(file, optional + kSizeOfHeadersField, 4), file.size());
  const std::uint64_t directoryCount = std::min<std::uint64_t>(*Field(file, optional + directoryCountField, 4), 16);
  const std::uint64_t directoriesHeld = (optionalSize - directories) / 8;

  const std::uint64_t sectionTable = optional + optionalSize;
  if (sectionTable + sectionCount * kSectionHeaderSize > file.size()) return std::nullopt;
  std::vector<TSection> sections;
  for (std::uint64_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t header = sectionTable + i * kSectionHeaderSize;
    sections.push_back({*Field(file, header + 12, 4), *Field(file, header + 8, 4), *Field(file, header + 16, 4),
                        *Field(file, header + 20, 4)});
  }

  // The import table is directory 1.
  std::vector<std::string> names;
  if (directoryCount < 2) return names;
  if (directoriesHeld < 2) return std::nullopt;
  const std::uint64_t tableRva = *Field(file, optional + directories + 8, 4);
  if (tableRva == 0) return names;
  const TImage image(file, std::move(sections), headersSize);
  const std::optional<TPlace> table = image.PlaceOf(tableRva);
  if (!table) return std::nullopt;

  std::vector<std::uint64_t> nameRvas;
  for (std::uint64_t at = 0;; at += kDescriptorSize) {
    if (at + kDescriptorSize > table->Length + table->Zeros) return std::nullopt;
    const std::uint64_t nameRva = FieldIn(image, *table, at + kDescriptorNameField, 4);
    if (nameRva == 0) break;
    nameRvas.push_back(nameRva);
  }
  for (const std::uint64_t nameRva : nameRvas) {
    const std::optional<TPlace> place = image.PlaceOf(nameRva);
    if (!place) return std::nullopt;
    // The name ends at its first zero: in the file, or the first of the loader's.
    const std::string_view held =
        place->Length == 0 ? std::string_view()
                           : file.substr(static_cast<std::size_t>(place->Offset), static_cast<std::size_t>(place->Length));
    const std::size_t end = held.find('\0');
    if (end == std::string_view::npos && place->Zeros == 0) return std::nullopt;
    const std::string_view name = held.substr(0, end);
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
  }
  return names;
}
