// Whether the IDE can load packages: each package followed down its imports through the folders
// the IDE's loader searches, on small modules of the simulated IDE's kind, sound and broken.

#include "PackageDependencies.h"
#include "PackageModule.h"
#include "TestSupport.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>

namespace {

class PackageDependencies : public testing::Test {
protected:
  // A module in `folder` importing `modules`, in order.
  std::wstring Module(const std::wstring& folder, const std::wstring& name, const std::vector<std::string>& modules) {
    test::WriteBytes(folder + name, sim::PackageModuleImage(modules));
    return folder + name;
  }
  static std::wstring Folder(const std::wstring& withBackslash) { return withBackslash.substr(0, withBackslash.size() - 1); }
  // The findings as "MODULE<NEEDER", "refused MODULE<NEEDER at FILE: REASON" and "unreadable NAME: REASON".
  static std::vector<std::string> Findings(const TPackageLoadReport& report) {
    std::vector<std::string> findings;
    for (const TMissingModule& missing : report.Missing) findings.push_back(test::Ansi(missing.Module + L"<" + missing.NeededBy));
    for (const TRefusedModule& refused : report.Refused)
      findings.push_back(test::Ansi(L"refused " + refused.Module + L"<" + refused.NeededBy + L" at " + refused.File + L": " +
                                    refused.Reason));
    for (const TUnreadableModule& unreadable : report.Unreadable)
      findings.push_back("unreadable " + test::Ansi(vcl::ExtractFileName(unreadable.Path) + L": " + unreadable.Reason));
    return findings;
  }

  test::TTempFolder scratch;
  const std::wstring bin = scratch.Make(L"Delphi7\\Bin");
  const std::wstring system = scratch.Make(L"SysWOW64");
  const std::wstring bpl = scratch.Make(L"Projects\\Bpl");
};

TEST_F(PackageDependencies, EachPackageIsFollowedDownItsChainInTheLoadersFolders) {
  const std::wstring design = Module(bpl, L"KorButtonsD7Dsgn.bpl", {"KorButtonsD7R.bpl", "designide70.bpl", "kernel32.dll"});
  Module(bpl, L"KorButtonsD7R.bpl", {"KorCoreD7R.bpl", "rtl70.bpl", "user32.dll"});
  Module(bpl, L"KorCoreD7R.bpl", {"rtl70.bpl", "vcl70.bpl"});
  Module(system, L"rtl70.bpl", {"kernel32.dll", "user32.dll"});
  Module(system, L"vcl70.bpl", {"rtl70.bpl"});
  Module(bin, L"designide70.bpl", {"rtl70.bpl", "vcl70.bpl", "Missing70.bpl"});

  // The package folder off the search: the runtime package the design package needs is not found
  // (and is not followed), although it lies beside the design package.
  TModuleSearch off({Folder(bin), Folder(system)}, {});
  EXPECT_EQ(Findings(CheckPackagesLoad({design}, off)),
            (std::vector<std::string>{"KorButtonsD7R.bpl<KorButtonsD7Dsgn.bpl", "Missing70.bpl<designide70.bpl"}));

  TModuleSearch on({Folder(bin), Folder(system), Folder(bpl)}, {});
  EXPECT_EQ(Findings(CheckPackagesLoad({design}, on)), (std::vector<std::string>{"Missing70.bpl<designide70.bpl"}));
  Module(bin, L"designide70.bpl", {"rtl70.bpl", "vcl70.bpl"});
  EXPECT_TRUE(CheckPackagesLoad({design}, on).Loads());

  // A registered package that is not there at all.
  EXPECT_EQ(Findings(CheckPackagesLoad({bpl + L"Gone.bpl"}, on)), (std::vector<std::string>{"Gone.bpl<"}));
}

TEST_F(PackageDependencies, LoopsAndSharedModulesAreLookedAtOnce) {
  const std::wstring first = Module(bpl, L"ADsgn.bpl", {"AR.bpl", "Shared.bpl"});
  Module(bpl, L"AR.bpl", {"ADsgn.bpl", "BR.bpl"});
  Module(bpl, L"BR.bpl", {"AR.bpl", "Missing.bpl"});
  const std::wstring second = Module(bpl, L"BDsgn.bpl", {"BR.bpl", "Shared.bpl", "Missing.bpl"});
  TModuleSearch search({Folder(bpl)}, {});
  // One finding for the module both need, where it was met first.
  EXPECT_EQ(Findings(CheckPackagesLoad({first, second}, search)),
            (std::vector<std::string>{"Shared.bpl<ADsgn.bpl", "Missing.bpl<BR.bpl"}));
}

// A file of the name that is no 32-bit module is the one the loader takes, and refuses: the search
// stops there, although a good module of the name lies in a later folder. The registered package
// itself may be such a file too.
TEST_F(PackageDependencies, AFileTheLoaderRefusesIsReportedAndEndsTheSearch) {
  const std::string sound = sim::PackageModuleImage({"rtl70.bpl"});
  std::string otherProcessor = sound;
  otherProcessor[0x84] = static_cast<char>(IMAGE_FILE_MACHINE_ARMNT & 0xFF);  // the machine field
  otherProcessor[0x85] = static_cast<char>(IMAGE_FILE_MACHINE_ARMNT >> 8);
  ASSERT_EQ(sim::PackageModuleImage({"rtl70.bpl"}).substr(0x84, 2), std::string("\x4C\x01", 2)) << "i386 there";
  const std::string wide = sim::PackageModuleImage({"rtl70.bpl"}, sim::TModuleBitness::Bits64);
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Reason;
  };
  const TCase cases[] = {
      {"a 64-bit module", wide, "a 64-bit module"},
      {"a 32-bit module for another processor", otherProcessor, "a module for another processor"},
      {"text", "This is no module at all, only text that someone named .bpl", "not a module"},
      {"an empty file", "", "not a module"},
      {"a truncated module", sound.substr(0, 300), "a damaged module (truncated)"},
  };
  const std::wstring later = scratch.Make(L"Later");
  // The good one would lead on to a module that is nowhere.
  Module(later, L"KorCoreD7R.bpl", {"Nowhere.bpl"});
  Module(system, L"rtl70.bpl", {"kernel32.dll"});
  const std::wstring design = Module(bpl, L"KorCoreD7Dsgn.bpl", {"KorCoreD7R.bpl", "rtl70.bpl"});
  const TModuleSearch search({Folder(system), Folder(bpl), Folder(later)}, {});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    test::WriteBytes(bpl + L"KorCoreD7R.bpl", c.Bytes);
    EXPECT_EQ(Findings(CheckPackagesLoad({design}, search)),
              std::vector<std::string>{"refused KorCoreD7R.bpl<KorCoreD7Dsgn.bpl at " + test::Ansi(bpl) +
                                       "KorCoreD7R.bpl: " + c.Reason});
    EXPECT_FALSE(CheckPackagesLoad({design}, search).Loads());
  }
  test::WriteBytes(bpl + L"Other64Dsgn.bpl", wide);
  EXPECT_EQ(Findings(CheckPackagesLoad({bpl + L"Other64Dsgn.bpl"}, search)),
            std::vector<std::string>{"refused Other64Dsgn.bpl< at " + test::Ansi(bpl) + "Other64Dsgn.bpl: a 64-bit module"});
}

