#pragma once
// Turning the fuzzer's inputs (bytes) into the text a reader takes, and any text into a printable
// excerpt for a failure's report.

#include <string>
#include <string_view>

// The input read as UTF-8, leniently: a byte that starts no valid sequence stands for the
// character of its own code (U+0080 to U+00FF), and encoded surrogates are kept, so that every
// UTF-16 text can be reached from bytes and ASCII tokens stay what they are.
std::wstring WideFromFuzzBytes(std::string_view bytes);

// At most `limit` characters of the text, quoted, with what is not printable ASCII escaped
// (\r, \n, \t, \xHH, \uHHHH); "..." marks a cut.
std::string Printable(std::string_view bytes, std::size_t limit = 100);
std::string Printable(std::wstring_view text, std::size_t limit = 100);

// Whether `pattern` occurs in `text`, ASCII letters compared without case.
bool ContainsIgnoreAsciiCase(std::wstring_view text, std::wstring_view pattern);
