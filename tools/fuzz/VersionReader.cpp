// The reader of a module's file version, from its version resource in the file's bytes: the
// version it gives, when it gives one, is the fixed file information of a VS_VERSION_INFO block
// that the input holds.

#include "FuzzText.h"
#include "ModuleResources.h"
#include "ModuleVersion.h"
#include "PackageModule.h"
#include "Readers.h"
#include "ReplayFile.h"
#include "ScratchFolder.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string_view>

namespace {

const std::string_view kKey(reinterpret_cast<const char*>(L"VS_VERSION_INFO"), sizeof L"VS_VERSION_INFO");
constexpr char kSignature[] = "\xBD\x04\xEF\xFE";

// "a.b.c.d" of the two version words; the reader's own format, written apart from it.
std::wstring Dotted(DWORD ms, DWORD ls) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%lu.%lu.%lu.%lu", static_cast<unsigned long>(ms >> 16), static_cast<unsigned long>(ms & 0xFFFF),
                static_cast<unsigned long>(ls >> 16), static_cast<unsigned long>(ls & 0xFFFF));
  return text;
}

// Whether the input holds a fixed file information giving `version`: its signature, 40 bytes
// after a block's start, the key ending 2 bytes before it, the two file version words after.
bool HoldsFixedInfoOf(const std::string& input, const std::wstring& version) {
  for (std::size_t at = input.find(kSignature, 0, 4); at != std::string::npos; at = input.find(kSignature, at + 1, 4)) {
    if (at < 40 || input.size() - at < sizeof(VS_FIXEDFILEINFO)) continue;
    if (input.compare(at - 40 + 6, kKey.size(), kKey) != 0) continue;
    DWORD words[2];
    std::memcpy(words, input.data() + at + 8, sizeof words);
    if (Dotted(words[0], words[1]) == version) return true;
  }
  return false;
}

// The reader on the input as a module and as a version resource's data.
TCheckResult CheckVersion(const std::string& input) {
  const TModuleBytes bytes(reinterpret_cast<const unsigned char*>(input.data()), input.size());
  for (const std::optional<std::wstring>& version : {FileVersionOfModule(bytes), FileVersionFromResource(bytes)}) {
    if (version && !HoldsFixedInfoOf(input, *version))
      return Fail("a version is a fixed file information of the input", Printable(*version));
  }
  return std::nullopt;
}

// The installer's own version resource, of the resource compiler's making, with a file version
// whose four parts differ (7.0.4.453), so that a part read from the wrong place shows.
std::string VersionResourceOf(const std::string& program) {
  const TModuleBytes bytes(reinterpret_cast<const unsigned char*>(program.data()), program.size());
  const std::optional<TModuleBytes> resource = FindModuleResource(TModuleImage::Read(bytes), LOWORD(RT_VERSION), WORD{1});
  if (!resource) return {};
  std::string data(reinterpret_cast<const char*>(resource->data()), resource->size());
  const std::size_t signature = data.find(kSignature, 0, 4);
  if (signature == std::string::npos || data.size() - signature < sizeof(VS_FIXEDFILEINFO)) return data;
  const DWORD words[2] = {0x00070000, 0x000401C5};
  std::memcpy(data.data() + signature + 8, words, sizeof words);
  return data;
}

// A package as the simulated compiler writes it, given that version resource.
std::string VersionedPackage(std::string data) {
  const std::string image = sim::PackageModuleImage({"rtl70.bpl", "KorCoreD7R.bpl", "kernel32.dll"});
  if (data.empty()) return image;
  const sim::TModuleResource version{L"", std::move(data), LOWORD(RT_VERSION), 1, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  return sim::ModuleWithResources(image, {version}).value_or(image);
}

}  // namespace

TFuzzReader VersionReader() {
  TFuzzReader reader;
  reader.Name = "module-version";
  reader.Summary = "a module's file version from its version resource (FileVersionOfModule, FileVersionFromResource)";
  reader.Corpus = {sim::PackageModuleImage({"rtl70.bpl"})};
  // The installer itself carries a version resource of the resource compiler's making.
  if (const auto program = ReadWholeFile(vcl::ProgramFolder() + L"KVCLInstall.exe")) {
    const std::string resource = VersionResourceOf(*program);
    reader.Corpus.push_back(VersionedPackage(resource));
    if (!resource.empty()) reader.Corpus.push_back(resource);
  }
  reader.Tokens = {std::string(kKey), std::string(kSignature, 4), ".rsrc", std::string("\x10\0\0\0", 4),
                   std::string("\0\0\0\0", 4), std::string("\x5C\0", 2)};
  reader.MaxInputSize = 256u * 1024;
  reader.Check = CheckVersion;
  return reader;
}
