// Runs the installer's procedures on a library tree and the installed (or simulated) IDEs, with a
// console in place of the wizard's process page: the detection report, then the install (every
// log line with its look, the progress, the registry it leaves), then the uninstall.
//
//   engine-demo LIBRARYDIR [VERSION]
//
// VERSION (60, 70, 90 or 100) picks the IDE to build for; the first detected one otherwise.

#include "DelphiCompilersUtils.h"
#include "PackageInstaller.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void Print(const std::wstring& text) {
  const std::string bytes = vcl::WideToUtf8(text) + '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::wstring LookOf(TLogStyle style, vcl::TColor colour) {
  std::wstring look = style == logBold ? L"bold" : style == logItalic ? L"italic" : L"regular";
  switch (colour) {
    case vcl::clGray: return look + L" grey";
    case vcl::clGreen: return look + L" green";
    case vcl::clMaroon: return look + L" maroon";
    case vcl::clRed: return look + L" red";
    case vcl::clTeal: return look + L" teal";
    default: return look;
  }
}

// The process page on a console: each log line is printed with the look it was given.
class TConsoleHost : public IInstallHost {
public:
  TConsoleHost(const TDelphiCompiler& compiler, std::wstring library) : compiler_(compiler), library_(std::move(library)) {}
  ~TConsoleHost() override { Flush(); }

  void ProcessMessages() override {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  void ShowErrorBox(const std::wstring& text) override {
    Flush();
    Print(L"  [error box] " + text);
  }
  void LogLine(const std::wstring& text) override {
    Flush();
    pending_ = text;
    look_ = L"";
  }
  void FormatLastLogLine(TLogStyle style, vcl::TColor colour) override { look_ = LookOf(style, colour); }
  void StepProgress() override { ++position_; }
  std::vector<int> PackageGroupStates() override { return std::vector<int>(18, kCheckedGroupState); }
  const TDelphiCompiler* SelectedCompiler() override { return &compiler_; }
  std::wstring LibraryDir() override { return library_; }
  std::wstring Caption() override { return L"Korrin Installer"; }
  void StartProgress(int maximum) override {
    max_ = maximum;
    position_ = 0;
  }
  std::wstring StatusText() override { return status_; }
  void SetStatusText(const std::wstring& text) override {
    Flush();
    status_ = text;
    Print(L"== " + text);
  }
  void SetEndText(const std::wstring& text) override { endText_ = text; }
  void ShowEndPage() override {
    Flush();
    Print(L"== end page: " + (endText_.empty() ? std::wstring(L"success") : endText_) + L" (progress " +
          std::to_wstring(position_) + L" of " + std::to_wstring(max_) + L")");
  }
  std::unique_ptr<ICompileMonitor> CreateCompileMonitor() override {
    class TMonitor : public TWindowlessCompileMonitor {
    public:
      explicit TMonitor(TConsoleHost& host) : TWindowlessCompileMonitor([&host] { host.ProcessMessages(); }), host_(host) {}
      void EndProject(const std::wstring& reason) override {
        TWindowlessCompileMonitor::EndProject(reason);
        host_.Flush();
        Print(L"== compile dialog: " + Status + L" (hints " + std::to_wstring(Progress().HintCount()) + L", warnings " +
              std::to_wstring(Progress().WarningCount()) + L", errors " + std::to_wstring(Progress().ErrorCount()) +
              L", lines " + std::to_wstring(Progress().TotalLines()) + L")");
      }

    private:
      TConsoleHost& host_;
    };
    return std::make_unique<TMonitor>(*this);
  }

  void Flush() {
    if (!pending_) return;
    Print(L"  " + *pending_ + (look_.empty() ? L"" : L"    [" + look_ + L"]"));
    pending_.reset();
  }

private:
  TDelphiCompiler compiler_;
  std::wstring library_;
  std::optional<std::wstring> pending_;
  std::wstring look_;
  std::wstring status_;
  std::wstring endText_;
  int position_ = 0;
  int max_ = 0;
};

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

void ReportRegistry(const TDelphiCompiler& ide) {
  const std::wstring base = IdeTagsForVersion(ide.Version)->RegistryBaseKey;
  std::wstring searchPath;
  ReadRegistryString(HKEY_CURRENT_USER, base + L"Library", L"Search Path", searchPath);
  Print(L"  Search Path: " + searchPath);
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (base + L"Known Packages").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    wchar_t name[1024];
    DWORD length = 1024;
    if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::wstring description;
    ReadRegistryString(HKEY_CURRENT_USER, base + L"Known Packages", name, description);
    Print(L"  Known package " + std::wstring(name) + L" = " + description);
  }
  ::RegCloseKey(key);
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

  try {
    Print(L"\n== Install of every package for " + target->Name + L" from " + libraryDir);
    {
      TConsoleHost host(*target, libraryDir);
      TPackageInstaller installer(host);
      installer.InstallPackages();
    }
    Print(L"\nWhat the install left in the IDE's settings:");
    ReportRegistry(*target);

    Print(L"\n== Uninstall");
    {
      TConsoleHost host(*target, libraryDir);
      TPackageInstaller installer(host);
      installer.Uninstall();
    }
    Print(L"\nWhat the uninstall left in the IDE's settings:");
    ReportRegistry(*target);
  } catch (const vcl::Exception& error) {
    Print(L"Error: " + error.Message());
    return 1;
  }
  return 0;
}
