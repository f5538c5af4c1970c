// The reader of the installer's own command line in the mode without a window: the raw command
// line split into arguments as the program gets them, then read into its options.

#include "FuzzText.h"
#include "Readers.h"
#include "UnattendedOptions.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// The arguments after "-silent" of a command line that ends with the input, split as the program's
// own command line is.
std::vector<std::wstring> ArgumentsOf(const std::string& input) {
  const std::wstring commandLine = L"KVCLInstall.exe -silent " + WideFromFuzzBytes(input);
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 2; i < count && split != nullptr; ++i) arguments.emplace_back(split[i]);
  ::LocalFree(split);
  return arguments;
}

bool IsTrimmed(const std::wstring& text) { return !text.empty() && text.front() > L' ' && text.back() > L' '; }

TCheckResult CheckOptions(const std::string& input) {
  const std::vector<std::wstring> arguments = ArgumentsOf(input);
  TUnattendedOptions options;
  const std::optional<std::wstring> error = ParseUnattendedOptions(arguments, options);
  if (error) {
    if (error->empty()) return Fail("a refused command line has an error text");
    return std::nullopt;
  }
  if (std::none_of(std::begin(kUnattendedActions), std::end(kUnattendedActions),
                   [&](const wchar_t* action) { return options.Action == action; }))
    return Fail("an accepted action is install, uninstall, check or verify", Printable(options.Action));
  const auto given = [&](const std::wstring& value) {
    return std::find(arguments.begin(), arguments.end(), value) != arguments.end();
  };
  if (options.Ide && !given(*options.Ide)) return Fail("the IDE is an argument given", Printable(*options.Ide));
  if (options.LogFile && !given(*options.LogFile))
    return Fail("the log file is an argument given", Printable(*options.LogFile));
  if (options.Packages)
    for (const std::wstring& package : *options.Packages)
      if (!IsTrimmed(package) || package.find(L',') != std::wstring::npos)
        return Fail("each package is a name without blanks at its ends or commas", Printable(package));
  return std::nullopt;
}

}  // namespace

TFuzzReader OptionsReader() {
  TFuzzReader reader;
  reader.Name = "options";
  reader.Summary = "the -silent command line (CommandLineToArgvW, ParseUnattendedOptions)";
  reader.Corpus = {
      "install",
      "install -ide 7 -packages KorButtons,KorForms -log C:\\Temp\\install.log",
      "uninstall -ide 2006",
      "check -ide 2005",
      "verify -packages \" KorButtons , ,KorVISTA \"",
      "-log \"C:\\Dossier avec des blancs\\journal \xC3\xA9t\xC3\xA9.log\" install",
      "-help",
      "install -ide",
      "instal",
      "install extra",
      "-unknown install",
  };
  reader.Tokens = {"install", "uninstall", "check", "verify", "-ide", "-packages", "-log", "-help", "6", "7", "2005",
                   "2006", ",", " ", "\"", "\\\"", "\\\\\"", "\t", "KorButtons"};
  reader.MaxInputSize = 64u * 1024;
  reader.Check = CheckOptions;
  return reader;
}
