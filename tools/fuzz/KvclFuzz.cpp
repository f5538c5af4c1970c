// Feeds every reader of outside input of the installer with inputs made from a seed (its corpus
// mutated, and inputs generated from its tokens) and checks the reader's properties after each:
// no crash, no hang, no slow input, memory bounded, and what the reader promises of its result.
//
//   kvcl-fuzz [--reader NAME[,NAME...]|all] [--inputs N] [--seconds S] [--seed N] [--index N]
//             [--failures DIR] [--slow-ms MS] [--max-memory MB]
//   kvcl-fuzz --replay FILE [--reader NAME]
//   kvcl-fuzz --imports LIST
//
// Prints, per reader, the inputs run, inputs per second and the failures; each failure with the
// reader, the seed and the input's index, and the replay file holding its input. Exit code 0 when
// every property held, 1 on a failure, 2 on a usage error. --imports prints the import reader's
// names for each module file LIST names (see ImportsListing.h).

#include "FuzzRun.h"
#include "ImportsListing.h"
#include "Readers.h"
#include "ReplayFile.h"
#include "ScratchFolder.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kUsage[] =
    L"Usage: kvcl-fuzz [--reader NAME[,NAME...]|all] [--inputs N] [--seconds S] [--seed N] [--index N]\n"
    L"                 [--failures DIR] [--slow-ms MS] [--max-memory MB]\n"
    L"       kvcl-fuzz --replay FILE [--reader NAME]\n"
    L"       kvcl-fuzz --imports LIST\n"
    L"  --inputs N      inputs per reader (default 100000)\n"
    L"  --seconds S     at most S seconds per reader (default: no limit)\n"
    L"  --seed N        the seed the inputs are made from (default 1)\n"
    L"  --index N       only input N of the seed\n"
    L"  --failures DIR  where replay files go (default: fuzz-failures in the build folder, beside bin)\n"
    L"  --slow-ms MS    an input that takes longer fails (default 1000)\n"
    L"  --max-memory MB the bound of the peak working set (default 512)\n"
    L"  --replay FILE   runs the input of a replay file again (a file without the header: as it is,\n"
    L"                  for the reader named)\n"
    L"  --imports LIST  prints the import reader's names for each module file LIST names (UTF-8,\n"
    L"                  one a line): a line \"OK<TAB>NAME<TAB>...\" or \"FAIL<TAB>REASON\" each\n"
    L"Readers:\n";

struct TCommand {
  std::vector<std::string> Readers;  // empty: all
  TRunSettings Settings;
  std::optional<std::wstring> ReplayFile;
};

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

std::vector<TFuzzReader> AllReaders(const TScratchFolder& scratch) {
  std::vector<TFuzzReader> readers;
  readers.push_back(LinesReader());
  readers.push_back(ClassifyReader());
  readers.push_back(CompilerLogReader());
  readers.push_back(ProjectDescriptionReader(scratch));
  readers.push_back(SearchPathReader());
  readers.push_back(SearchPathRemovalReader());
  readers.push_back(OptionsReader());
  readers.push_back(ImportsReader());
  readers.push_back(PackageDescriptionReader(scratch));
  readers.push_back(VersionReader());
  readers.push_back(PackageInfoReader());
  return readers;
}

// Where replay files go unless --failures says: the build tree's own folder (beside the program's
// bin), which git ignores, so that a run started in a checkout leaves nothing there to be committed.
std::wstring DefaultFailureFolder() {
  std::wstring bin = vcl::ProgramFolder();
  bin.pop_back();
  return vcl::ExtractFilePath(bin) + L"fuzz-failures\\";
}

bool ParseNumber(const std::wstring& text, std::uint64_t& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  value = std::wcstoull(text.c_str(), &end, 10);
  return *end == L'\0' && text[0] != L'-';
}

// The command, or the usage error's text.
std::optional<std::wstring> ParseCommand(const std::vector<std::wstring>& arguments, TCommand& command) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& name = arguments[i];
    if (i + 1 >= arguments.size()) return L"The option " + name + L" needs a value, or is unknown.";
    const std::wstring& value = arguments[++i];
    std::uint64_t number = 0;
    const bool isNumber = ParseNumber(value, number);
    if (name == L"--reader") {
      if (value == L"all") continue;
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = value.find(L',', start);
        command.Readers.push_back(vcl::WideToUtf8(value.substr(start, comma == std::wstring::npos ? comma : comma - start)));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
      }
    } else if (name == L"--replay") {
      command.ReplayFile = value;
    } else if (name == L"--failures") {
      command.Settings.FailureFolder = value.empty() || value.back() == L'\\' ? value : value + L"\\";
    } else if (!isNumber) {
      return L"The option " + name + L" needs a number, or is unknown: " + value;
    } else if (name == L"--inputs") {
      command.Settings.Inputs = number;
    } else if (name == L"--seconds") {
      command.Settings.Seconds = static_cast<double>(number);
    } else if (name == L"--seed") {
      command.Settings.Seed = number;
    } else if (name == L"--index") {
      command.Settings.Index = number;
    } else if (name == L"--slow-ms") {
      command.Settings.SlowSeconds = static_cast<double>(number) / 1000;
    } else if (name == L"--max-memory") {
      command.Settings.MemoryLimitBytes = number << 20;
    } else {
      return L"Unknown option: " + name;
    }
  }
  return std::nullopt;
}

