// The tools' console's keeper, watched from outside the program that makes it (a small holder
// program started without a console, as the wizard starts): which program keeps the console, and
// that the keeper goes with the holder when the holder is ended by force, inside a job of someone
// else's or not.

#include "TestSupport.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The holder, started without a console (DETACHED_PROCESS), and what it said: the keeper's id
// (0: it has none) and whether it attached to the keeper's console.
struct THolder {
  vcl::TKernelHandle Process;
  DWORD Keeper = 0;
  bool Attached = false;
};

// Starts `program` (a copy of the holder) in `currentFolder`, inside `job` when one is given (put
// there before it runs), and reads its line; fails the test when no line comes within 15 s.
THolder StartHolder(const std::wstring& program, const std::wstring& currentFolder, HANDLE job = nullptr) {
  THolder holder;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    ADD_FAILURE() << "no pipe: error " << ::GetLastError();
    return holder;
  }
  const vcl::TKernelHandle reader(readEnd);
  vcl::TKernelHandle writer(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION info{};
  if (!test::StartProcess(L"\"" + program + L"\"", true, currentFolder, startup, info,
                          DETACHED_PROCESS | CREATE_SUSPENDED)) {
    ADD_FAILURE() << "cannot start the holder: error " << ::GetLastError();
    return holder;
  }
  holder.Process.Reset(info.hProcess);
  const vcl::TKernelHandle thread(info.hThread);
  if (job != nullptr) {
    EXPECT_TRUE(::AssignProcessToJobObject(job, info.hProcess)) << ::GetLastError();
  }
  ::ResumeThread(info.hThread);
  writer.Reset();

  std::string line;
  const auto until = Clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos && Clock::now() < until) {
    DWORD available = 0;
    if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) {
      ::Sleep(20);
      continue;
    }
    char buffer[256];
    DWORD got = 0;
    if (!::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr)) break;
    line.append(buffer, got);
  }
  if (line.rfind("keeper ", 0) != 0) {
    ADD_FAILURE() << "the holder said: " << line;
    return holder;
  }
  holder.Keeper = static_cast<DWORD>(std::stoul(line.substr(7)));
  holder.Attached = line.find(" attached") != std::string::npos;
  return holder;
}

// The program file of a running process; empty when it cannot be asked.
std::wstring ImageOf(HANDLE process) {
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  return ::QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The system folder's cmd.exe as a program of that bitness starts it: on 64-bit Windows a 32-bit
// program's start of System32's is redirected to SysWOW64's.
std::wstring SystemCommandProcessor(bool startedBy64Bit) {
  wchar_t system[MAX_PATH] = {};
  if (startedBy64Bit || ::GetSystemWow64DirectoryW(system, MAX_PATH) == 0) ::GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system) + L"\\cmd.exe";
}

// A copy of the holder named as the installer, in a program folder of its own.
struct THolderCopy {
  std::wstring ProgramFolder;
  std::wstring Path;
  bool Is64Bit;
  std::string Name() const { return Is64Bit ? "64-bit holder" : "32-bit holder"; }
};

// The console of either bitness's installer: this build's holder, and the other build's where that
// build lies beside this one, so that a job of this test's bitness holds a program of the other.
class ToolConsole : public testing::Test {
protected:
  ToolConsole() {
    currentFolder = folder.Make(L"Dossier courant");
    const std::wstring otherBin = test::OtherBitnessBinFolder(L"tool-console-holder.exe");
    if (otherBin.empty()) std::printf("no %s tool-console-holder.exe beside this build: only this build's runs\n", test::kOtherBitness);
    for (const bool own : {true, false}) {
      if (!own && otherBin.empty()) continue;
      const bool is64Bit = own == test::kThisBuildIs64Bit;
      const std::wstring programFolder = folder.Make(is64Bit ? L"Dossier du programme 64" : L"Dossier du programme 32");
      holders.push_back({programFolder, programFolder + L"KVCLInstall.exe", is64Bit});
      EXPECT_TRUE(::CopyFileW(((own ? test::BinFolder() : otherBin) + L"tool-console-holder.exe").c_str(),
                              holders.back().Path.c_str(), FALSE));
    }
  }

