#pragma once
// What the fuzzer knows of one reader of outside input: the inputs it starts from, the tokens its
// input is made of, and the check that runs the reader on one input and tests its properties.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A property that did not hold. Failures of the same property count as one fault: the first one's
// input is kept.
struct TPropertyFailure {
  std::string Property;  // a fixed text naming the property
  std::string Detail;    // what was seen, printable
};

using TCheckResult = std::optional<TPropertyFailure>;

inline TCheckResult Fail(std::string property, std::string detail = {}) {
  return TPropertyFailure{std::move(property), std::move(detail)};
}

struct TFuzzReader {
  std::string Name;
  std::string Summary;
  // Realistic inputs, mutated into most of the inputs.
  std::vector<std::string> Corpus;
  // Pieces its input is made of, inserted and joined besides the common ones.
  std::vector<std::string> Tokens;
  // Inputs never grow beyond this: a reader of files holds a few copies of its input at once.
  std::size_t MaxInputSize = 1u << 20;
  // Runs the reader on the input; throwing counts as a failure too.
  std::function<TCheckResult(const std::string& input)> Check;
};