const TFuzzReader* FindReader(const std::vector<TFuzzReader>& readers, const std::string& name) {
  for (const TFuzzReader& reader : readers)
    if (reader.Name == name) return &reader;
  return nullptr;
}

int Replay(TFuzzRun& run, const std::vector<TFuzzReader>& readers, const TCommand& command) {
  std::optional<TReplay> replay = ReadReplayFile(*command.ReplayFile);
  if (!replay) {
    Print("The replay file cannot be read: " + vcl::WideToUtf8(*command.ReplayFile));
    return 2;
  }
  if (!replay->Reader.empty())
    Print("replaying " + replay->Reader + " seed " + std::to_string(replay->Seed) + " input " +
          std::to_string(replay->Index) + ", which failed: " + replay->Property);
  // A reader named on the command line wins: a hand-made input has no header to name one.
  const std::string name = command.Readers.empty() ? replay->Reader : command.Readers.front();
  const TFuzzReader* reader = FindReader(readers, name);
  if (reader == nullptr) {
    Print("Unknown reader: \"" + name + "\" (name one with --reader)");
    return 2;
  }
  return run.Replay(*reader, *replay) ? 0 : 1;
}

int Fuzz(TFuzzRun& run, const std::vector<TFuzzReader>& readers, const TCommand& command) {
  std::vector<const TFuzzReader*> chosen;
  for (const std::string& name : command.Readers) {
    const TFuzzReader* reader = FindReader(readers, name);
    if (reader == nullptr) {
      Print("Unknown reader: " + name);
      return 2;
    }
    chosen.push_back(reader);
  }
  if (command.Readers.empty())
    for (const TFuzzReader& reader : readers) chosen.push_back(&reader);

  const TRunSettings& settings = command.Settings;
  Print("kvcl-fuzz: seed " + std::to_string(settings.Seed) +
        (settings.Index ? ", input " + std::to_string(*settings.Index) : ", up to " + std::to_string(settings.Inputs) +
                                                                             " inputs per reader") +
        (settings.Seconds > 0 ? ", at most " + Figure(settings.Seconds, 0) + " s per reader" : ""));
  std::uint64_t inputs = 0, failures = 0;
  double seconds = 0;
  for (const TFuzzReader* reader : chosen) {
    const TReaderReport report = run.Run(*reader);
    inputs += report.Inputs;
    failures += report.Failures;
    seconds += report.Seconds;
    Print(report.Reader + ": " + std::to_string(report.Inputs) + " inputs in " + Figure(report.Seconds, 1) + " s, " +
          Figure(report.Seconds > 0 ? static_cast<double>(report.Inputs) / report.Seconds : 0, 0) +
          " inputs/s, slowest " + Figure(report.SlowestSeconds * 1000, 1) + " ms, " + std::to_string(report.Failures) +
          " failures (inputs of " + std::to_string(report.Inputs > 0 ? report.Bytes / report.Inputs : 0) +
          " bytes on average, " + Figure(report.Seconds > 0 ? 100 * report.MakingSeconds / report.Seconds : 0, 0) +
          "% of the time making them)");
    for (const auto& [property, count] : report.FailuresByProperty)
      Print("  " + std::to_string(count) + " x " + property);
    if (report.MemoryExceeded) {
      Print("The peak working set crossed its bound: the run stops, later inputs cannot be judged.");
      break;
    }
  }
  Print("total: " + std::to_string(inputs) + " inputs in " + Figure(seconds, 1) + " s, " + std::to_string(failures) +
        " failures");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == L"--imports") return PrintImportsOfListedFiles(arguments[1]);
  TCommand command;
  command.Settings.FailureFolder = DefaultFailureFolder();
  const TScratchFolder scratch;
  const std::vector<TFuzzReader> readers = AllReaders(scratch);
  const bool help = !arguments.empty() && (arguments[0] == L"--help" || arguments[0] == L"-h");
  const std::optional<std::wstring> error = help ? std::nullopt : ParseCommand(arguments, command);
  if (help || error) {
    if (error) std::fwprintf(stdout, L"%ls\n", error->c_str());
    std::fwprintf(stdout, L"%ls", kUsage);
    for (const TFuzzReader& reader : readers)
      Print("  " + reader.Name + std::string(22 - std::min<std::size_t>(reader.Name.size(), 21), ' ') + reader.Summary);
    return help ? 0 : 2;
  }
  TFuzzRun run(command.Settings);
  return command.ReplayFile ? Replay(run, readers, command) : Fuzz(run, readers, command);
}