  test::TTempFolder folder;
  std::wstring currentFolder;
  std::vector<THolderCopy> holders;
};

// A cmd.exe planted beside the installer and in its current folder, as a download folder can hold
// one: the system looks there first for a program started by its bare name. It never runs; the
// console is kept by the system folder's cmd.exe, of the installer's own bitness.
TEST_F(ToolConsole, TheKeeperIsTheSystemsCommandProcessorNeverAPlantedOne) {
  const std::wstring callLog = folder.Path() + L"calls.log";
  const test::TScopedEnvironment logged(L"KVCL_SIM_CALL_LOG", callLog);
  ASSERT_TRUE(::CopyFileW((test::BinFolder() + L"brcc32.exe").c_str(), (currentFolder + L"cmd.exe").c_str(), FALSE));
  for (const THolderCopy& copy : holders) {
    SCOPED_TRACE(copy.Name());
    ASSERT_TRUE(::CopyFileW((test::BinFolder() + L"brcc32.exe").c_str(), (copy.ProgramFolder + L"cmd.exe").c_str(), FALSE));
    const THolder holder = StartHolder(copy.Path, currentFolder.substr(0, currentFolder.size() - 1));
    ASSERT_NE(holder.Keeper, 0u) << "no keeper";
    EXPECT_TRUE(holder.Attached);
    const vcl::TKernelHandle keeper(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, holder.Keeper));
    ASSERT_TRUE(keeper);
    EXPECT_TRUE(SamePath(ImageOf(keeper.Get()), SystemCommandProcessor(copy.Is64Bit))) << test::Ansi(ImageOf(keeper.Get()));
    EXPECT_FALSE(vcl::FileExists(callLog)) << "a planted cmd.exe ran: " << test::ReadBytes(callLog);

    ::TerminateProcess(holder.Process.Get(), 1);
    ::TerminateProcess(keeper.Get(), 0);
  }
}

// The holder ended by force, as a crash or the task manager ends the installer: its keeper ends
// with it. Also inside a job of another program's (a build service's, a scheduler's; here of this
// test's bitness, whichever the holder's), which the keeper leaves when that job lets it, and joins
// the holder's job otherwise.
TEST_F(ToolConsole, TheKeeperEndsWithAHolderEndedByForce) {
  const struct {
    const char* Name;
    bool InOuterJob;
    DWORD OuterLimits;
    bool LeavesOuterJob;
  } cases[] = {
      {"no job around it", false, 0, false},
      {"in a job that forbids breaking away", true, 0, false},
      {"in a job that allows breaking away", true, JOB_OBJECT_LIMIT_BREAKAWAY_OK, true},
      {"in a job whose children leave it", true, JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK, true},
  };
  for (const THolderCopy& copy : holders) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + copy.Name());
      vcl::TKernelHandle outer;
      if (c.InOuterJob) {
        outer.Reset(::CreateJobObjectW(nullptr, nullptr));
        ASSERT_TRUE(outer);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = c.OuterLimits;
        ASSERT_TRUE(::SetInformationJobObject(outer.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits));
      }
      const THolder holder = StartHolder(copy.Path, L"", outer.Get());
      ASSERT_NE(holder.Keeper, 0u) << "no keeper";
      EXPECT_TRUE(holder.Attached);
      const vcl::TKernelHandle keeper(
          ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, holder.Keeper));
      ASSERT_TRUE(keeper);
      if (c.InOuterJob) {
        BOOL inOuter = FALSE;
        ASSERT_TRUE(::IsProcessInJob(keeper.Get(), outer.Get(), &inOuter)) << ::GetLastError();
        EXPECT_EQ(inOuter == FALSE, c.LeavesOuterJob) << (inOuter ? "still in the outer job" : "left the outer job");
      }

      ::TerminateProcess(holder.Process.Get(), 1);
      const bool ended = ::WaitForSingleObject(keeper.Get(), 5000) == WAIT_OBJECT_0;
      EXPECT_TRUE(ended) << "the keeper outlived its holder";
      if (!ended) ::TerminateProcess(keeper.Get(), 0);
    }
  }
}

}  // namespace
