// The simulated .dcp text: written as its two lines, and read back for the package file it names.

#include "CompiledDescription.h"

#include "SimCommon.h"

namespace sim {

namespace {
constexpr std::string_view kPackageFileKey = "BPL=";
}

std::string CompiledDescriptionText(const std::string& name, const std::string& packageFile) {
  return "DCP " + name + "\r\n" + std::string(kPackageFileKey) + packageFile + "\r\n";
}

std::string PackageFileOf(std::string_view dcpText, const std::string& fallback) {
  for (const std::string& line : SplitLines(dcpText))
    if (line.size() > kPackageFileKey.size() && line.rfind(kPackageFileKey, 0) == 0)
      return line.substr(kPackageFileKey.size());
  return fallback;
}

}  // namespace sim
