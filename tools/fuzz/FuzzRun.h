#pragma once
// One reader's run: its inputs made one by one from the seed and the input's index, each checked
// for its properties, timed and followed by a look at the process's peak working set. Each
// property that fails is reported once, with the first input that broke it written to a replay
// file; later failures of the same property are counted.

#include "FuzzReader.h"
#include "InputGuard.h"
#include "ReplayFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct TRunSettings {
  std::uint64_t Seed = 1;
  // Per reader: at most this many inputs, for at most this long (0: no time limit).
  std::uint64_t Inputs = 100000;
  double Seconds = 0;
  // Only this input of the seed.
  std::optional<std::uint64_t> Index;
  // Where replay files go, with a trailing backslash; empty: the current folder.
  std::wstring FailureFolder;
  // An input that takes longer fails; the peak working set may not grow beyond the bound.
  double SlowSeconds = 1.0;
  std::uint64_t MemoryLimitBytes = 512ull << 20;
};

struct TReaderReport {
  std::string Reader;
  std::uint64_t Inputs = 0;
  double Seconds = 0;
  // Of those, the time spent making the inputs; and the inputs' total size.
  double MakingSeconds = 0;
  std::uint64_t Bytes = 0;
  double SlowestSeconds = 0;
  std::uint64_t Failures = 0;
  // The failures of each property, by property.
  std::map<std::string, std::uint64_t> FailuresByProperty;
  // The memory bound was crossed: the peak stays up, later inputs cannot be judged.
  bool MemoryExceeded = false;
};

class TFuzzRun {
public:
  explicit TFuzzRun(TRunSettings settings);

  TReaderReport Run(const TFuzzReader& reader);
  // The input of a replay file, once, for `reader`; true when every property holds.
  bool Replay(const TFuzzReader& reader, const TReplay& replay);

  // Writes the replay file of a failure and prints where it is; also for a crash or a hang.
  void Report(const TReplay& failure);

private:
  // Checks one input with the guard on; the failure when a property does not hold.
  TCheckResult CheckOne(const TFuzzReader& reader, std::uint64_t seed, std::uint64_t index, const std::string& input,
                        double& seconds, bool& memoryExceeded);

  TRunSettings settings_;
  TInputGuard guard_;
};

// The generator state of input `index` of `seed` for the reader: each input can be made again on
// its own.
std::uint64_t InputSeed(std::uint64_t seed, const std::string& reader, std::uint64_t index);
