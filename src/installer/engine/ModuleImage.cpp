// A module's headers and section table read from its bytes, in 64-bit arithmetic, and the
// translation of relative virtual addresses into the image: the file's bytes and the loader's zeros.

#include "ModuleImage.h"

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// The headers are copied field by field from the file, which has them at these sizes whatever
// the compiler's packing.
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);
static_assert(sizeof(IMAGE_FILE_HEADER) == 20);
static_assert(sizeof(IMAGE_SECTION_HEADER) == IMAGE_SIZEOF_SECTION_HEADER);
static_assert(sizeof(IMAGE_DATA_DIRECTORY) == 8);

}  // namespace

TModuleImage TModuleImage::Read(TModuleBytes bytes) {
  TModuleImage image;
  image.file_ = bytes;
  const auto fail = [&](const wchar_t* reason) {
    image.error_ = reason;
    return image;
  };
  if (!Holds(bytes, 0, sizeof(WORD)) || At<WORD>(bytes, 0) != IMAGE_DOS_SIGNATURE) return fail(L"not a module");
  if (!Holds(bytes, 0, sizeof(IMAGE_DOS_HEADER))) return fail(L"truncated");
  // A negative e_lfanew reads as a large offset, outside any file this reads.
  const std::uint64_t peOffset = static_cast<std::uint32_t>(At<IMAGE_DOS_HEADER>(bytes, 0).e_lfanew);
  if (!Holds(bytes, peOffset, sizeof(DWORD))) return fail(L"PE header outside the file");
  if (At<DWORD>(bytes, peOffset) != IMAGE_NT_SIGNATURE) return fail(L"not a module");
  const std::uint64_t fileHeaderOffset = peOffset + sizeof(DWORD);
  if (!Holds(bytes, fileHeaderOffset, sizeof(IMAGE_FILE_HEADER))) return fail(L"truncated");
  const auto fileHeader = At<IMAGE_FILE_HEADER>(bytes, fileHeaderOffset);
  image.machine_ = fileHeader.Machine;

  const std::uint64_t optionalOffset = fileHeaderOffset + sizeof(IMAGE_FILE_HEADER);
  const std::uint64_t optionalSize = fileHeader.SizeOfOptionalHeader;
  if (!Holds(bytes, optionalOffset, optionalSize)) return fail(L"truncated");
  if (optionalSize < sizeof(WORD)) return fail(L"optional header too small");
  const WORD magic = At<WORD>(bytes, optionalOffset);
  if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC && magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    return fail(L"unknown optional header");
  image.is64Bit_ = magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  // The two layouts differ before these fields, so each has its own offsets.
  const std::uint64_t headersSizeField = image.is64Bit_ ? offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfHeaders)
                                                        : offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders);
  const std::uint64_t directoryCountField = image.is64Bit_ ? offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes)
                                                           : offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
  const std::uint64_t directoriesField = image.is64Bit_ ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                                        : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
  if (optionalSize < directoriesField) return fail(L"optional header too small");
  image.headersSize_ = std::min<std::uint64_t>(At<DWORD>(bytes, optionalOffset + headersSizeField), bytes.size());
  // The loader looks at no more than the standard number of directories.
  image.claimedDirectories_ =
      std::min<std::uint64_t>(At<DWORD>(bytes, optionalOffset + directoryCountField), IMAGE_NUMBEROF_DIRECTORY_ENTRIES);
  const std::uint64_t held = (optionalSize - directoriesField) / sizeof(IMAGE_DATA_DIRECTORY);
  for (std::uint64_t i = 0; i < std::min(image.claimedDirectories_, held); ++i)
    image.directories_.push_back(
        At<IMAGE_DATA_DIRECTORY>(bytes, optionalOffset + directoriesField + i * sizeof(IMAGE_DATA_DIRECTORY)));

  const std::uint64_t sectionTableOffset = optionalOffset + optionalSize;
  const std::uint64_t sectionCount = fileHeader.NumberOfSections;
  if (!Holds(bytes, sectionTableOffset, sectionCount * sizeof(IMAGE_SECTION_HEADER)))
    return fail(L"section table outside the file");
  image.sections_.reserve(static_cast<std::size_t>(sectionCount));
  for (std::uint64_t i = 0; i < sectionCount; ++i)
    image.sections_.push_back(At<IMAGE_SECTION_HEADER>(bytes, sectionTableOffset + i * sizeof(IMAGE_SECTION_HEADER)));
  return image;
}

