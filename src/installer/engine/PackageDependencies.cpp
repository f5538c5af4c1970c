// Following packages down their imports: a breadth-first walk per package, each file read once and
// judged as a 32-bit process's loader judges it, each missing name reported once.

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

// A file to read, and what made the loader take it.
struct TPendingModule {
  std::wstring File;
  std::wstring Module;
  std::wstring NeededBy;
};

}  // namespace

std::wstring RefusalOf(const TModuleImports& imports) {
  if (!imports.Ok)
    return imports.Error == L"not a module" ? imports.Error : L"a damaged module (" + imports.Error + L")";
  if (imports.Is64Bit) return L"a 64-bit module";
  if (imports.Machine != IMAGE_FILE_MACHINE_I386) return L"a module for another processor";
  return {};
}

TPackageLoadReport CheckPackagesLoad(const std::vector<std::wstring>& packages, const TModuleSearch& search,
                                     const TLibraryFiles& library) {
  TPackageLoadReport report;
  // Files already looked at, and names already found missing, lower-cased: a module is read once
  // however many packages need it, and a missing one is reported once.
  std::set<std::wstring> seen;
  std::set<std::wstring> missingNames;
  std::deque<TPendingModule> pending;
  const auto visit = [&](TPendingModule module) {
    if (seen.insert(Lower(module.File)).second) pending.push_back(std::move(module));
  };

  for (const std::wstring& package : packages) {
    const std::wstring file = search.Store().Locate(package);
    if (file.empty()) {
      if (missingNames.insert(Lower(package)).second) report.Missing.push_back({vcl::ExtractFileName(package), L""});
      continue;
    }
    visit({file, vcl::ExtractFileName(package), L""});
    // Depth comes second to order: each registered package's chain is read before the next one.
    while (!pending.empty()) {
      const TPendingModule current = pending.front();
      pending.pop_front();
      const TModuleImports imports = ReadModuleImportsFromFile(current.File);
      if (imports.FileUnread) {
        report.Unreadable.push_back({current.File, imports.Error});
        continue;
      }
      // Each file is read once, so it is refused once too, for the first module that needs it.
      if (const std::wstring refusal = RefusalOf(imports); !refusal.empty()) {
        report.Refused.push_back({current.Module, current.NeededBy, current.File, refusal});
        continue;
      }
      const std::wstring needer = vcl::ExtractFileName(current.File);
      for (const std::wstring& name : imports.WideNames()) {
        if (search.IsSystemModule(name)) continue;
        // The first file of the name is the one the loader takes, whatever it holds.
        const std::wstring found = search.Find(name);
        if (!found.empty()) {
          if (library.Holds(name) && !library.IsOwn(found, name, search) && seen.count(Lower(found)) == 0)
            report.OlderCopies.push_back(OlderCopyAt(name, needer, found, library.OwnFile(name, search)));
          visit({found, name, needer});
        } else if (missingNames.insert(Lower(name)).second) {
          report.Missing.push_back({name, needer});
        }
      }
    }
  }
  return report;
}

std::wstring RefusalText(const TRefusedModule& refused) {
  if (refused.NeededBy.empty())
    return L"Delphi cannot load " + refused.File + L", which is " + refused.Reason;
  return refused.NeededBy + L" needs " + refused.Module + L", but the " + refused.Module + L" Delphi finds first, " +
         refused.File + L", is " + refused.Reason + L", which Delphi cannot load";
}
