// Version resource scripts and their compiling with the (simulated) resource compiler.

#include "CommandRunner.h"
#include "TestSupport.h"
#include "VersionResources.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

class VersionResources : public testing::Test {
protected:
  VersionResources() {
    folder = scratch.Make(L"Lib\\Packages\\D7");
    build.LibraryDir = scratch.Path() + L"Lib\\";
    build.Compiler.Version = 70;
    build.Compiler.RootDir = scratch.Path() + L"IDE";
    build.Tags = *IdeTagsForVersion(70);
    build.Packages = {L"KorCore", L"KorButtons"};
  }

  // Puts the simulated resource compiler where the IDE keeps it.
  void InstallResourceCompiler() const {
    const std::wstring bin = scratch.Make(L"IDE\\Bin");
    ASSERT_TRUE(::CopyFileW((test::BinFolder() + L"brcc32.exe").c_str(), (bin + L"brcc32.exe").c_str(), FALSE));
  }

  test::TTempFolder scratch;
  std::wstring folder;
  TPackageBuild build;
};

TEST_F(VersionResources, ScriptsOfEachProjectInOrder) {
  test::WriteBytes(folder + L"KorButtonsD7Dsgn.dpk", "{$DESCRIPTION 'KVCL Boutons \xE0 bascule'}\r\n");
  const std::vector<std::wstring> written = WriteVersionResources(build);
  EXPECT_EQ(written, (std::vector<std::wstring>{folder + L"KorCoreD7R.RC", folder + L"KorButtonsD7R.RC",
                                                 folder + L"KorButtonsD7Dsgn.RC"}));
  EXPECT_EQ(written, VersionResourcePaths(build));
  EXPECT_FALSE(vcl::FileExists(folder + L"KorCoreD7Dsgn.RC"));

  EXPECT_EQ(test::ReadBytes(folder + L"KorButtonsD7Dsgn.RC"),
            test::Golden("version.RC", {{"NAME", "KorButtonsD7Dsgn"}, {"DESCRIPTION", "KVCL Boutons \xE0 bascule"}}));
  EXPECT_EQ(test::ReadBytes(folder + L"KorButtonsD7R.RC"),
            test::Golden("version.RC",
                         {{"NAME", "KorButtonsD7R"}, {"DESCRIPTION", "KVCL xxxx Components Runtime Package"}}));

  // Package names compare exactly: only "KorCore" itself goes without a design project.
  build.Packages = {L"korcore"};
  EXPECT_EQ(VersionResourcePaths(build),
            (std::vector<std::wstring>{folder + L"korcoreD7R.RC", folder + L"korcoreD7Dsgn.RC"}));
}

TEST_F(VersionResources, EachScriptIsCompiledThenLoggedThenCounted) {
  InstallResourceCompiler();
  const std::wstring commands = scratch.Path() + L"commands.txt";
  const test::TScopedEnvironment recording(L"KVCL_SIM_BRCC32", L"record " + commands);
  WriteVersionResources(build);
  test::TRecordingHost host;
  CompileVersionResources(build, host);

  const std::string compiler = test::Ansi(L"\"" + build.Compiler.RootDir + L"\\Bin\\brcc32.exe\" -r ");
  EXPECT_EQ(test::ReadBytes(commands), compiler + "KorCoreD7R.RC\r\n" + compiler + "KorButtonsD7R.RC\r\n" +
                                           compiler + "KorButtonsD7Dsgn.RC\r\n");

  EXPECT_EQ(host.Log, (std::vector<std::wstring>{L"BRCC32> Compiling KorCoreD7R.RC...",
                                                  L"BRCC32> Compiling KorButtonsD7R.RC...",
                                                  L"BRCC32> Compiling KorButtonsD7Dsgn.RC..."}));
  EXPECT_EQ(host.ProgressSteps, 3);
  EXPECT_TRUE(host.ErrorBoxes.empty());
  // The compiler ran in the scripts' folder on each script.
  for (const wchar_t* name : {L"KorCoreD7R.RES", L"KorButtonsD7R.RES", L"KorButtonsD7Dsgn.RES"})
    EXPECT_TRUE(vcl::FileExists(folder + name)) << test::Ansi(name);
}

TEST_F(VersionResources, MissingResourceCompilerComplainsOncePerScriptAndGoesOn) {
  WriteVersionResources(build);
  test::TRecordingHost host;
  CompileVersionResources(build, host);
  // Each run, here its error box and the runner's one pump, comes before the script's log line,
  // the pump and the progress step.
  std::vector<std::wstring> expected;
  for (const std::wstring name : {L"KorCoreD7R.RC", L"KorButtonsD7R.RC", L"KorButtonsD7Dsgn.RC"})
    expected.insert(expected.end(), {L"box: " + std::wstring(kCannotExecuteMessage), L"pump",
                                     L"log: BRCC32> Compiling " + name + L"...", L"pump", L"step"});
  EXPECT_EQ(host.Events, expected);
}

TEST_F(VersionResources, RejectedScriptGoesUnnoticed) {
  InstallResourceCompiler();
  const test::TScopedEnvironment failing(L"KVCL_SIM_BRCC32", L"line Error KorCoreD7R.RC 2: syntax error\nexit 1");
  WriteVersionResources(build);
  test::TRecordingHost host;
  CompileVersionResources(build, host);
  EXPECT_TRUE(host.ErrorBoxes.empty());
  EXPECT_EQ(host.Log.size(), 3u);
  EXPECT_EQ(host.ProgressSteps, 3);
}

}  // namespace
