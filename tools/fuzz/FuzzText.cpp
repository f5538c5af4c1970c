// The fuzzer's text helpers: a lenient UTF-8 decoder that keeps stray bytes as characters, and
// escaped excerpts for the reports.

#include "FuzzText.h"

#include "vcl/SysUtils.h"

#include <cstdio>

namespace {

// The length of a well-formed sequence starting at `at` and its code point; 0 when none starts
// there. Overlong forms and code points beyond U+10FFFF are not well-formed.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  return code >= minimum && code <= 0x10FFFF ? length : 0;
}

void AppendEscaped(std::string& out, char32_t c) {
  char buffer[16];
  switch (c) {
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    case U'\t': out += "\\t"; return;
    case U'\\': out += "\\\\"; return;
    case U'"': out += "\\\""; return;
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return;
  }
  std::snprintf(buffer, sizeof buffer, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
  out += buffer;
}

template <class Text>
std::string PrintableOf(const Text& text, std::size_t limit) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    if constexpr (sizeof text[0] == 1) AppendEscaped(out, static_cast<unsigned char>(text[i]));
    else AppendEscaped(out, static_cast<char32_t>(text[i]));
  }
  out += "\"";
  if (text.size() > limit) out += "... (" + std::to_string(text.size()) + " characters)";
  return out;
}

}  // namespace

std::wstring WideFromFuzzBytes(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = static_cast<unsigned char>(bytes[at]) < 0x80 ? 0 : Utf8Sequence(bytes, at, code);
    if (length == 0) {
      text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]));
      ++at;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      text += static_cast<wchar_t>(0xD800 + (code >> 10));
      text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      text += static_cast<wchar_t>(code);
    }
    at += length;
  }
  return text;
}

std::string Printable(std::string_view bytes, std::size_t limit) { return PrintableOf(bytes, limit); }

std::string Printable(std::wstring_view text, std::size_t limit) { return PrintableOf(text, limit); }

bool ContainsIgnoreAsciiCase(std::wstring_view text, std::wstring_view pattern) {
  if (pattern.size() > text.size()) return false;
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (vcl::SameTextAscii(text.substr(at, pattern.size()), pattern)) return true;
  return false;
}
