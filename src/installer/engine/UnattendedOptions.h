#pragma once
// The command line of the mode without a window, read into its options: what follows -silent
// (ACTION and the -ide, -packages and -log switches). Nothing here checks that the IDE or the
// packages named exist; the mode does that once it has detected the IDEs.
//
// Error policy: a usage error is returned as its text; nothing throws.

#include <optional>
#include <string>
#include <vector>

struct TUnattendedOptions {
  std::wstring Action;
  std::optional<std::wstring> Ide;
  // The names of -packages, split at commas, blanks taken off, empty names left out.
  std::optional<std::vector<std::wstring>> Packages;
  std::optional<std::wstring> LogFile;
};

// The actions the mode knows.
inline constexpr const wchar_t* kUnattendedActions[] = {L"install", L"uninstall", L"check", L"verify"};

// Reads `arguments` into `options`; none when they are a valid command, else the usage error's
// text. What was read before the error stays in `options` (the action tells a mistyped switch
// from a missing action).
std::optional<std::wstring> ParseUnattendedOptions(const std::vector<std::wstring>& arguments,
                                                   TUnattendedOptions& options);
