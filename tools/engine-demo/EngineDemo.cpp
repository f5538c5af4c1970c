// Runs the installer's engine on a library tree and the installed (or simulated) IDEs, printing
// what it does: the IDE detection report, the generated files, the resource compiler runs and the
// package compiler's captured output.
//
//   engine-demo LIBRARYDIR [VERSION]
//
// VERSION (60, 70, 90 or 100) picks the IDE to build for; the first detected one otherwise.

#include "CommandRunner.h"
#include "DelphiCompilersUtils.h"
#include "ProjectOptionFiles.h"
#include "TextFiles.h"
#include "VersionResources.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Print(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  bytes += '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// A console stand-in for the process page: log lines and error boxes are printed.
class TConsoleHost : public IBuildHost {
public:
  void ProcessMessages() override {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  void ShowErrorBox(const std::wstring& text) override { Print(L"  [error box] " + text); }
  void LogLine(const std::wstring& text) override { Print(L"  " + text); }
  void StepProgress() override { ++Steps; }
  int Steps = 0;
};

const wchar_t* const kPackages[] = {
    L"KorCore",   L"KorApp",   L"KorBarsPanels", L"KorBoxsLists", L"KorButtons", L"KorCharts", L"KorDateTime",
    L"KorDevTools", L"KorDisplay", L"KorDocks", L"KorForms", L"KorGraphics", L"KorHID",  L"KorLabels",
    L"KorNonVisual", L"KorPDF", L"KorRBag",   L"KorSliders",    L"KorVISTA"};

void Report(const TDelphiCompilers& compilers) {
  Print(L"Detected IDEs: " + std::to_wstring(compilers.Count()));
  for (int i = 0; i < compilers.Count(); ++i) {
    const TDelphiCompiler& ide = compilers.Items(i);
    Print(L"- " + ide.Name + L" (version " + std::to_wstring(ide.Version) + L")");
    Print(L"    RootDir      " + ide.RootDir);
    Print(L"    CompilerPath " + ide.CompilerPath);
    Print(L"    BplDir       " + ide.BplDir);
    Print(L"    SearchPath   " + ide.SearchPath);
    Print(L"    BrowsingPath " + ide.BrowsingPath);
  }
}

std::wstring PackageDescriptionOf(const std::wstring& bpl) {
  vcl::TModuleHandle module(
      ::LoadLibraryExW(bpl.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return L"(cannot load: " + vcl::SysErrorMessage(::GetLastError()) + L")";
  const HRSRC found = ::FindResourceW(module.Get(), L"DESCRIPTION", MAKEINTRESOURCEW(10));
  if (found == nullptr) return L"(no description)";
  return static_cast<const wchar_t*>(::LockResource(::LoadResource(module.Get(), found)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine-demo LIBRARYDIR [VERSION]\n");
    return 2;
  }
  std::wstring libraryDir = argv[1];
  if (libraryDir.back() != L'\\') libraryDir += L'\\';

  const TDelphiCompilers compilers;
  Report(compilers);
  if (compilers.Count() == 0) return 1;

  const TDelphiCompiler* target = &compilers.Items(0);
  for (int i = 0; argc > 2 && i < compilers.Count(); ++i)
    if (compilers.Items(i).Version == _wtoi(argv[2])) target = &compilers.Items(i);

  TPackageBuild build{libraryDir, *target, *IdeTagsForVersion(target->Version), {}};
  build.Packages.assign(std::begin(kPackages), std::end(kPackages));
  Print(L"\nBuilding " + std::to_wstring(build.Packages.size()) + L" packages for " + target->Name + L" in " +
        build.ProjectsDir());

  TConsoleHost host;
  try {
    const auto options = target->IsDelphiFamily() ? WriteDofFiles(build) : WriteBdsprojFiles(build);
    const auto switches = WriteCfgFiles(build);
    const auto scripts = WriteVersionResources(build);
    Print(L"Wrote " + std::to_wstring(options.size() + switches.size() + scripts.size()) +
          L" option files and resource scripts");
  } catch (const vcl::Exception& error) {
    Print(L"Error: " + error.Message());
    return 1;
  }
  CompileVersionResources(build, host);

  const std::wstring folder = build.ProjectsDir().substr(0, build.ProjectsDir().size() - 1);
  for (const TPackageProject& project : build.Projects()) {
    const std::wstring command = L"\"" + target->CompilerPath + L"\" -U\"" + target->SearchPath + L"\" -I\"" +
                                 target->BrowsingPath + L"\" " + project.Name + L".dpk";
    Print(L"\n> " + command);
    const std::string output = RunAndCapture(command, folder, host);
    for (const std::string& line : SplitLines(output)) Print(L"  " + vcl::AnsiToWide(line));
  }

  Print(L"\nBuilt design packages and their descriptions:");
  for (const TPackageProject& project : build.Projects())
    if (!project.Runtime)
      Print(L"  " + project.Name + L".bpl: " + PackageDescriptionOf(target->BplDir + project.Name + L".bpl"));
  return 0;
}
