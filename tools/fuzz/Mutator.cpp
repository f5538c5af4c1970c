// The mutator: the common tokens, edge values for size and offset fields, and the mutations, their
// places taken half the time from the first kilobyte.

#include "Mutator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using namespace std::string_literals;

// Field values that sit on the edges readers of sizes and offsets get wrong.
constexpr std::uint32_t kEdgeValues[] = {0,      1,      2,          0x7F,       0x80,       0xFF,       0x100,
                                         0x7FFF, 0x8000, 0xFFFF,     0x10000,    0x1000,     0x200,      0x7FFFFFFF,
                                         0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40, 0x3C, 20, 40};

std::size_t Below(std::mt19937_64& random, std::size_t bound) {
  return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound);
}

// Half of the places are taken from the first kilobyte, where a module's headers are and a short
// text is anyway.
std::size_t Place(const std::string& input, std::mt19937_64& random, bool between) {
  const std::size_t bound = input.size() + (between ? 1 : 0);
  if (random() % 2 == 0) return Below(random, std::min<std::size_t>(bound, 1024));
  return Below(random, bound);
}

// A length that is mostly short and sometimes long: 1 to 2^k, k up to `maxPower`.
std::size_t SpanLength(std::mt19937_64& random, int maxPower) {
  const std::size_t top = std::size_t{1} << Below(random, static_cast<std::size_t>(maxPower) + 1);
  return 1 + Below(random, top);
}

}  // namespace

const std::vector<std::string>& CommonTokens() {
  static const std::vector<std::string> tokens = {
      "error: ", "Error: ", "ERROR: ", "Fatal: ", "fatal: ", "Hint: ", "Warning: ", "Fehler: ", "Erreur: ",
      "Schwerwiegend: ", "Fatale: ", "Hinweis: ", "Suggestion: ", "Warnung: ", "Avertissement: ",
      "Turbo Incremental Link", "Borland ", "Copyright ", "[", "]", "(", ")", ":", ": ", ".", ",", "$(", ";",
      "\\", "\\\\", "\"", "'", "''", "\r", "\n", "\r\n", "\n\r", "\t", " ", "\0"s, "\x01", "\x7F", "\xFF",
      "\x80", "\xE9", "\xC3\xA9", "\xC4\xB0", "\xC4\xB1", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "$", "0x", "-",
      "+", "0", "2147483647", "2147483648", "4294967295", "-2147483648", "99999999999999999999", "$(DELPHI)",
      "$(BDS)", "$(PATH)", "$(", "%PATH%", "%", "C:\\", "C:", "{$DESCRIPTION", "{$", "}", "-silent", "-ide",
      "-packages", "-log", "MZ", "PE\0\0"s};
  return tokens;
}

TMutator::TMutator(const std::vector<std::string>& corpus, const std::vector<std::string>& readerTokens,
                   std::size_t maxSize)
    : corpus_(corpus), tokens_(readerTokens), maxSize_(maxSize) {
  tokens_.insert(tokens_.end(), CommonTokens().begin(), CommonTokens().end());
}

const std::string& TMutator::AnyToken(std::mt19937_64& random) const { return tokens_[Below(random, tokens_.size())]; }

const std::string& TMutator::AnySeed(std::mt19937_64& random) const {
  static const std::string none;
  return corpus_.empty() ? none : corpus_[Below(random, corpus_.size())];
}

void TMutator::Next(std::mt19937_64& random, std::string& input) const {
  // Long inputs are rare: they find what is slow, short ones find the rest, many more per second.
  const std::size_t kind = Below(random, 64);
  if (kind < 6 || corpus_.empty()) {
    input = Generated(random);
    return;
  }
  if (kind == 6) {
    input = Extreme(random);
    return;
  }
  input.assign(AnySeed(random));
  const std::size_t rounds = std::size_t{1} << Below(random, 4);
  for (std::size_t i = 0; i < rounds; ++i) Mutate(input, random);
}

