#pragma once
// The file a failure leaves behind: which reader failed, on which input of which seed, which
// property, and the input's bytes, so that --replay runs that input again. A file without the
// header is taken as an input as it is (a hand-made one), for the reader named on the command line.
//
// Format: the lines "kvcl-fuzz replay", "reader NAME", "seed N", "index N", "property TEXT", an
// empty line, then the input's bytes to the end of the file.

#include <cstdint>
#include <optional>
#include <string>

struct TReplay {
  std::string Reader;  // empty for a file without the header
  std::uint64_t Seed = 0;
  std::uint64_t Index = 0;
  std::string Property;
  std::string Input;
};

// "fuzz-failure-READER-SEED-INDEX.bin".
std::wstring ReplayFileName(const TReplay& replay);

// False when the file cannot be written.
bool WriteReplayFile(const std::wstring& path, const TReplay& replay);

// None when the file cannot be read.
std::optional<TReplay> ReadReplayFile(const std::wstring& path);

// The file's whole content; none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// Writes `bytes` as the file's whole content; false when it cannot.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);
