// Reading a package's PACKAGEINFO resource: a cursor over the resource's bytes that checks every
// count against what is left before it reads an entry, and every name for its zero.

#include "PackageInfo.h"

#include "ModuleResources.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The bytes of the resource still to read.
class TCursor {
public:
  explicit TCursor(TModuleBytes bytes) : bytes_(bytes) {}

  std::optional<DWORD> Dword() {
    if (!Holds(bytes_, at_, sizeof(DWORD))) return std::nullopt;
    const DWORD value = At<DWORD>(bytes_, at_);
    at_ += sizeof(DWORD);
    return value;
  }
  std::optional<BYTE> Byte() {
    if (!Holds(bytes_, at_, 1)) return std::nullopt;
    return bytes_[at_++];
  }
  // The text up to its zero, the zero passed; nothing when the bytes end first.
  std::optional<std::string> Name() {
    if (at_ >= bytes_.size()) return std::nullopt;
    const unsigned char* start = bytes_.data() + at_;
    const void* zero = std::memchr(start, 0, bytes_.size() - at_);
    if (zero == nullptr) return std::nullopt;
    const std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - start);
    at_ += length + 1;
    return std::string(reinterpret_cast<const char*>(start), length);
  }
  // Whether `count` entries of at least `smallest` bytes each can still follow; 64-bit arithmetic,
  // so that a count near 2^32 is refused before anything is read or reserved for it.
  bool Fits(std::uint64_t count, std::uint64_t smallest) const { return Holds(bytes_, at_, count * smallest); }

private:
  TModuleBytes bytes_;
  std::uint64_t at_ = 0;
};

TPackageInfo Failure(std::wstring reason) {
  TPackageInfo result;
  result.Error = std::move(reason);
  return result;
}

}  // namespace

TPackageInfo ReadPackageInfoData(TModuleBytes data) {
  TCursor cursor(data);
  TPackageInfo info;
  const std::optional<DWORD> flags = cursor.Dword();
  if (!flags) return Failure(L"flags past the end");
  info.Flags = *flags;

  // An entry holds at least its hash byte and the name's zero.
  const std::optional<DWORD> required = cursor.Dword();
  if (!required || !cursor.Fits(*required, 2)) return Failure(L"requires count past the end");
  info.Requires.reserve(*required);
  for (DWORD i = 0; i < *required; ++i) {
    if (!cursor.Byte()) return Failure(L"requires entry past the end");  // its hash
    std::optional<std::string> name = cursor.Name();
    if (!name) return Failure(L"package name without its end");
    if (name->empty()) return Failure(L"empty package name");
    info.Requires.push_back(std::move(*name));
  }

  // An entry holds at least its flags, its hash and the name's zero.
  const std::optional<DWORD> contained = cursor.Dword();
  if (!contained || !cursor.Fits(*contained, 3)) return Failure(L"contains count past the end");
  info.Contains.reserve(*contained);
  for (DWORD i = 0; i < *contained; ++i) {
    TPackageUnit unit;
    const std::optional<BYTE> unitFlags = cursor.Byte();
    if (!unitFlags || !cursor.Byte()) return Failure(L"contains entry past the end");  // its flags, its hash
    unit.Flags = *unitFlags;
    std::optional<std::string> name = cursor.Name();
    if (!name) return Failure(L"unit name without its end");
    if (name->empty()) return Failure(L"empty unit name");
    unit.Name = std::move(*name);
    info.Contains.push_back(std::move(unit));
  }
  info.Ok = true;
  return info;
}

TPackageInfo ReadPackageInfo(TModuleBytes module) {
  const TModuleImage image = TModuleImage::Read(module);
  if (!image.Ok()) return Failure(image.Error());
  const std::optional<TModuleBytes> data = FindModuleResource(image, LOWORD(RT_RCDATA), L"PACKAGEINFO");
  if (!data) return Failure(L"no PACKAGEINFO resource");
  return ReadPackageInfoData(*data);
}
