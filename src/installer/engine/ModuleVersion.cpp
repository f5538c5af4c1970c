// The fixed file information of a version resource, each length of the resource checked against
// the bytes it was found in.

#include "ModuleVersion.h"

#include "ModuleResources.h"

#include <cstring>

namespace {

constexpr wchar_t kVersionKey[] = L"VS_VERSION_INFO";  // with its terminating zero: 32 bytes
constexpr std::uint64_t kKeyOffset = 6;                // after wLength, wValueLength and wType
// The value starts on the 32-bit boundary after the key.
constexpr std::uint64_t kValueOffset = (kKeyOffset + sizeof kVersionKey + 3) & ~std::uint64_t{3};
constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;

// The four 16-bit parts of the two version words, as Explorer writes a file version.
std::wstring VersionText(DWORD high, DWORD low) {
  return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." + std::to_wstring(HIWORD(low)) +
         L"." + std::to_wstring(LOWORD(low));
}

}  // namespace

std::optional<std::wstring> FileVersionFromResource(TModuleBytes resource) {
  if (!Holds(resource, 0, kKeyOffset)) return std::nullopt;
  // The block's own length bounds what belongs to it; a resource cut short holds less.
  const WORD length = At<WORD>(resource, 0);
  const WORD valueLength = At<WORD>(resource, 2);
  const TModuleBytes block = resource.first(std::min<std::size_t>(resource.size(), length));
  if (!Holds(block, kKeyOffset, sizeof kVersionKey) ||
      std::memcmp(block.data() + kKeyOffset, kVersionKey, sizeof kVersionKey) != 0)
    return std::nullopt;
  if (valueLength < sizeof(VS_FIXEDFILEINFO) || !Holds(block, kValueOffset, sizeof(VS_FIXEDFILEINFO)))
    return std::nullopt;
  const auto fixed = At<VS_FIXEDFILEINFO>(block, kValueOffset);
  if (fixed.dwSignature != kFixedInfoSignature) return std::nullopt;
  return VersionText(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
}

std::optional<std::wstring> FileVersionOfModule(TModuleBytes module) {
  const std::optional<TModuleBytes> resource =
      FindModuleResource(TModuleImage::Read(module), LOWORD(RT_VERSION), WORD{VS_VERSION_INFO});
  if (!resource) return std::nullopt;
  return FileVersionFromResource(*resource);
}

std::optional<std::wstring> ReadModuleFileVersion(const std::wstring& path) {
  std::wstring error;
  const std::optional<std::vector<unsigned char>> bytes = ReadModuleFile(path, error);
  if (!bytes) return std::nullopt;
  return FileVersionOfModule(*bytes);
}
