// The command runner on the simulated compiler: what is captured, in which order, and when the
// capture ends.

#include "CommandRunner.h"
#include "TestSupport.h"
#include "ToolConsole.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the simulated compiler on a project whose "//SIM:" lines script what it does. The
// project is silent (no banner, no progress) and ends before writing anything.
class CommandRunner : public testing::Test {
protected:
  std::string Run(const std::vector<std::string>& directives, const TPipeReadFunction& read = {}) {
    std::string project = "package Probe;\r\n//SIM: silent\r\n";
    for (const std::string& directive : directives) project += "//SIM: " + directive + "\r\n";
    project += "//SIM: exit 0\r\nend.\r\n";
    test::WriteBytes(folder.Path() + L"Probe.dpk", project);
    const std::wstring command = L"\"" + test::BinFolder() + L"DCC32.EXE\" Probe.dpk";
    const std::wstring workingFolder = folder.Path().substr(0, folder.Path().size() - 1);
    return RunAndCapture(command, workingFolder, host, read);
  }

  test::TTempFolder folder;
  test::TRecordingHost host;
};

TEST_F(CommandRunner, OutputAndErrorArriveInTheOrderWritten) {
  EXPECT_EQ(Run({"line out 1", "stderr err 1", "line out 2", "stderr err 2", "line out 3"}),
            "out 1\r\nerr 1\r\nout 2\r\nerr 2\r\nout 3\r\n");
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

TEST_F(CommandRunner, ReadsInChunksOfSixteenBytesAndPumpsAfterEach) {
  const std::string line(158, 'x');  // 160 bytes with its line break
  EXPECT_EQ(Run({"line " + line}), line + "\r\n");
  EXPECT_GE(host.Pumps, 1 + 160 / 16);
}

TEST_F(CommandRunner, ZeroByteCutsItsChunkOnly) {
  // The first chunk holds the zero; the second arrives later, on its own.
  EXPECT_EQ(Run({"raw abc\\0defghijklmno", "sleep 300", "raw pqrs"}), "abcpqrs");
}

TEST_F(CommandRunner, AnsiBytesArriveUntouched) {
  EXPECT_EQ(Run({"raw \\xE9t\\xE9\\r\\n\\x01bold"}), "\xE9t\xE9\r\n\x01" "bold");
}

TEST_F(CommandRunner, CommandWithoutOutputGivesEmptyText) {
  EXPECT_EQ(Run({}), "");
  EXPECT_TRUE(host.ErrorBoxes.empty());
}

TEST_F(CommandRunner, WaitsForAProcessThatKeepsTheOutputOpen) {
  const auto start = Clock::now();
  const std::string output = Run({"line compiler done", "grandchild 1500 late line"});
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(output, "compiler done\r\nlate line\r\n");
  EXPECT_GE(elapsed, std::chrono::milliseconds(1400));
}

TEST_F(CommandRunner, ReadErrorsThatPassShowOneBoxAndLoseNoOutput) {
  int reads = 0;
  const TPipeReadFunction realRead = PumpingPipeRead(host);
  const auto failSecondToFourthRead = [&](HANDLE pipe, char* buffer, DWORD size, DWORD& got) -> DWORD {
    ++reads;
    return reads >= 2 && reads <= 4 ? ERROR_ACCESS_DENIED : realRead(pipe, buffer, size, got);
  };
  const auto start = Clock::now();
  // The failures come in the middle of the first line; the last line is written well after them.
  EXPECT_EQ(Run({"line before the errors", "sleep 800", "line after the errors"}, failSecondToFourthRead),
            "before the errors\r\nafter the errors\r\n");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(750)) << "returned before the command ended";
  EXPECT_EQ(host.ErrorBoxes, std::vector<std::wstring>{kPipeReadErrorMessage});
}

