// The IDEs installed for the machine that this user never started: found beside the user's own,
// from a scratch stand-in for each tree.

#include "DelphiCompilersUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kD7[] = L"SOFTWARE\\Borland\\Delphi\\7.0";
constexpr wchar_t kD2005[] = L"SOFTWARE\\Borland\\BDS\\3.0";
constexpr wchar_t kD2006[] = L"SOFTWARE\\Borland\\BDS\\4.0";

std::vector<std::wstring> Names(const TDelphiCompilers& compilers) {
  std::vector<std::wstring> names;
  for (int i = 0; i < compilers.Count(); ++i) names.push_back(compilers.Items(i).Name);
  return names;
}

TEST(NeverStartedIdes, TheMachinesIdesWithoutTheUsersSettingsAreNamedInDetectionOrder) {
  struct TCase {
    const char* Name;
    std::vector<const wchar_t*> UserRootDirs;     // IDE keys of the user's with a "RootDir"
    std::vector<const wchar_t*> MachineRootDirs;  // IDE keys of the machine's with a "RootDir"
    std::vector<std::wstring> Detected;
    std::vector<std::wstring> NeverStarted;
  };
  const TCase cases[] = {
      {"none started", {}, {kD7, kD2006}, {}, {L"Delphi 2006", L"Delphi 7"}},
      {"started", {kD7}, {kD7}, {L"Delphi 7"}, {}},
      {"one started, one not", {kD7}, {kD7, kD2006}, {L"Delphi 7"}, {L"Delphi 2006"}},
      {"the user's own only", {kD2005}, {}, {L"Delphi 2005"}, {}},
  };
  for (const TCase& c : cases) {
    const test::TScratchRegistryKey user, machine;
    for (const wchar_t* key : c.UserRootDirs) user.SetString(key, L"RootDir", L"C:\\Borland\\IDE\\");
    for (const wchar_t* key : c.MachineRootDirs) machine.SetString(key, L"RootDir", L"C:\\Borland\\IDE\\");
    TDetectionSources sources;
    sources.Root = user.Root();
    sources.MachineRoot = machine.Root();
    const TDelphiCompilers compilers(sources);
    EXPECT_EQ(Names(compilers), c.Detected) << c.Name;
    EXPECT_EQ(compilers.NeverStarted(), c.NeverStarted) << c.Name;
  }
}

// A machine's key is an installed IDE only with a "RootDir" string, as the user's is; the user's
// key without one is no setting of the IDE's either.
TEST(NeverStartedIdes, OnlyAMachinesRootDirStringCounts) {
  const test::TScratchRegistryKey user, machine;
  machine.SetString(kD7, L"ProductVersion", L"7.0");
  machine.SetDword(kD2005, L"RootDir", 1);
  machine.SetString(kD2006, L"RootDir", L"C:\\BDS\\4.0\\");
  user.SetString(std::wstring(kD2006) + L"\\Globals", L"DefaultProjectsDirectory", L"C:\\Projets");
  TDetectionSources sources;
  sources.Root = user.Root();
  sources.MachineRoot = machine.Root();
  const TDelphiCompilers compilers(sources);
  EXPECT_EQ(compilers.Count(), 0);
  EXPECT_EQ(compilers.NeverStarted(), std::vector<std::wstring>{L"Delphi 2006"});
}

// The simulated set-up writes the machine's key where the simulated machine's detection reads it.
TEST(NeverStartedIdes, TheSimulatedSetUpWritesTheMachinesKey) {
  const test::TSimulatedMachine neverStarted({L"2006"}, L"--never-started");
  EXPECT_EQ(neverStarted.Detect()->Count(), 0);
  EXPECT_EQ(neverStarted.Detect()->NeverStarted(), std::vector<std::wstring>{L"Delphi 2006"});
  const test::TSimulatedMachine started({L"2006"}, L"--machine-key");
  EXPECT_EQ(Names(*started.Detect()), std::vector<std::wstring>{L"Delphi 2006"});
  EXPECT_TRUE(started.Detect()->NeverStarted().empty());
}

}  // namespace