std::string TMutator::Generated(std::mt19937_64& random) const {
  std::string input;
  const std::size_t pieces = 1 + Below(random, 24);
  for (std::size_t i = 0; i < pieces && input.size() < maxSize_; ++i) {
    const std::size_t kind = Below(random, 20);
    if (kind < 14) {
      input += AnyToken(random);
    } else if (kind < 17) {
      input += static_cast<char>(random());
    } else {
      const std::string& seed = AnySeed(random);
      const std::size_t from = Below(random, seed.size());
      input += seed.substr(from, SpanLength(random, 6));
    }
  }
  if (input.size() > maxSize_) input.resize(maxSize_);
  return input;
}

std::string TMutator::Extreme(std::mt19937_64& random) const {
  switch (Below(random, 5)) {
    case 0: return {};
    case 1: return AnyToken(random);
    default: break;
  }
  // A run of one token or byte, or a seed again and again, up to the largest input.
  const std::size_t length = std::min<std::size_t>(maxSize_, std::size_t{1} << (10 + Below(random, 11)));
  const std::size_t kind = Below(random, 3);
  const std::string unit = kind == 0 ? AnyToken(random)
                           : kind == 1 ? std::string(1, static_cast<char>(random()))
                                       : AnySeed(random);
  if (unit.empty()) return {};
  std::string input;
  input.reserve(length);
  while (input.size() + unit.size() <= length) input += unit;
  return input;
}

void TMutator::Mutate(std::string& input, std::mt19937_64& random) const {
  switch (Below(random, 12)) {
    case 0:  // a bit flipped
      if (!input.empty()) input[Place(input, random, false)] ^= static_cast<char>(1u << Below(random, 8));
      break;
    case 1:  // a byte of any value, or of an edge value
      if (!input.empty())
        input[Place(input, random, false)] =
            random() % 2 == 0 ? static_cast<char>(random())
                              : static_cast<char>(kEdgeValues[Below(random, std::size(kEdgeValues))]);
      break;
    case 2: {  // a few bytes inserted
      std::string bytes(1 + Below(random, 4), '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      input.insert(Place(input, random, true), bytes);
      break;
    }
    case 3:  // a span deleted
      if (!input.empty()) {
        const std::size_t at = Place(input, random, false);
        input.erase(at, SpanLength(random, 10));
      }
      break;
    case 4:  // a span duplicated elsewhere
      if (!input.empty()) {
        const std::size_t at = Place(input, random, false);
        const std::string span = input.substr(at, SpanLength(random, 10));
        input.insert(Place(input, random, true), span);
      }
      break;
    case 5:  // a token inserted
    case 6: {
      // One draw after the other: the order of a call's arguments is the compiler's to choose.
      const std::string& token = AnyToken(random);
      input.insert(Place(input, random, true), token);
      break;
    }
    case 7:  // a token written over what is there
      if (!input.empty()) {
        const std::string& token = AnyToken(random);
        const std::size_t at = Place(input, random, false);
        input.replace(at, std::min(token.size(), input.size() - at), token);
      }
      break;
    case 8: {  // two inputs spliced
      const std::string& other = AnySeed(random);
      const std::size_t cut = Place(input, random, true);
      input = input.substr(0, cut) + other.substr(Below(random, other.size() + 1));
      break;
    }
    case 9:  // a field of 1, 2 or 4 bytes set to an edge value or to the input's size
      if (!input.empty()) {
        const std::size_t width = std::size_t{1} << Below(random, 3);
        const std::uint32_t value =
            random() % 4 == 0 ? static_cast<std::uint32_t>(input.size() - Below(random, 2))
                              : kEdgeValues[Below(random, std::size(kEdgeValues))];
        const std::size_t at = Place(input, random, false);
        std::memcpy(input.data() + at, &value, std::min(width, input.size() - at));
      }
      break;
    case 10: {  // a long run of a token or byte
      const std::string unit = random() % 2 == 0 ? AnyToken(random) : std::string(1, static_cast<char>(random()));
      const std::size_t count = SpanLength(random, random() % 8 == 0 ? 16 : 10);
      std::string run;
      run.reserve(std::min(unit.size() * count, maxSize_));
      for (std::size_t i = 0; i < count && run.size() < maxSize_; ++i) run += unit;
      input.insert(Place(input, random, true), run);
      break;
    }
    default:  // cut short
      input.resize(Place(input, random, true));
      break;
  }
  if (input.size() > maxSize_) input.resize(maxSize_);
}
