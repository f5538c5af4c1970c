// Reading a module's import table from its bytes: every header, offset and name checked against the
// file before it is read, in 64-bit arithmetic.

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

TModuleImports Failure(std::wstring reason, bool is64Bit = false) {
  TModuleImports result;
  result.Error = std::move(reason);
  result.Is64Bit = is64Bit;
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
  const bool is64Bit = image.Is64Bit();
  if (!image.Ok()) return Failure(image.Error(), is64Bit);

  TModuleImports result;
  result.Is64Bit = is64Bit;
  result.Ok = true;
  if (image.DirectoryCut(IMAGE_DIRECTORY_ENTRY_IMPORT)) return Failure(L"optional header too small", is64Bit);
  const std::optional<IMAGE_DATA_DIRECTORY> importEntry = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (!importEntry || importEntry->VirtualAddress == 0) return result;

  const std::optional<TModuleBytes> table = image.From(importEntry->VirtualAddress);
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
    const std::optional<TModuleBytes> name = image.From(descriptor.Name);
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
  std::wstring error;
  const std::optional<std::vector<unsigned char>> bytes = ReadModuleFile(path, error);
  if (!bytes) return Failure(error);
  return ReadModuleImports(*bytes);
}