TEST_F(CommandRunner, ReadsThatKeepFailingAreGivenUpAfterASecondAndTheCommandIsWaitedFor) {
  std::vector<Clock::time_point> readTimes;
  std::vector<int> pumpsAtRead;
  const auto alwaysFail = [&](HANDLE, char*, DWORD, DWORD&) -> DWORD {
    readTimes.push_back(Clock::now());
    pumpsAtRead.push_back(host.Pumps);
    return ERROR_ACCESS_DENIED;
  };
  // The window's messages, as they keep coming while the runner waits: one every 100 ms.
  const DWORD windowThread = ::GetCurrentThreadId();
  std::atomic<bool> running{true};
  std::thread window([&] {
    while (running) {
      ::PostThreadMessageW(windowThread, WM_NULL, 0, 0);
      ::Sleep(100);
    }
  });
  const auto start = Clock::now();
  EXPECT_EQ(Run({"line never read", "sleep 2500"}, alwaysFail), "");
  const auto elapsed = Clock::now() - start;
  running = false;
  window.join();
  EXPECT_EQ(host.ErrorBoxes, std::vector<std::wstring>{kPipeReadErrorMessage});

  // Tried for about a second, with a pause between tries in which messages were pumped.
  ASSERT_GE(readTimes.size(), 2u);
  const auto stretch = readTimes.back() - readTimes.front();
  EXPECT_GE(stretch, std::chrono::milliseconds(950));
  EXPECT_LT(stretch, std::chrono::milliseconds(1600));
  EXPECT_LT(readTimes.size(), 200u) << "tries without a pause between them";
  EXPECT_TRUE(std::adjacent_find(pumpsAtRead.begin(), pumpsAtRead.end(), std::greater_equal<>()) == pumpsAtRead.end())
      << "two tries without a pump between them";

  // Then it waited for the command to end, still handling the messages as they came.
  EXPECT_GE(elapsed, std::chrono::milliseconds(2500));
  EXPECT_GE(host.Pumps - pumpsAtRead.back(), 5);
}

