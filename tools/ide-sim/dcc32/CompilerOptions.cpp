// The simulated compiler's switches: -LE, -LN, -N, -U, -I and -B taken, the rest left alone; and
// the first folder that holds a file.

#include "CompilerOptions.h"

#include "../common/SimCommon.h"

#include <algorithm>

namespace sim {

namespace {

// Turns switch texts into TCompilerOptions and looks names up in the folder lists they build.
// ApplySwitch picks the field by the switch's prefix, then replaces an output folder or, through
// AddFolders, extends a search list. The order of calls therefore counts: a later -N, -LE or -LN
// wins, while folders named earlier are searched first. FindInFolders joins each folder with the
// name through InFolder and asks the virtual store whether that file exists.
std::wstring Trimmed(const std::wstring& text) {
  const size_t start = text.find_first_not_of(L" \t");
  if (start == std::wstring::npos) return {};
  return text.substr(start, text.find_last_not_of(L" \t") - start + 1);
}

std::wstring StripQuotes(std::wstring value) {
  value = Trimmed(value);
  if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
  return value;
}

void AddFolders(const std::wstring& list, std::vector<std::wstring>& folders) {
  size_t start = 0;
  while (start <= list.size()) {
    // With no further ";" the end becomes the list's size, so start then passes it and the loop
    // stops.
    const size_t end = std::min(list.find(L';', start), list.size());
    std::wstring folder = list.substr(start, end - start);
    // Quotes are removed wherever they stand, because one pair may enclose a whole list and
    // splitting leaves its halves on different folders.
    folder.erase(std::remove(folder.begin(), folder.end(), L'"'), folder.end());
    folder = Trimmed(folder);
    if (!folder.empty()) folders.push_back(folder);
    start = end + 1;
  }
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void ApplySwitch(const std::wstring& option, TCompilerOptions& options) {
  const std::wstring trimmed = Trimmed(option);
  if (trimmed.size() < 2 || (trimmed[0] != L'-' && trimmed[0] != L'/')) return;
  const std::wstring body = trimmed.substr(1);
  // The order of tests matters: -NS must be caught before -N, or its text would become the unit
  // folder. Letters match in upper case only.
  if (StartsWith(body, L"LE")) options.PackageOutputDir = StripQuotes(body.substr(2));
  else if (StartsWith(body, L"LN")) options.DcpOutputDir = StripQuotes(body.substr(2));
  else if (StartsWith(body, L"NS")) return;  // namespace prefixes of the later compilers
  else if (StartsWith(body, L"N")) options.UnitOutputDir = StripQuotes(body.substr(1));
  else if (StartsWith(body, L"U")) AddFolders(body.substr(1), options.UnitFolders);
  else if (StartsWith(body, L"I")) AddFolders(body.substr(1), options.IncludeFolders);
  else if (body == L"B") options.BuildAll = true;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  const bool fullPath = (name.size() > 1 && name[1] == L':') || StartsWith(name, L"\\");
  if (folder.empty() || fullPath) return name;
  return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

std::optional<std::wstring> FindInFolders(const std::wstring& name, const std::vector<std::wstring>& folders,
                                          const TVirtualStore& store) {
  for (const std::wstring& folder : folders)
    if (store.FileExists(InFolder(folder, name))) return InFolder(folder, name);
  return std::nullopt;
}

}  // namespace sim
