// The user's machine: the demo library and a copy of the installer in a folder with accents, the
// IDEs registered through IDESIM.EXE, the call log read back.

#include "UserMachine.h"

#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

namespace test {

namespace {

struct TIdeFacts {
  const wchar_t* Ide;
  const wchar_t* Key;
  const wchar_t* Folder;  // below the root base
  const wchar_t* Suffix;
  bool DelphiFamily;
};

constexpr TIdeFacts kIdes[] = {
    {L"6", L"Software\\Borland\\Delphi\\6.0\\", L"Delphi6", L"D6", true},
    {L"7", L"Software\\Borland\\Delphi\\7.0\\", L"Delphi7", L"D7", true},
    {L"2005", L"Software\\Borland\\BDS\\3.0\\", L"BDS\\3.0", L"D9", false},
    {L"2006", L"Software\\Borland\\BDS\\4.0\\", L"BDS\\4.0", L"D10", false},
};

const TIdeFacts& Facts(const std::wstring& ide) {
  for (const TIdeFacts& facts : kIdes)
    if (ide == facts.Ide) return facts;
  ADD_FAILURE() << "unknown IDE " << Ansi(ide);
  return kIdes[1];
}

// A folder argument leaves out its last backslash, which would escape the closing quote.
std::wstring QuotedFolder(const std::wstring& folder) { return L"\"" + folder.substr(0, folder.size() - 1) + L"\""; }

std::wstring Idesim() { return L"\"" + BinFolder() + L"IDESIM.EXE\""; }

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The arguments of a command line as the system splits them (quotes taken off).
std::vector<std::wstring> Arguments(const std::wstring& commandLine) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool quoted = false, any = false;
  for (wchar_t c : commandLine) {
    if (c == L'"') {
      quoted = !quoted;
      any = true;
    } else if (c == L' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

// One key's values and keys, at any depth, as "subkey\name=type:data" and "subkey\".
void CollectSettings(HKEY key, const std::wstring& path, std::vector<std::wstring>& settings) {
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    DWORD nameLength = 16384;
    DWORD type = 0;
    std::vector<BYTE> data(65536);
    DWORD dataLength = static_cast<DWORD>(data.size());
    if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &dataLength) != ERROR_SUCCESS) break;
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), dataLength / sizeof(wchar_t));
    settings.push_back(path + L"\\" + name + L"=" + std::to_wstring(type) + L":" + text);
  }
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (::RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    settings.push_back(path + L"\\" + name + L"\\");
    vcl::TRegKeyHandle child;
    if (::RegOpenKeyExW(key, name, 0, KEY_READ, child.Receive()) == ERROR_SUCCESS)
      CollectSettings(child.Get(), path + L"\\" + name, settings);
  }
}


}  // namespace

std::wstring BorlandKey(const std::wstring& ide) { return Facts(ide).Key; }
std::wstring PackageSuffix(const std::wstring& ide) { return Facts(ide).Suffix; }

TUserMachine::TUserMachine(const std::vector<std::wstring>& ides, const TUserMachineOptions& options)
    : folder_(options.Place) {
  libraryDir_ = folder_.Make(L"Mes biblioth\u00e8ques\\Korrin VCL \u00e9t\u00e9");
  callLog_ = folder_.Make(L"Journal") + L"calls.txt";
  EXPECT_EQ(RunProgram(Idesim() + L" library " + QuotedFolder(libraryDir_)), 0);
  EXPECT_TRUE(::CopyFileW((BinFolder() + L"KVCLInstall.exe").c_str(), InstallerPath().c_str(), FALSE))
      << "cannot copy the installer, error " << ::GetLastError();
  // Settings another run left behind would be detected as IDEs of this machine.
  EXPECT_EQ(RunProgram(Idesim() + L" unregister"), 0);
  const std::wstring registration = Idesim() + L" register --root-base " + QuotedFolder(folder_.Make(L"Borland")) +
                                    L" --projects-dir " + QuotedFolder(folder_.Make(L"BDS Projects")) + L" " +
                                    options.RegisterSwitches;
  for (const auto& [chosen, switches] :
       {std::pair{&ides, L""}, std::pair{&options.NeverStarted, L" --never-started"}}) {
    if (chosen->empty()) continue;
    std::wstring command = registration + switches;
    for (const std::wstring& ide : *chosen) command += L" " + ide;
    EXPECT_EQ(RunProgram(command), 0);
  }
}

TUserMachine::~TUserMachine() { RunProgram(Idesim() + L" unregister"); }

std::wstring TUserMachine::RootDir(const std::wstring& ide) const {
  return folder_.Path() + L"Borland\\" + Facts(ide).Folder + L"\\";
}

std::wstring TUserMachine::BplDir(const std::wstring& ide) const {
  if (Facts(ide).DelphiFamily) return RootDir(ide) + L"Projects\\Bpl\\";
  return folder_.Path() + L"BDS Projects\\Bpl\\";
}

