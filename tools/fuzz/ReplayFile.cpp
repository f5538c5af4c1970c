// Replay files: the header lines written and read back, a file without them taken as a bare input,
// and whole-file reads and writes.

#include "ReplayFile.h"

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kMagic = "kvcl-fuzz replay\n";

// The value of the header line "KEY value" at `at`, moving `at` past it; none when the line there
// has another key.
std::optional<std::string> HeaderValue(const std::string& text, std::size_t& at, std::string_view key) {
  const std::size_t end = text.find('\n', at);
  if (end == std::string::npos || text.compare(at, key.size(), key) != 0 || text[at + key.size()] != ' ')
    return std::nullopt;
  std::string value = text.substr(at + key.size() + 1, end - at - key.size() - 1);
  at = end + 1;
  return value;
}

}  // namespace

std::wstring ReplayFileName(const TReplay& replay) {
  return L"fuzz-failure-" + vcl::AnsiToWide(replay.Reader) + L"-" + std::to_wstring(replay.Seed) + L"-" +
         std::to_wstring(replay.Index) + L".bin";
}

bool WriteReplayFile(const std::wstring& path, const TReplay& replay) {
  std::string text(kMagic);
  text += "reader " + replay.Reader + "\n";
  text += "seed " + std::to_string(replay.Seed) + "\n";
  text += "index " + std::to_string(replay.Index) + "\n";
  // The property is one line whatever it holds.
  std::string property = replay.Property;
  for (char& c : property)
    if (c == '\n' || c == '\r') c = ' ';
  text += "property " + property + "\n\n";
  return WriteWholeFile(path, text + replay.Input);
}

std::optional<TReplay> ReadReplayFile(const std::wstring& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  TReplay replay;
  if (text->compare(0, kMagic.size(), kMagic) != 0) {
    replay.Input = std::move(*text);
    return replay;
  }
  std::size_t at = kMagic.size();
  const auto reader = HeaderValue(*text, at, "reader");
  const auto seed = HeaderValue(*text, at, "seed");
  const auto index = HeaderValue(*text, at, "index");
  const auto property = HeaderValue(*text, at, "property");
  if (!reader || !seed || !index || !property || at >= text->size() || (*text)[at] != '\n') {
    replay.Input = std::move(*text);  // not ours after all: taken as it is
    return replay;
  }
  replay.Reader = *reader;
  replay.Seed = std::strtoull(seed->c_str(), nullptr, 10);
  replay.Index = std::strtoull(index->c_str(), nullptr, 10);
  replay.Property = *property;
  replay.Input = text->substr(at + 1);
  return replay;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  const vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > (1ll << 30)) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size()))
    return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  const vcl::TKernelHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return bytes.empty() ||
         (::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size());
}
