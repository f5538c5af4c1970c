// The PACKAGEINFO layout read byte by byte with a position that only moves forward; nothing is
// read in bulk, so a count is never trusted beyond the bytes that follow it.

#include "PackageInfoFormat.h"

namespace {

class TBytes {
public:
  explicit TBytes(std::string_view data) : data_(data) {}

  std::optional<std::uint32_t> Number() {
    if (data_.size() - at_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data_[at_ + static_cast<size_t>(i)]);
    at_ += 4;
    return value;
  }
  std::optional<unsigned char> Byte() {
    if (at_ >= data_.size()) return std::nullopt;
    return static_cast<unsigned char>(data_[at_++]);
  }
  std::optional<std::string> Name() {
    const size_t end = data_.find('\0', at_);
    if (end == std::string_view::npos || end == at_) return std::nullopt;
    std::string name(data_.substr(at_, end - at_));
    at_ = end + 1;
    return name;
  }

private:
  std::string_view data_;
  size_t at_ = 0;
};

}  // namespace

std::optional<TPackageInfoListing> PackageInfoFromTheLayout(std::string_view data) {
  TBytes bytes(data);
  TPackageInfoListing listing;
  const std::optional<std::uint32_t> flags = bytes.Number();
  const std::optional<std::uint32_t> required = flags ? bytes.Number() : std::nullopt;
  if (!required) return std::nullopt;
  listing.Flags = *flags;
  // Each turn takes at least two bytes or ends the reading: a count larger than the data ends it
  // within the data.
  for (std::uint32_t i = 0; i < *required; ++i) {
    const std::optional<unsigned char> hash = bytes.Byte();
    const std::optional<std::string> name = hash ? bytes.Name() : std::nullopt;
    if (!name) return std::nullopt;
    listing.Requires.push_back(*name);
  }
  const std::optional<std::uint32_t> contained = bytes.Number();
  if (!contained) return std::nullopt;
  for (std::uint32_t i = 0; i < *contained; ++i) {
    const std::optional<unsigned char> unitFlags = bytes.Byte();
    const std::optional<unsigned char> hash = unitFlags ? bytes.Byte() : std::nullopt;
    const std::optional<std::string> name = hash ? bytes.Name() : std::nullopt;
    if (!name) return std::nullopt;
    listing.Contains.emplace_back(*name, *unitFlags);
  }
  return listing;
}