std::vector<TToolCall> TUserMachine::Calls() const {
  std::vector<TToolCall> calls;
  const std::optional<std::string> bytes = ReadFileBytes(callLog_);
  if (!bytes) return calls;
  for (const std::string& line : SplitLines(*bytes)) {
    const std::wstring text = vcl::AnsiToWide(line);
    const size_t tab = text.find(L'\t');
    TToolCall call;
    call.Folder = text.substr(0, tab);
    call.CommandLine = tab == std::wstring::npos ? std::wstring() : text.substr(tab + 1);
    const std::vector<std::wstring> arguments = Arguments(call.CommandLine);
    if (!arguments.empty()) {
      call.Program = FileNameOf(arguments.front());
      call.Target = arguments.back();
    }
    calls.push_back(call);
  }
  return calls;
}

std::vector<std::wstring> TUserMachine::CompiledProjects() const {
  std::vector<std::wstring> projects;
  for (const TToolCall& call : Calls())
    if (call.Program == L"DCC32.EXE") projects.push_back(call.Target);
  return projects;
}

std::vector<std::wstring> TUserMachine::CompiledScripts() const {
  std::vector<std::wstring> scripts;
  for (const TToolCall& call : Calls())
    if (call.Program == L"brcc32.exe") scripts.push_back(call.Target);
  return scripts;
}

void TUserMachine::SeedInstalledLibrary(const std::wstring& ide) const {
  const std::wstring bpl = BplDir(ide);
  const std::wstring suffix = PackageSuffix(ide);
  for (const std::wstring& package : PackageNames()) {
    for (const wchar_t* kind : {L"R.bpl", L"R.dcp", L"Dsgn.bpl", L"Dsgn.dcp"}) {
      if (package == L"KorCore" && std::wstring(kind).starts_with(L"Dsgn")) continue;
      WriteBytes(bpl + package + suffix + kind, "built by an earlier install");
    }
    if (package != L"KorCore")
      SetUserValue(BorlandKey(ide) + L"Known Packages", bpl + package + suffix + L"Dsgn.bpl", L"KVCL " + package);
  }
  const std::wstring library = BorlandKey(ide) + L"Library";
  SetUserValue(library, L"Search Path", UserValue(library, L"Search Path").value_or(L"") + L";" + libraryDir_ + L"Source");
}

TSystemFolderFile::TSystemFolderFile(const std::wstring& name, const std::string& bytes) {
  wchar_t folder[MAX_PATH] = {};
  UINT length = ::GetSystemWow64DirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = ::GetSystemDirectoryW(folder, MAX_PATH);
  path_ = std::wstring(folder, length) + L"\\" + name;
  WriteBytes(path_, bytes);
}

TSystemFolderFile::~TSystemFolderFile() { ::DeleteFileW(path_.c_str()); }

std::wstring TSystemFolderFile::Folder() const { return path_.substr(0, path_.rfind(L'\\')); }

std::optional<std::wstring> UserValue(const std::wstring& key, const std::wstring& name) {
  return KeyValue(HKEY_CURRENT_USER, key, name);
}

std::map<std::wstring, std::wstring> UserValues(const std::wstring& key) { return KeyValues(HKEY_CURRENT_USER, key); }

std::vector<std::wstring> UserSettings(const std::wstring& key) {
  std::vector<std::wstring> settings;
  vcl::TRegKeyHandle opened;
  const std::wstring path = !key.empty() && key.back() == L'\\' ? key.substr(0, key.size() - 1) : key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, opened.Receive()) == ERROR_SUCCESS)
    CollectSettings(opened.Get(), L"", settings);
  return settings;
}

void SetUserValue(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  vcl::TRegKeyHandle opened;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, opened.Receive(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

const std::vector<std::wstring>& PackageNames() {
  static const std::vector<std::wstring> names = {
      L"KorCore",   L"KorApp",      L"KorBarsPanels", L"KorBoxsLists", L"KorButtons", L"KorCharts",   L"KorDateTime",
      L"KorDevTools", L"KorDisplay", L"KorDocks",     L"KorForms",     L"KorGraphics", L"KorHID",     L"KorLabels",
      L"KorNonVisual", L"KorPDF",   L"KorRBag",       L"KorSliders",   L"KorVISTA"};
  return names;
}

std::vector<std::wstring> ProjectsOf(const std::vector<std::wstring>& packages, const std::wstring& ide) {
  std::vector<std::wstring> projects;
  for (const std::wstring& package : packages) {
    projects.push_back(package + PackageSuffix(ide) + L"R.dpk");
    if (package != L"KorCore") projects.push_back(package + PackageSuffix(ide) + L"Dsgn.dpk");
  }
  return projects;
}

}  // namespace test