TEST_F(CommandRunner, CommandThatCannotStartShowsOneErrorAndReturnsAtOnce) {
  const auto start = Clock::now();
  const std::string output =
      RunAndCapture(L"\"" + folder.Path() + L"Missing\\DCC32.EXE\" Probe.dpk", L"", host);
  EXPECT_EQ(output, "");
  EXPECT_EQ(host.ErrorBoxes, std::vector<std::wstring>{L"Fatal error: I could not execute the compiler !"});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(CommandRunner, MissingWorkingFolderMeansTheCommandCannotStart) {
  const std::string output =
      RunAndCapture(L"\"" + test::BinFolder() + L"DCC32.EXE\" Probe.dpk", folder.Path() + L"Missing", host);
  EXPECT_EQ(output, "");
  EXPECT_EQ(host.ErrorBoxes.size(), 1u);
}

// The simulated compiler itself: a real compile reads the .cfg and writes the package.
TEST_F(CommandRunner, SimulatedCompilerBuildsAPackageWithItsDescription) {
  const std::wstring out = folder.Make(L"Out");
  const std::wstring dcu = folder.Make(L"Dcu");
  const std::string outFolder = test::Ansi(out.substr(0, out.size() - 1));
  test::WriteBytes(folder.Path() + L"KorDemoD7R.cfg", "-$A8\r\n-N\"" + test::Ansi(dcu) + "\"\r\n-LE\"" + outFolder +
                                                         "\"\r\n-LN\"" + outFolder + "\"\r\n");
  test::WriteBytes(folder.Path() + L"KorDemoD7R.dpk",
                   "package KorDemoD7R;\r\n{$DESCRIPTION 'KVCL D\xE9mo'}\r\ncontains\r\n"
                   "  KorDemo in 'KorDemo.pas';\r\nend.\r\n");
  const std::wstring command = L"\"" + test::BinFolder() + L"DCC32.EXE\" -U\"C:\\Lib\" -I\"C:\\Src\" KorDemoD7R.dpk";
  const std::string output = RunAndCapture(command, folder.Path().substr(0, folder.Path().size() - 1), host);

  EXPECT_NE(output.find("Borland Delphi Version 15.0\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("KorDemo.pas(200)\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Turbo Incremental Link"), std::string::npos) << output;
  EXPECT_TRUE(vcl::FileExists(out + L"KorDemoD7R.dcp"));
  EXPECT_TRUE(vcl::FileExists(dcu + L"KorDemo.dcu"));

  const HMODULE package = ::LoadLibraryExW((out + L"KorDemoD7R.bpl").c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(package, nullptr);
  const HRSRC resource = ::FindResourceW(package, L"DESCRIPTION", MAKEINTRESOURCEW(10));
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(::LockResource(::LoadResource(package, resource)))),
            L"KVCL D\u00e9mo");
  ::FreeLibrary(package);
}

// A project that names its own resource compiles only once the resource step has made it.
TEST_F(CommandRunner, SimulatedCompilerWantsTheProjectsResource) {
  test::WriteBytes(folder.Path() + L"KorDemoD7R.dpk",
                   "package KorDemoD7R;\r\n{$R *.res}\r\ncontains\r\n  KorDemo in 'KorDemo.pas';\r\nend.\r\n");
  const std::wstring command = L"\"" + test::BinFolder() + L"DCC32.EXE\" KorDemoD7R.dpk";
  const std::wstring working = folder.Path().substr(0, folder.Path().size() - 1);
  std::string output = RunAndCapture(command, working, host);
  EXPECT_NE(output.find("KorDemoD7R.dpk(2) Fatal: File not found: 'KorDemoD7R.res'\r\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Turbo Incremental Link"), std::string::npos) << output;

  test::WriteBytes(folder.Path() + L"KorDemoD7R.RES", "resource");
  output = RunAndCapture(command, working, host);
  EXPECT_EQ(output.find("Fatal"), std::string::npos) << output;
  EXPECT_NE(output.find("Turbo Incremental Link"), std::string::npos) << output;
}

}  // namespace

namespace {

// The ids a run of the simulated compiler with "consoleinfo" printed: the other processes of its
// console; none when it had no console.
std::vector<DWORD> ConsoleOf(const std::string& output) {
  std::vector<DWORD> ids;
  const size_t at = output.find("console:");
  if (at == std::string::npos) return ids;
  std::istringstream words(output.substr(at + 8, output.find('\r', at) - at - 8));
  for (std::string word; words >> word;)
    if (word != "none") ids.push_back(static_cast<DWORD>(std::stoul(word)));
  return ids;
}

// Tools run by a program without a console, as the wizard is: each finds a console, the same one
// for all the tools of the run, hidden; none is left when the run ends.
TEST_F(CommandRunner, TheToolsOfARunWithoutAConsoleShareOneConsole) {
  ::FreeConsole();
  ASSERT_EQ(::GetConsoleCP(), 0u);
  // Without a run's console, each tool's console is its own.
  EXPECT_TRUE(ConsoleOf(Run({"consoleinfo"})).empty());

  std::vector<DWORD> first, second;
  {
    TToolConsole console;
    console.Attach();
    ASSERT_TRUE(console.Attached());
    first = ConsoleOf(Run({"consoleinfo"}));
    second = ConsoleOf(Run({"consoleinfo"}));
  }
  EXPECT_EQ(first, second) << "the tools had consoles of their own";
  EXPECT_NE(std::find(first.begin(), first.end(), ::GetCurrentProcessId()), first.end()) << "not this run's console";
  EXPECT_EQ(::GetConsoleCP(), 0u) << "the console stayed attached";
  for (const DWORD id : first) {
    if (id == ::GetCurrentProcessId()) continue;
    const vcl::TKernelHandle keeper(::OpenProcess(SYNCHRONIZE, FALSE, id));
    EXPECT_TRUE(!keeper || ::WaitForSingleObject(keeper.Get(), 5000) == WAIT_OBJECT_0) << "the console's keeper lives on";
  }
}

}  // namespace
