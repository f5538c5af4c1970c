// Reading a module's import table from its bytes: every header, offset and name checked against the
// file before it is read, in 64-bit arithmetic.

#include "ModuleImports.h"

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

using TBytes = std::span<const unsigned char>;

// The headers are copied field by field from the file, which has them at these sizes whatever
// the compiler's packing.
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);
static_assert(sizeof(IMAGE_FILE_HEADER) == 20);
static_assert(sizeof(IMAGE_SECTION_HEADER) == IMAGE_SIZEOF_SECTION_HEADER);
static_assert(sizeof(IMAGE_IMPORT_DESCRIPTOR) == 20);
static_assert(sizeof(IMAGE_DATA_DIRECTORY) == 8);

// Offsets and sizes are computed in 64 bits: 32-bit fields of the file added together cannot
// overflow them, and a file is at most kMaxModuleFileSize long.
bool Holds(TBytes bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// A value of the file at `offset`, which the caller has checked the file holds.
template <class T>
T At(TBytes bytes, std::uint64_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TModuleImports Failure(std::wstring reason, bool is64Bit = false) {
  TModuleImports result;
  result.Error = std::move(reason);
  result.Is64Bit = is64Bit;
  return result;
}

// The module's image as far as its file holds it: which bytes of the file the loader would place
// at a relative virtual address (RVA).
class TImageInFile {
public:
  TImageInFile(TBytes file, std::uint64_t headersSize, std::vector<IMAGE_SECTION_HEADER> sections)
      : file_(file), headersSize_(std::min<std::uint64_t>(headersSize, file.size())), sections_(std::move(sections)) {}

  // The file's bytes from `rva` to the end of what its section's raw data holds of the image;
  // nothing when the file holds no byte at `rva`.
  std::optional<TBytes> From(std::uint64_t rva) const {
    for (const IMAGE_SECTION_HEADER& section : sections_) {
      // A section without a virtual size takes its raw data's.
      const std::uint64_t virtualSize =
          section.Misc.VirtualSize != 0 ? section.Misc.VirtualSize : section.SizeOfRawData;
      if (rva < section.VirtualAddress || rva - section.VirtualAddress >= virtualSize) continue;
      // Raw data beyond the virtual size is not part of the image, and the part of the virtual
      // size beyond the raw data is zeros the loader makes up, not bytes of the file.
      const std::uint64_t inFile = std::min<std::uint64_t>(section.SizeOfRawData, virtualSize);
      const std::uint64_t start = section.PointerToRawData;
      const std::uint64_t offset = start + (rva - section.VirtualAddress);
      const std::uint64_t end = std::min<std::uint64_t>(start + inFile, file_.size());
      if (offset >= end) return std::nullopt;
      return file_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(end - offset));
    }
    // The headers are mapped at the start of the image as they are in the file.
    if (rva < headersSize_)
      return file_.subspan(static_cast<std::size_t>(rva), static_cast<std::size_t>(headersSize_ - rva));
    return std::nullopt;
  }

private:
  TBytes file_;
  std::uint64_t headersSize_;
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

}  // namespace

std::vector<std::wstring> TModuleImports::WideNames() const {
  std::vector<std::wstring> names;
  names.reserve(Names.size());
  for (const std::string& name : Names) names.push_back(vcl::AnsiToWide(name));
  return names;
}

TModuleImports ReadModuleImports(TBytes bytes) {
  if (!Holds(bytes, 0, sizeof(WORD)) || At<WORD>(bytes, 0) != IMAGE_DOS_SIGNATURE) return Failure(L"not a module");
  if (!Holds(bytes, 0, sizeof(IMAGE_DOS_HEADER))) return Failure(L"truncated");
  // A negative e_lfanew reads as a large offset, outside any file this reads.
  const std::uint64_t peOffset = static_cast<std::uint32_t>(At<IMAGE_DOS_HEADER>(bytes, 0).e_lfanew);
  if (!Holds(bytes, peOffset, sizeof(DWORD))) return Failure(L"PE header outside the file");
  if (At<DWORD>(bytes, peOffset) != IMAGE_NT_SIGNATURE) return Failure(L"not a module");
  const std::uint64_t fileHeaderOffset = peOffset + sizeof(DWORD);
  if (!Holds(bytes, fileHeaderOffset, sizeof(IMAGE_FILE_HEADER))) return Failure(L"truncated");
  const auto fileHeader = At<IMAGE_FILE_HEADER>(bytes, fileHeaderOffset);

  const std::uint64_t optionalOffset = fileHeaderOffset + sizeof(IMAGE_FILE_HEADER);
  const std::uint64_t optionalSize = fileHeader.SizeOfOptionalHeader;
  if (!Holds(bytes, optionalOffset, optionalSize)) return Failure(L"truncated");
  if (optionalSize < sizeof(WORD)) return Failure(L"optional header too small");
  const WORD magic = At<WORD>(bytes, optionalOffset);
  if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC && magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    return Failure(L"unknown optional header");
  const bool is64Bit = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  // The two layouts differ before these fields, so each has its own offsets.
  const std::uint64_t headersSizeField =
      is64Bit ? offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfHeaders) : offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders);
  const std::uint64_t directoryCountField = is64Bit ? offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes)
                                                    : offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
  const std::uint64_t directoriesField =
      is64Bit ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
  if (optionalSize < directoriesField) return Failure(L"optional header too small", is64Bit);
  const DWORD headersSize = At<DWORD>(bytes, optionalOffset + headersSizeField);
  const DWORD directoryCount = At<DWORD>(bytes, optionalOffset + directoryCountField);

  const std::uint64_t sectionTableOffset = optionalOffset + optionalSize;
  const std::uint64_t sectionCount = fileHeader.NumberOfSections;
  if (!Holds(bytes, sectionTableOffset, sectionCount * sizeof(IMAGE_SECTION_HEADER)))
    return Failure(L"section table outside the file", is64Bit);
  std::vector<IMAGE_SECTION_HEADER> sections;
  sections.reserve(static_cast<std::size_t>(sectionCount));
  for (std::uint64_t i = 0; i < sectionCount; ++i)
    sections.push_back(At<IMAGE_SECTION_HEADER>(bytes, sectionTableOffset + i * sizeof(IMAGE_SECTION_HEADER)));

  TModuleImports result;
  result.Is64Bit = is64Bit;
  result.Ok = true;
  if (directoryCount <= IMAGE_DIRECTORY_ENTRY_IMPORT) return result;
  const std::uint64_t importEntryField = directoriesField + IMAGE_DIRECTORY_ENTRY_IMPORT * sizeof(IMAGE_DATA_DIRECTORY);
  if (optionalSize < importEntryField + sizeof(IMAGE_DATA_DIRECTORY))
    return Failure(L"optional header too small", is64Bit);
  const auto importEntry = At<IMAGE_DATA_DIRECTORY>(bytes, optionalOffset + importEntryField);
  if (importEntry.VirtualAddress == 0) return result;

  const TImageInFile image(bytes, headersSize, std::move(sections));
  const std::optional<TBytes> table = image.From(importEntry.VirtualAddress);
  if (!table) return Failure(L"import table outside the file", is64Bit);
  // The table ends with a descriptor without a name; the directory's size is not what ends it.
  // The end is found before any name is read, so a table without one is reported as such. Each
  // turn looks a descriptor further into the bytes the file holds, so the walk ends.
  std::uint64_t descriptorCount = 0;
  for (;; ++descriptorCount) {
    const std::uint64_t offset = descriptorCount * sizeof(IMAGE_IMPORT_DESCRIPTOR);
    if (!Holds(*table, offset, sizeof(IMAGE_IMPORT_DESCRIPTOR)))
      return Failure(L"import table without its end", is64Bit);
    if (At<IMAGE_IMPORT_DESCRIPTOR>(*table, offset).Name == 0) break;
  }
  for (std::uint64_t i = 0; i < descriptorCount; ++i) {
    const auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(*table, i * sizeof(IMAGE_IMPORT_DESCRIPTOR));
    const std::optional<TBytes> name = image.From(descriptor.Name);
    if (!name) return Failure(L"import name outside the file", is64Bit);
    const void* end = std::memchr(name->data(), 0, name->size());
    if (end == nullptr) return Failure(L"import name without its end", is64Bit);
    const auto length = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - name->data());
    if (length == 0) return Failure(L"empty import name", is64Bit);
    result.Names.emplace_back(reinterpret_cast<const char*>(name->data()), length);
  }
  return result;
}

TModuleImports ReadModuleImportsFromFile(const std::wstring& path) {
  const vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Failure(L"file cannot be opened: " + vcl::SysErrorMessage(::GetLastError()));
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size))
    return Failure(L"file cannot be read: " + vcl::SysErrorMessage(::GetLastError()));
  if (static_cast<std::uint64_t>(size.QuadPart) > kMaxModuleFileSize) return Failure(L"file too large");

  // The file may change while it is read: the read stops at the size it had, and a file that
  // shrank is read as far as it goes.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data() + got, chunk, &read, nullptr))
      return Failure(L"file cannot be read: " + vcl::SysErrorMessage(::GetLastError()));
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return ReadModuleImports(bytes);
}
