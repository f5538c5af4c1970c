// Reading the command line of the mode without a window: switches with their values, one action,
// and the usage errors as text.

#include "UnattendedOptions.h"

#include "vcl/SysUtils.h"

namespace {

std::vector<std::wstring> SplitList(const std::wstring& text) {
  std::vector<std::wstring> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(L',', start);
    const std::wstring item = vcl::Trim(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (!item.empty()) items.push_back(item);
    if (comma == std::wstring::npos) return items;
    start = comma + 1;
  }
}

}  // namespace

std::optional<std::wstring> ParseUnattendedOptions(const std::vector<std::wstring>& arguments,
                                                   TUnattendedOptions& options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == L"-ide" || argument == L"-packages" || argument == L"-log") {
      if (!hasValue) return L"The switch " + argument + L" needs a value.";
      const std::wstring& value = arguments[++i];
      if (argument == L"-ide") options.Ide = value;
      else if (argument == L"-packages") options.Packages = SplitList(value);
      else options.LogFile = value;
    } else if (!argument.empty() && argument[0] == L'-') {
      return L"Unknown switch: " + argument + L".";
    } else if (options.Action.empty()) {
      options.Action = argument;
    } else {
      return L"Unexpected argument: " + argument + L".";
    }
  }
  if (options.Action.empty()) return L"No action given.";
  for (const wchar_t* action : kUnattendedActions)
    if (options.Action == action) return std::nullopt;
  return L"Unknown action: " + options.Action + L".";
}
