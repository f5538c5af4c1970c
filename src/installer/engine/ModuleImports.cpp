// Reading a module's import table from its bytes: every header, offset and name checked against the
// image (the file's bytes, and the loader's zeros past a section's raw data) before it is read, in
// 64-bit arithmetic.

#include "ModuleImports.h"

#include "ModuleImage.h"

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

static_assert(sizeof(IMAGE_IMPORT_DESCRIPTOR) == 20);

TModuleImports Failure(std::wstring reason, const TModuleImage* image = nullptr) {
  TModuleImports result;
  result.Error = std::move(reason);
  if (image != nullptr) {
    result.Is64Bit = image->Is64Bit();
    result.Machine = image->Machine();
  }
  return result;
}

}  // namespace

std::vector<std::wstring> TModuleImports::WideNames() const {
  std::vector<std::wstring> names;
  names.reserve(Names.size());
  for (const std::string& name : Names) names.push_back(vcl::AnsiToWide(name));
  return names;
}

TModuleImports ReadModuleImports(TModuleBytes bytes) {
  const TModuleImage image = TModuleImage::Read(bytes);
  if (!image.Ok()) return Failure(image.Error(), &image);

  TModuleImports result;
  result.Is64Bit = image.Is64Bit();
  result.Machine = image.Machine();
  result.Ok = true;
  if (image.DirectoryCut(IMAGE_DIRECTORY_ENTRY_IMPORT)) return Failure(L"optional header too small", &image);
  const std::optional<IMAGE_DATA_DIRECTORY> importEntry = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (!importEntry || importEntry->VirtualAddress == 0) return result;

  // Descriptors and names are read as the loader sees them, the zeros it supplies past a
  // section's raw data included: a table may end there.
  const std::optional<TImageView> table = image.ImageAt(importEntry->VirtualAddress);
  if (!table) return Failure(L"import table outside the file", &image);
  // The table ends with a descriptor without a name; the directory's size is not what ends it.
  // The end is found before any name is read, so a table without one is reported as such. Each
  // turn looks a descriptor further into the image, so the walk ends.
  std::uint64_t descriptorCount = 0;
  for (;; ++descriptorCount) {
    const std::uint64_t offset = descriptorCount * sizeof(IMAGE_IMPORT_DESCRIPTOR);
    if (!table->Holds(offset, sizeof(IMAGE_IMPORT_DESCRIPTOR))) return Failure(L"import table without its end", &image);
    if (table->At<IMAGE_IMPORT_DESCRIPTOR>(offset).Name == 0) break;
  }
  for (std::uint64_t i = 0; i < descriptorCount; ++i) {
    const auto descriptor = table->At<IMAGE_IMPORT_DESCRIPTOR>(i * sizeof(IMAGE_IMPORT_DESCRIPTOR));
    const std::optional<TImageView> place = image.ImageAt(descriptor.Name);
    if (!place) return Failure(L"import name outside the file", &image);
    const std::optional<std::string_view> name = place->TextAt(0);
    if (!name) return Failure(L"import name without its end", &image);
    if (name->empty()) return Failure(L"empty import name", &image);
    result.Names.emplace_back(*name);
  }
  return result;
}

TModuleImports ReadModuleImportsFromFile(const std::wstring& path) {
  std::wstring error;
  const std::optional<std::vector<unsigned char>> bytes = ReadModuleFile(path, error);
  if (!bytes) {
    TModuleImports unread = Failure(error);
    unread.FileUnread = true;
    return unread;
  }
  return ReadModuleImports(*bytes);
}
