// Following packages down their imports: a breadth-first walk per package, each file read once and
// each missing name reported once.

#include "PackageDependencies.h"

#include "ModuleImports.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cwctype>
#include <deque>
#include <set>

namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

}  // namespace

TPackageLoadReport CheckPackagesLoad(const std::vector<std::wstring>& packages, const TModuleSearch& search) {
  TPackageLoadReport report;
  // Files already looked at, and names already found missing, lower-cased: a module is read once
  // however many packages need it, and a missing one is reported once.
  std::set<std::wstring> seen;
  std::set<std::wstring> missingNames;
  std::deque<std::wstring> pending;
  const auto visit = [&](const std::wstring& file) {
    if (seen.insert(Lower(file)).second) pending.push_back(file);
  };

  for (const std::wstring& package : packages) {
    const std::wstring file = search.Store().Locate(package);
    if (file.empty()) {
      if (missingNames.insert(Lower(package)).second) report.Missing.push_back({vcl::ExtractFileName(package), L""});
      continue;
    }
    visit(file);
    // Depth comes second to order: each registered package's chain is read before the next one.
    while (!pending.empty()) {
      const std::wstring current = pending.front();
      pending.pop_front();
      const TModuleImports imports = ReadModuleImportsFromFile(current);
      if (!imports.Ok) {
        report.Unreadable.push_back({current, imports.Error});
        continue;
      }
      for (const std::wstring& name : imports.WideNames()) {
        if (IsSystemModule(name)) continue;
        const std::wstring found = search.Find(name);
        if (!found.empty()) {
          visit(found);
        } else if (missingNames.insert(Lower(name)).second) {
          report.Missing.push_back({name, vcl::ExtractFileName(current)});
        }
      }
    }
  }
  return report;
}