// What is not a sound module stops nothing else, nor does a file that cannot be read; nothing
// crashes, hangs or reads outside a file.
TEST_F(PackageDependencies, BrokenModulesAreReportedAndTheRestGoesOn) {
  const std::string sound = sim::PackageModuleImage({"Truncated.bpl", "NotAModule.bpl", "Held.bpl", "rtl70.bpl"});
  test::WriteBytes(bpl + L"ADsgn.bpl", sound);
  test::WriteBytes(bpl + L"Truncated.bpl", sound.substr(0, 300));
  test::WriteBytes(bpl + L"NotAModule.bpl", "This is no module at all, only text that someone named .bpl");
  test::WriteBytes(bpl + L"Held.bpl", sound);
  Module(system, L"rtl70.bpl", {"kernel32.dll"});
  // Held open by another without sharing: it cannot even be opened.
  const HANDLE held = ::CreateFileW((bpl + L"Held.bpl").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Thousands of imports, every one missing.
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back("Many" + std::to_string(i) + ".bpl");
  const std::wstring crowded = Module(bpl, L"CrowdedDsgn.bpl", many);

  TModuleSearch search({Folder(bpl), Folder(system)}, {});
  const auto start = std::chrono::steady_clock::now();
  const TPackageLoadReport report = CheckPackagesLoad({bpl + L"ADsgn.bpl", crowded}, search);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ::CloseHandle(held);
  ASSERT_EQ(report.Refused.size(), 2u);
  EXPECT_EQ(test::Ansi(report.Refused[0].Module), "Truncated.bpl");
  EXPECT_EQ(test::Ansi(report.Refused[1].Reason), "not a module");
  ASSERT_EQ(report.Unreadable.size(), 1u);
  EXPECT_EQ(report.Unreadable[0].Path, bpl + L"Held.bpl");
  EXPECT_EQ(report.Unreadable[0].Reason.rfind(L"file cannot be opened: ", 0), 0u) << test::Ansi(report.Unreadable[0].Reason);
  ASSERT_EQ(report.Missing.size(), 3000u);
  EXPECT_EQ(test::Ansi(report.Missing.back().Module), "Many2999.bpl");
}

// A package the compiler wrote to the VirtualStore is found there, as the IDE finds it.
TEST_F(PackageDependencies, AModuleInTheVirtualStoreCopyOfASearchedFolderIsFound) {
  const std::wstring store = scratch.Make(L"VirtualStore");
  const TVirtualStore virtualStore(store, {scratch.Path() + L"Projects"});
  const std::wstring copy = virtualStore.CopyOf(bpl + L"KorCoreD7R.bpl");
  ASSERT_FALSE(copy.empty());
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, Folder(vcl::ExtractFilePath(copy)).c_str(), nullptr), ERROR_SUCCESS);
  test::WriteBytes(copy, sim::PackageModuleImage({"kernel32.dll"}));
  const std::wstring design = Module(bpl, L"KorCoreD7Dsgn.bpl", {"KorCoreD7R.bpl"});
  EXPECT_TRUE(CheckPackagesLoad({design}, TModuleSearch({Folder(bpl)}, virtualStore)).Loads());
  EXPECT_FALSE(CheckPackagesLoad({design}, TModuleSearch({Folder(bpl)}, {})).Loads());
}

}  // namespace