std::optional<IMAGE_DATA_DIRECTORY> TModuleImage::Directory(unsigned index) const {
  if (index >= directories_.size()) return std::nullopt;
  return directories_[index];
}

std::optional<std::string_view> TImageView::TextAt(std::uint64_t offset) const {
  if (offset >= Size()) return std::nullopt;
  // In the zeros: the text is empty.
  if (offset >= file_.size()) return std::string_view();
  const auto* start = reinterpret_cast<const char*>(file_.data() + offset);
  const auto available = static_cast<std::size_t>(file_.size() - offset);
  if (const void* end = std::memchr(start, 0, available))
    return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start));
  if (zeros_ == 0) return std::nullopt;
  return std::string_view(start, available);
}

std::optional<TImageView> TModuleImage::ImageAt(std::uint64_t rva) const {
  for (const IMAGE_SECTION_HEADER& section : sections_) {
    // A section without a virtual size takes its raw data's.
    const std::uint64_t virtualSize = section.Misc.VirtualSize != 0 ? section.Misc.VirtualSize : section.SizeOfRawData;
    if (rva < section.VirtualAddress || rva - section.VirtualAddress >= virtualSize) continue;
    // Raw data beyond the virtual size is not part of the image, and the part of the virtual size
    // beyond the raw data is zeros the loader supplies, not bytes of the file. A file that ends
    // inside the raw data is one the loader refuses: it supplies nothing past that end.
    const std::uint64_t inFile = std::min<std::uint64_t>(section.SizeOfRawData, virtualSize);
    const std::uint64_t start = section.PointerToRawData;
    const std::uint64_t offset = start + (rva - section.VirtualAddress);
    const bool rawDataWhole = inFile == 0 || start + inFile <= file_.size();
    const std::uint64_t end = std::min<std::uint64_t>(start + inFile, file_.size());
    const TModuleBytes held = offset < end ? file_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(end - offset))
                                           : TModuleBytes();
    const std::uint64_t zeros = rawDataWhole ? virtualSize - std::max(rva - section.VirtualAddress, inFile) : 0;
    if (held.empty() && zeros == 0) return std::nullopt;
    return TImageView(held, zeros);
  }
  // The headers are mapped at the start of the image as they are in the file.
  if (rva < headersSize_)
    return TImageView(file_.subspan(static_cast<std::size_t>(rva), static_cast<std::size_t>(headersSize_ - rva)), 0);
  return std::nullopt;
}

std::optional<TModuleBytes> TModuleImage::From(std::uint64_t rva) const {
  const std::optional<TImageView> view = ImageAt(rva);
  if (!view || view->FileBytes().empty()) return std::nullopt;
  return view->FileBytes();
}

std::optional<std::vector<unsigned char>> ReadModuleFile(const std::wstring& path, std::wstring& error) {
  const vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    error = L"file cannot be opened: " + vcl::SysErrorMessage(::GetLastError());
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) {
    error = L"file cannot be read: " + vcl::SysErrorMessage(::GetLastError());
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(size.QuadPart) > kMaxModuleFileSize) {
    error = L"file too large";
    return std::nullopt;
  }

  // The file may change while it is read: the read stops at the size it had, and a file that
  // shrank is read as far as it goes.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data() + got, chunk, &read, nullptr)) {
      error = L"file cannot be read: " + vcl::SysErrorMessage(::GetLastError());
      return std::nullopt;
    }
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return bytes;
}
