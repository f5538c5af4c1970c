#pragma once
// A module file's headers read from its bytes, and which of its bytes the loader would place at a
// relative virtual address: what the readers of a module's tables (imports, resources) share. The
// file is never loaded, mapped or run; every offset and size is checked against the bytes first.
//
// Errors: nothing throws. Headers that do not hold together give a result with a short English
// reason ("not a module", "truncated", "section table outside the file"...).

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using TModuleBytes = std::span<const unsigned char>;

// Larger files are refused unread: no module comes near it, and memory stays bounded whatever
// file is given.
inline constexpr std::size_t kMaxModuleFileSize = 512u * 1024 * 1024;

// Whether `bytes` hold `size` bytes at `offset`; 64-bit arithmetic, so 32-bit fields of a file
// added together cannot overflow it.
inline bool Holds(TModuleBytes bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// A value of the bytes at `offset`, which the caller has checked they hold (Holds), copied out
// whatever its alignment there.
template <class T>
T At(TModuleBytes bytes, std::uint64_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The image's bytes from a relative virtual address on, as the loader lays them out: what the
// file holds there, then the zeros the loader supplies up to the end of the section's virtual
// size. The zeros are counted, never made.
class TImageView {
public:
  TImageView() = default;
  TImageView(TModuleBytes file, std::uint64_t zeros) : file_(file), zeros_(zeros) {}

  std::uint64_t Size() const { return file_.size() + zeros_; }
  // Whether the view holds `size` bytes at `offset`.
  bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset <= Size() && size <= Size() - offset; }
  // A value at `offset`, which the caller has checked the view holds (Holds): the file's bytes,
  // and zeros where they end.
  template <class T>
  T At(std::uint64_t offset) const {
    T value;
    std::memset(&value, 0, sizeof value);
    if (offset < file_.size())
      std::memcpy(&value, file_.data() + offset, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof value, file_.size() - offset)));
    return value;
  }
  // The text at `offset` up to its terminating zero (not included), which may be the first of the
  // loader's zeros; nothing when no zero ends it within the view.
  std::optional<std::string_view> TextAt(std::uint64_t offset) const;
  // The part of the view the file holds.
  TModuleBytes FileBytes() const { return file_; }

private:
  TModuleBytes file_;
  std::uint64_t zeros_ = 0;
};

class TModuleImage {
public:
  // Reads the DOS, PE and optional headers and the section table of a PE32 or PE32+ module.
  static TModuleImage Read(TModuleBytes bytes);

  // Why the headers cannot be read; empty when they can.
  const std::wstring& Error() const { return error_; }
  bool Ok() const { return error_.empty(); }
  // A 64-bit (PE32+) module rather than a 32-bit (PE32) one; known once the optional header was read.
  bool Is64Bit() const { return is64Bit_; }
  // The processor the module is made for (IMAGE_FILE_MACHINE_...); known once the file header was read.
  WORD Machine() const { return machine_; }

  // Data directory `index` (IMAGE_DIRECTORY_ENTRY_...): nothing when the module has fewer; the
  // directory's address is 0 when the module has no such table.
  std::optional<IMAGE_DATA_DIRECTORY> Directory(unsigned index) const;
  // Whether the module claims directory `index` but its optional header is too small to hold it.
  bool DirectoryCut(unsigned index) const { return index >= directories_.size() && index < claimedDirectories_; }

  // The image from `rva` to the end of its section's virtual size (of the headers, when no section
  // holds it): the file's bytes, then the loader's zeros past the raw data. Nothing when the image
  // has no byte there, or when the file ends inside the raw data the loader would have to read.
  std::optional<TImageView> ImageAt(std::uint64_t rva) const;
  // The file's bytes of the same: from `rva` to the end of what its section's raw data holds of the
  // image; nothing when the file holds no byte at `rva`.
  std::optional<TModuleBytes> From(std::uint64_t rva) const;

private:
  TModuleBytes file_;
  std::wstring error_;
  bool is64Bit_ = false;
  WORD machine_ = 0;
  std::uint64_t headersSize_ = 0;
  std::vector<IMAGE_SECTION_HEADER> sections_;
  std::vector<IMAGE_DATA_DIRECTORY> directories_;
  std::uint64_t claimedDirectories_ = 0;
};

// The whole content of the module file at `path`; nothing, with the reason in `error` ("file cannot
// be opened: <system reason>", "file cannot be read: ...", "file too large"), when it cannot be had.
// A file larger than kMaxModuleFileSize is refused unread.
std::optional<std::vector<unsigned char>> ReadModuleFile(const std::wstring& path, std::wstring& error);
