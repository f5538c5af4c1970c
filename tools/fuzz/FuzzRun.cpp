// A reader's run: each input's generator seeded from the seed, the reader's name and the index;
// each check guarded and timed; the peak working set looked at now and then.

#include "FuzzRun.h"

#include "FuzzText.h"
#include "Mutator.h"
#include "vcl/SysUtils.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <random>

namespace {

// How long a run on a hung input waits before it reports it and ends.
constexpr double kHangSeconds = 30;

std::uint64_t Mix(std::uint64_t value) {
  // SplitMix64's finaliser: neighbouring indexes give unrelated states.
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

std::uint64_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Figure(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::uint64_t InputSeed(std::uint64_t seed, const std::string& reader, std::uint64_t index) {
  std::uint64_t name = 0xCBF29CE484222325ull;  // FNV-1a of the reader's name
  for (unsigned char c : reader) name = (name ^ c) * 0x100000001B3ull;
  return Mix(Mix(seed ^ name) + index);
}

TFuzzRun::TFuzzRun(TRunSettings settings)
    : settings_(std::move(settings)), guard_(kHangSeconds, [this](const TReplay& failure) { Report(failure); }) {}

void TFuzzRun::Report(const TReplay& failure) {
  // The folder is made with the first replay file: a run without a failure leaves none.
  if (!settings_.FailureFolder.empty()) ::CreateDirectoryW(settings_.FailureFolder.c_str(), nullptr);
  const std::wstring path = settings_.FailureFolder + ReplayFileName(failure);
  const bool written = WriteReplayFile(path, failure);
  Print("FAIL " + failure.Reader + " seed " + std::to_string(failure.Seed) + " input " + std::to_string(failure.Index) +
        ": " + failure.Property);
  Print(written ? "  replay: " + vcl::WideToUtf8(path) : "  the replay file cannot be written: " + vcl::WideToUtf8(path));
}

TCheckResult TFuzzRun::CheckOne(const TFuzzReader& reader, std::uint64_t seed, std::uint64_t index,
                                const std::string& input, double& seconds, bool& memoryExceeded) {
  TCheckResult result;
  guard_.Begin(reader.Name, seed, index, input);
  const auto start = std::chrono::steady_clock::now();
  try {
    result = reader.Check(input);
  } catch (const vcl::Exception& error) {
    result = Fail("no exception", "vcl::Exception: " + Printable(error.Message()));
  } catch (const std::exception& error) {
    result = Fail("no exception", std::string("std::exception: ") + error.what());
  } catch (...) {
    result = Fail("no exception", "an exception of another type");
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  guard_.End();
  if (!result && seconds > settings_.SlowSeconds)
    result = Fail("each input takes at most " + Figure(settings_.SlowSeconds, 1) + " s", Figure(seconds, 2) + " s");
  // Asking for the peak costs about 75 us under Wine, more than most inputs take. An input that
  // touches hundreds of megabytes takes far longer than a millisecond, so it is always looked at;
  // every 64th input is too, for a slow climb.
  if (seconds < 0.001 && index % 64 != 0) return result;
  const std::uint64_t peak = PeakWorkingSet();
  memoryExceeded = peak > settings_.MemoryLimitBytes;
  if (!result && memoryExceeded)
    result = Fail("the peak working set stays under " + std::to_string(settings_.MemoryLimitBytes >> 20) + " MB",
                  std::to_string(peak >> 20) + " MB");
  return result;
}

TReaderReport TFuzzRun::Run(const TFuzzReader& reader) {
  TReaderReport report;
  report.Reader = reader.Name;
  const TMutator mutator(reader.Corpus, reader.Tokens, reader.MaxInputSize);
  const std::uint64_t first = settings_.Index.value_or(0);
  const std::uint64_t end = settings_.Index ? first + 1 : settings_.Inputs;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::string input;
  for (std::uint64_t index = first; index < end; ++index) {
    if (settings_.Seconds > 0 && elapsed() >= settings_.Seconds) break;
    const auto making = std::chrono::steady_clock::now();
    std::mt19937_64 random(InputSeed(settings_.Seed, reader.Name, index));
    mutator.Next(random, input);
    report.MakingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - making).count();
    report.Bytes += input.size();
    double seconds = 0;
    const TCheckResult failure = CheckOne(reader, settings_.Seed, index, input, seconds, report.MemoryExceeded);
    ++report.Inputs;
    if (seconds > report.SlowestSeconds) report.SlowestSeconds = seconds;
    if (failure) {
      ++report.Failures;
      if (report.FailuresByProperty[failure->Property]++ == 0) {
        Report(TReplay{reader.Name, settings_.Seed, index, failure->Property, input});
        if (!failure->Detail.empty()) Print("  " + failure->Detail);
      }
    }
    if (report.MemoryExceeded) break;
  }
  report.Seconds = elapsed();
  return report;
}

bool TFuzzRun::Replay(const TFuzzReader& reader, const TReplay& replay) {
  double seconds = 0;
  bool memoryExceeded = false;
  const TCheckResult failure = CheckOne(reader, replay.Seed, replay.Index, replay.Input, seconds, memoryExceeded);
  if (failure) {
    Print("FAIL " + reader.Name + ": " + failure->Property);
    if (!failure->Detail.empty()) Print("  " + failure->Detail);
  } else {
    Print("ok " + reader.Name + ": every property holds (" + Figure(seconds * 1000, 2) + " ms)");
  }
  return !failure;
}
