// Older copies of the library's packages that Delphi's loader finds before the library's own: after
// the build, down the chains of the registered design packages; before it, for the runtime
// packages' names; and how a copy is described. Small modules of the simulated IDE's kind in the
// loader's folders.

#include "OlderCopies.h"
#include "PackageDependencies.h"
#include "PackageModule.h"
#include "TestSupport.h"
#include "VersionFixture.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <functional>
#include <map>

namespace {

// The loader's folders of one case: the IDE's Bin, the 32-bit system folder, a PATH folder before
// the package folder, the package folder, a PATH folder after it.
struct TFolders {
  test::TTempFolder Scratch;
  std::map<std::string, std::wstring> Named = {
      {"bin", Scratch.Make(L"Delphi7\\Bin")},       {"system", Scratch.Make(L"SysWOW64")},
      {"earlier", Scratch.Make(L"Old Tools\\Bpl")}, {"bpl", Scratch.Make(L"Delphi7\\Projects\\Bpl")},
      {"later", Scratch.Make(L"Later")},
  };
  std::wstring operator[](const char* name) const { return Named.at(name); }

  // A module in the folder importing `modules`, in order; its path.
  std::wstring Module(const char* folder, const std::wstring& name, const std::vector<std::string>& modules) const {
    test::WriteBytes(Named.at(folder) + name, sim::PackageModuleImage(modules));
    return Named.at(folder) + name;
  }
  // The folders in the loader's order, as a PATH names them, the package folder as given.
  std::vector<std::wstring> Search(const std::wstring& packageFolder) const {
    std::vector<std::wstring> folders;
    for (const std::wstring& folder : {Named.at("bin"), Named.at("system"), Named.at("earlier"), packageFolder, Named.at("later")})
      if (!folder.empty()) folders.push_back(PathEntryOf(folder));
    return folders;
  }
  std::vector<std::wstring> Search() const { return Search(Named.at("bpl")); }
  // The copies as "MODULE<NEEDER in FOLDER", FOLDER the name of the folder holding the copy.
  std::vector<std::string> Described(const std::vector<TOlderCopy>& copies) const {
    std::vector<std::string> described;
    for (const TOlderCopy& copy : copies) {
      std::string folder = test::Ansi(vcl::ExtractFilePath(copy.File));
      for (const auto& [name, path] : Named)
        if (vcl::ExtractFilePath(copy.File) == path) folder = name;
      described.push_back(test::Ansi(copy.Module + L"<" + copy.NeededBy) + " in " + folder);
      EXPECT_EQ(copy.Own, Named.at("bpl") + copy.Module) << "the library's own of " << test::Ansi(copy.Module);
    }
    return described;
  }
};

// The library's design package, its runtime package and the core's, built into the package folder;
// the IDE's rtl70.bpl in the system folder, where it is no copy of anything of the library's.
std::wstring BuildTheLibrary(const TFolders& folders) {
  folders.Module("system", L"rtl70.bpl", {"kernel32.dll"});
  folders.Module("bpl", L"KorCoreD7R.bpl", {"rtl70.bpl"});
  folders.Module("bpl", L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl", "rtl70.bpl"});
  return folders.Module("bpl", L"KorButtonsD7Dsgn.bpl", {"KorButtonsD7R.bpl", "rtl70.bpl"});
}

TLibraryFiles Library(const TFolders& folders, bool design) {
  TLibraryFiles library{folders["bpl"], {L"KorCoreD7R.bpl", L"KorButtonsD7R.bpl"}};
  if (design) library.FileNames.push_back(L"KorButtonsD7Dsgn.bpl");
  return library;
}

// After the build: a library package found first anywhere but in the package folder (or its
// VirtualStore copy) is a copy Delphi loads, and what that copy needs is followed.
TEST(OlderCopies, AfterTheBuildTheChainsFindTheCopiesDelphiLoads) {
  struct TCase {
    const char* Name;
    std::function<void(const TFolders&)> Place;
    std::vector<std::string> Expected;
    // The package folder as the PATH names it; empty: as it is.
    std::function<std::wstring(const TFolders&)> PackageFolderOnThePath = nullptr;
    bool InVirtualStore = false;
  };
  const TCase cases[] = {
      {"in the 32-bit system folder", [](const TFolders& f) { f.Module("system", L"KorCoreD7R.bpl", {"rtl70.bpl"}); },
       {"KorCoreD7R.bpl<KorButtonsD7R.bpl in system"}},
      {"in a PATH folder before the package folder",
       [](const TFolders& f) { f.Module("earlier", L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl"}); },
       {"KorButtonsD7R.bpl<KorButtonsD7Dsgn.bpl in earlier"}},
      {"both, the one's chain leading to the other",
       [](const TFolders& f) {
         f.Module("earlier", L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl"});
         f.Module("system", L"KorCoreD7R.bpl", {"rtl70.bpl"});
       },
       {"KorButtonsD7R.bpl<KorButtonsD7Dsgn.bpl in earlier", "KorCoreD7R.bpl<KorButtonsD7R.bpl in system"}},
      {"the name in other letters' case", [](const TFolders& f) { f.Module("system", L"korcored7r.BPL", {}); },
       {"KorCoreD7R.bpl<KorButtonsD7R.bpl in system"}},
      {"in a PATH folder after the package folder", [](const TFolders& f) { f.Module("later", L"KorCoreD7R.bpl", {}); }, {}},
      {"the library's own gone, a copy after the package folder",
       [](const TFolders& f) {
         ::DeleteFileW((f["bpl"] + L"KorCoreD7R.bpl").c_str());
         f.Module("later", L"KorCoreD7R.bpl", {});
       },
       {"KorCoreD7R.bpl<KorButtonsD7R.bpl in later"}},
      {"the package folder named through \"..\" on the PATH", [](const TFolders&) {}, {},
       [](const TFolders& f) { return f["bpl"] + L"..\\Bpl"; }},
      {"the package folder written in other letters' case on the PATH", [](const TFolders&) {}, {},
       [](const TFolders& f) {
         std::wstring upper = f["bpl"];
         ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
         return upper;
       }},
      {"the runtime packages built into the package folder's VirtualStore copy", [](const TFolders&) {}, {}, nullptr, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFolders folders;
    const std::wstring design = BuildTheLibrary(folders);
    TVirtualStore store;
    if (c.InVirtualStore) {
      store = TVirtualStore(folders.Scratch.Make(L"VirtualStore"), {folders.Scratch.Path() + L"Delphi7"});
      for (const wchar_t* name : {L"KorCoreD7R.bpl", L"KorButtonsD7R.bpl"}) {
        const std::wstring copy = store.CopyOf(folders["bpl"] + name);
        const int made = ::SHCreateDirectoryExW(nullptr, PathEntryOf(vcl::ExtractFilePath(copy)).c_str(), nullptr);
        ASSERT_TRUE(made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS) << made;
        ASSERT_TRUE(::MoveFileW((folders["bpl"] + name).c_str(), copy.c_str()));
      }
    }
    c.Place(folders);
    const TModuleSearch search(folders.Search(c.PackageFolderOnThePath ? c.PackageFolderOnThePath(folders) : folders["bpl"]),
                               store);
    const TPackageLoadReport report = CheckPackagesLoad({design}, search, Library(folders, true));
    EXPECT_EQ(folders.Described(report.OlderCopies), c.Expected);
    EXPECT_EQ(report.Loads(), c.Expected.empty());
    EXPECT_TRUE(report.Missing.empty() && report.Refused.empty() && report.Unreadable.empty());
  }
}

// Before the build: a file of a runtime package's name that the loader finds before the package
// folder, or anywhere when it never looks there.
TEST(OlderCopies, BeforeTheBuildWhatTheLoaderFindsBeforeThePackageFolderIsACopy) {
  struct TCase {
    const char* Name;
    const char* Folder;  // where the copy of KorCoreD7R.bpl lies
    std::vector<std::string> Expected;
    std::function<std::wstring(const TFolders&)> PackageFolderOnThePath = nullptr;
  };
  const TCase cases[] = {
      {"in the 32-bit system folder", "system", {"KorCoreD7R.bpl< in system"}},
      {"in the IDE's Bin", "bin", {"KorCoreD7R.bpl< in bin"}},
      {"in a PATH folder before the package folder", "earlier", {"KorCoreD7R.bpl< in earlier"}},
      {"in a PATH folder after the package folder", "later", {}},
      {"after it, with the package folder off the PATH", "later", {"KorCoreD7R.bpl< in later"},
       [](const TFolders&) { return std::wstring(); }},
      {"after it, with the package folder named through \"..\" on the PATH", "later", {},
       [](const TFolders& f) { return f["bpl"] + L"..\\Bpl"; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFolders folders;
    folders.Module(c.Folder, L"KorCoreD7R.bpl", {"rtl70.bpl"});
    // An earlier install's runtime package in the package folder is the library's own.
    folders.Module("bpl", L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl"});
    const TModuleSearch search(folders.Search(c.PackageFolderOnThePath ? c.PackageFolderOnThePath(folders) : folders["bpl"]), {});
    EXPECT_EQ(folders.Described(CopiesFoundBeforeThePackageFolder(Library(folders, false), search)), c.Expected);
  }
}

// Where a redirected folder's VirtualStore copy holds the file, the IDE takes that one: the copy
// found is named by its place in the store.
TEST(OlderCopies, ACopyInTheVirtualStoreOfAnEarlierFolderIsNamedThere) {
  const TFolders folders;
  const TVirtualStore store(folders.Scratch.Make(L"VirtualStore"), {folders["earlier"]});
  const std::wstring copy = store.CopyOf(folders["earlier"] + L"KorCoreD7R.bpl");
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, PathEntryOf(vcl::ExtractFilePath(copy)).c_str(), nullptr), ERROR_SUCCESS);
  test::WriteBytes(copy, sim::PackageModuleImage({}));
  const std::vector<TOlderCopy> copies =
      CopiesFoundBeforeThePackageFolder(Library(folders, false), TModuleSearch(folders.Search(), store));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].File, copy);
}

// The line names the module, the copy's folder with its version and date, and the library's own
// folder, and says what to do; a copy without a version resource says so.
TEST(OlderCopies, ACopyIsDescribedWithItsVersionAndDate) {
  const TFolders folders;
  const std::wstring versioned = folders.Module("system", L"KorCoreD7R.bpl", {"rtl70.bpl"});
  test::AddVersionResource(versioned, test::VersionInfoBlock(0x00010002, 0x00030004, L"1.2 (old)"));
  test::SetLastWrite(versioned, 2003, 5, 14, 10, 32);
  const std::wstring plain = folders.Module("earlier", L"KorButtonsD7R.bpl", {});
  test::SetLastWrite(plain, 2006, 11, 2, 8, 5);
  const std::wstring system = PathEntryOf(folders["system"]), earlier = PathEntryOf(folders["earlier"]),
                     bpl = PathEntryOf(folders["bpl"]);

  EXPECT_EQ(OlderCopyText(OlderCopyAt(L"KorCoreD7R.bpl", L"KorButtonsD7R.bpl", versioned, folders["bpl"] + L"KorCoreD7R.bpl"),
                          TCopyMoment::JustBuilt),
            L"KorButtonsD7R.bpl needs KorCoreD7R.bpl: Delphi will load KorCoreD7R.bpl from " + system +
                L" (version 1.2.3.4, written 2003-05-14 10:32) in place of the one just built in " + bpl +
                L": remove or rename the older copy");
  EXPECT_EQ(OlderCopyText(OlderCopyAt(L"KorButtonsD7R.bpl", L"", plain, folders["bpl"] + L"KorButtonsD7R.bpl"),
                          TCopyMoment::BeforeTheBuild),
            L"Delphi will load KorButtonsD7R.bpl from " + earlier +
                L" (no version, written 2006-11-02 08:05) in place of the one the install will build in " + bpl +
                L": remove or rename the older copy");
}

}  // namespace
