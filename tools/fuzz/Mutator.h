#pragma once
// Makes a reader's inputs from a pseudo-random generator: mostly its corpus mutated (bits flipped,
// bytes inserted, deleted, duplicated or overwritten, tokens and fields of chosen values put in,
// two inputs spliced, long runs), sometimes an input generated from its tokens, sometimes one of
// extreme length. The same generator state gives the same input.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

class TMutator {
public:
  // `corpus` must outlive the mutator; an empty corpus gives generated inputs only.
  TMutator(const std::vector<std::string>& corpus, const std::vector<std::string>& readerTokens, std::size_t maxSize);

  // The next input into `input`, whose buffer is reused: the modules are megabytes long.
  void Next(std::mt19937_64& random, std::string& input) const;

private:
  std::string Generated(std::mt19937_64& random) const;
  std::string Extreme(std::mt19937_64& random) const;
  void Mutate(std::string& input, std::mt19937_64& random) const;
  const std::string& AnyToken(std::mt19937_64& random) const;
  const std::string& AnySeed(std::mt19937_64& random) const;

  const std::vector<std::string>& corpus_;
  std::vector<std::string> tokens_;
  std::size_t maxSize_;
};

// The common tokens every reader's inputs are also made of: the compiler's keywords, path and
// macro syntax, quotes, line breaks, zero and high bytes, text in UTF-8 and in the ANSI code page.
const std::vector<std::string>& CommonTokens();
