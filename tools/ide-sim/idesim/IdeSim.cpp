// Sets up the simulated IDE world the installer is tested and demonstrated in.
//
//   IDESIM.EXE library DEST
//       writes a demo library tree into DEST: Source (one unit per package and one registration
//       unit per design package, each including Source\KVCL.inc), Resources, and Packages\D6, D7,
//       D2005, D2006 with the runtime and design projects of the library's 19 packages, which
//       require rtl, vcl (and designide) and contain their units by relative path.
//   IDESIM.EXE register [--root-base DIR] [--no-projects-dir] [--no-compiler] [--registry-base KEY]
//                       [--projects-dir DIR] [--system-dir DIR] [--no-bpl-on-path] [--no-bpl-dir]
//                       [--machine-key] [--never-started] [--machine-base KEY] VERSION...
//       installs simulated IDEs for the current user, as the IDE's set-up would: VERSION is 6, 7,
//       2005, 2006 or all. Each gets a root folder (default under "C:\Program Files\Borland")
//       whose Bin holds DCC32.EXE and brcc32.exe (copied from beside this program) and the IDE's
//       designideV.bpl and dclstdV.bpl, whose Lib holds the compiled descriptions of the IDE's own
//       packages (rtl.dcp, vcl.dcp, designide.dcp, recording rtlV.bpl...), the IDE's runtime
//       packages rtlV.bpl and vclV.bpl in the 32-bit system folder (V: 60, 70, 90, 100), each
//       package with its units in its PACKAGEINFO, a package folder, and its registry settings
//       ("RootDir", "Globals\DefaultProjectsDirectory", "Library\Search Path" and "Browsing Path"
//       holding the $(DELPHI) or $(BDS) macro, "Known IDE Packages" naming dclstdV.bpl,
//       "Environment Variables\PATH" putting the package folder first on the IDE's PATH). --no-projects-dir
//       leaves out DefaultProjectsDirectory, so that the installer looks for the projects folder in
//       Documents; --no-compiler leaves DCC32.EXE out of Bin, so that the compiler cannot be
//       started. --registry-base KEY writes the settings under HKEY_CURRENT_USER\KEY instead of the
//       user's own keys (a test's scratch key, read with that key as the registry root);
//       --projects-dir DIR makes DIR the BDS projects folder, whose Bpl folder receives the built
//       packages; --system-dir DIR puts the runtime packages into DIR instead of the system folder;
//       --no-bpl-on-path writes no PATH, leaving the package folder off the IDE's PATH;
//       --no-bpl-dir does not make the package folder, as on an IDE that never built a package.
//       --machine-key also writes the machine's key of the IDE, as its set-up does ("RootDir" under
//       HKEY_LOCAL_MACHINE\SOFTWARE\Borland\..., in the 32-bit view); --never-started writes that
//       key alone and no settings of the user (removing those an earlier register wrote), as for an
//       IDE this user never started; --machine-base KEY puts the machine's key under
//       HKEY_CURRENT_USER\KEY instead (a test's scratch key).
//   IDESIM.EXE unregister [--registry-base KEY] [--system-dir DIR] [--machine-base KEY]
//       removes the settings of all four simulated IDEs, the machine's keys register wrote, and the
//       runtime packages register put into the system folder (or DIR), but only keys and files this
//       tool wrote: a real IDE's are left alone.

#include "../common/CompiledDescription.h"
#include "../common/PackageModule.h"
#include "../common/SimCommon.h"

#include "vcl/OwnedHandle.h"

#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct TPackage {
  const char* Name;
  const char* Caption;  // what the descriptions call it
};

// The library's packages, the core first.
constexpr TPackage kPackages[] = {
    {"KorCore", "Core"},
    {"KorApp", "Application"},
    {"KorBarsPanels", "Bars - Panels"},
    {"KorBoxsLists", "Boxs - Lists - Trees"},
    {"KorButtons", "Buttons"},
    {"KorCharts", "Charts"},
    {"KorDateTime", "Date - Time"},
    {"KorDevTools", "Developers Tools"},
    {"KorDisplay", "Display"},
    {"KorDocks", "Docks"},
    {"KorForms", "Forms"},
    {"KorGraphics", "Graphics"},
    {"KorHID", "HID"},
    {"KorLabels", "Labels"},
    {"KorNonVisual", "Non-Visual"},
    {"KorPDF", "PDF Report"},
    {"KorRBag", "RBag"},
    {"KorSliders", "Sliders"},
    {"KorVISTA", "VISTA Look"},
};

struct TIde {
  const char* Tag;        // command-line name
  int Version;
  const wchar_t* Key;     // under HKEY_CURRENT_USER
  const wchar_t* Folder;  // below the root base
  const wchar_t* FolderTag;
  const wchar_t* Suffix;
};

constexpr TIde kIdes[] = {
    {"6", 60, L"Software\\Borland\\Delphi\\6.0", L"Delphi6", L"D6", L"D6"},
    {"7", 70, L"Software\\Borland\\Delphi\\7.0", L"Delphi7", L"D7", L"D7"},
    {"2005", 90, L"Software\\Borland\\BDS\\3.0", L"BDS\\3.0", L"D2005", L"D9"},
    {"2006", 100, L"Software\\Borland\\BDS\\4.0", L"BDS\\4.0", L"D2006", L"D10"},
};

void Fail(const std::string& message) {
  std::fprintf(stderr, "idesim: %s\n", message.c_str());
  std::exit(1);
}

void WriteText(const std::wstring& path, const std::string& text) {
  if (!sim::WriteFileBytes(path, text)) Fail("cannot write " + sim::WideToAnsi(path));
}

// A Pascal unit of some realistic length.
std::string UnitSource(const std::string& name, int routines) {
  std::string text = "unit " + name + ";\r\n\r\n{$I KVCL.inc}\r\n\r\n";
  text += "interface\r\n\r\nuses\r\n  Windows, Classes;\r\n\r\n";
  for (int i = 1; i <= routines; ++i) text += "procedure " + name + "Step" + std::to_string(i) + ";\r\n";
  text += "\r\nimplementation\r\n\r\n";
  for (int i = 1; i <= routines; ++i)
    text += "procedure " + name + "Step" + std::to_string(i) + ";\r\nbegin\r\n  Sleep(0);\r\nend;\r\n\r\n";
  return text + "end.\r\n";
}

std::string Description(const TPackage& package, bool runtime) {
  // One design package carries accents and a doubled quote, as real descriptions may.
  if (!runtime && std::string(package.Name) == "KorPDF")
    return "KVCL PDF Report Components - g\xE9n\xE9rateur d''\xE9tats";
  return std::string("KVCL ") + package.Caption + (runtime ? " Runtime Package" : " Components");
}

std::string ProjectSource(const TPackage& package, const std::string& suffix, bool runtime) {
  const std::string name = std::string(package.Name) + suffix + (runtime ? "R" : "Dsgn");
  const std::string core = std::string("KorCore") + suffix + "R";
  const std::string unit = std::string(package.Name) + (runtime ? "" : "Reg");
  std::string text = "package " + name + ";\r\n\r\n{$R *.res}\r\n{$ALIGN 8}\r\n{$BOOLEVAL OFF}\r\n";
  text += "{$DESCRIPTION '" + Description(package, runtime) + "'}\r\n";
  text += runtime ? "{$RUNONLY}\r\n" : "{$DESIGNONLY}\r\n";
  text += "{$IMPLICITBUILD OFF}\r\n\r\nrequires\r\n  rtl,\r\n  vcl";
  if (!runtime) text += ",\r\n  designide,\r\n  " + std::string(package.Name) + suffix + "R";
  else if (name != core) text += ",\r\n  " + core;
  text += ";\r\n\r\ncontains\r\n  " + unit + " in '..\\..\\Source\\" + unit + ".pas';\r\n\r\nend.\r\n";
  return text;
}

int MakeLibrary(const std::wstring& destination) {
  const std::wstring root = destination.back() == L'\\' ? destination : destination + L"\\";
  sim::CreateFolders(root + L"Source");
  sim::CreateFolders(root + L"Resources");
  const std::string settings = "{ Compiler settings shared by every unit of the library. }\r\n{$B-,H+,X+}\r\n";
  WriteText(root + L"Resources\\KVCL.inc", settings);
  WriteText(root + L"Source\\KVCL.inc", settings);
  int routines = 3;
  for (const TPackage& package : kPackages) {
    routines = routines % 40 + 7;
    const std::string name = package.Name;
    WriteText(root + L"Source\\" + sim::AnsiToWide(name) + L".pas", UnitSource(name, routines));
    if (name != "KorCore")
      WriteText(root + L"Source\\" + sim::AnsiToWide(name) + L"Reg.pas", UnitSource(name + "Reg", 2));
  }
  for (const TIde& ide : kIdes) {
    const std::wstring folder = root + L"Packages\\" + ide.FolderTag + L"\\";
    sim::CreateFolders(folder + L"dcu");
    const std::string suffix = sim::WideToAnsi(ide.Suffix);
    for (const TPackage& package : kPackages) {
      const std::wstring base = folder + sim::AnsiToWide(package.Name) + ide.Suffix;
      WriteText(base + L"R.dpk", ProjectSource(package, suffix, true));
      if (std::string(package.Name) != "KorCore") WriteText(base + L"Dsgn.dpk", ProjectSource(package, suffix, false));
    }
  }
  std::printf("demo library written to %s\n", sim::WideToAnsi(root).c_str());
  return 0;
}

void SetString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  vcl::TRegKeyHandle opened;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, opened.Receive(), nullptr) !=
      ERROR_SUCCESS)
    Fail("cannot create key " + sim::WideToAnsi(key));
  ::RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void DeleteValue(HKEY root, const std::wstring& key, const wchar_t* name) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, opened.Receive()) == ERROR_SUCCESS)
    ::RegDeleteValueW(opened.Get(), name);
}

void CopyTool(const wchar_t* name, const std::wstring& bin) {
  if (!::CopyFileW((sim::OwnFolder() + name).c_str(), (bin + name).c_str(), FALSE))
    Fail("cannot copy " + sim::WideToAnsi(name) + " to " + sim::WideToAnsi(bin));
}

std::wstring DocumentsFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path)))
    Fail("no documents folder");
  return path;
}

// Where a 32-bit program loads system modules from, and so where the IDE's set-up puts its
// runtime packages: SysWOW64 on 64-bit Windows, System32 on 32-bit Windows.
std::wstring SystemFolder32() {
  wchar_t path[MAX_PATH] = {};
  UINT length = ::GetSystemWow64DirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) Fail("no system folder");
  return std::wstring(path, length);
}

std::wstring WithoutTrailingBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

struct TRegisterOptions {
  std::wstring RootBase = L"C:\\Program Files\\Borland";
  bool WithProjectsDir = true;
  bool WithCompiler = true;
  bool BplOnPath = true;
  bool MakeBplDir = true;
  // Under HKEY_CURRENT_USER, the key that stands for the user's whole tree (a test's scratch key).
  std::wstring RegistryBase;
  // The BDS projects folder; the user's Documents\Borland Studio Projects when empty.
  std::wstring ProjectsDir;
  // Where the IDE's runtime packages go; the 32-bit system folder when empty.
  std::wstring SystemDir;
  bool MachineKey = false;
  bool NeverStarted = false;
  // Under HKEY_CURRENT_USER, the key that stands for HKEY_LOCAL_MACHINE (a test's scratch key).
  std::wstring MachineBase;

  std::wstring IdeKey(const TIde& ide) const {
    return RegistryBase.empty() ? std::wstring(ide.Key) : RegistryBase + L"\\" + ide.Key;
  }
  std::wstring RuntimeFolder() const { return SystemDir.empty() ? SystemFolder32() : SystemDir; }
  // The machine's key of the IDE: its root key, the path below it, and the view the 32-bit set-up
  // writes in.
  HKEY MachineRoot() const { return MachineBase.empty() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
  std::wstring MachineKeyPath(const TIde& ide) const {
    return MachineBase.empty() ? std::wstring(ide.Key) : MachineBase + L"\\" + ide.Key;
  }
  static constexpr REGSAM kMachineView = KEY_WOW64_32KEY;
};

// The value by which unregister tells the machine's keys this tool wrote from a real IDE's.
constexpr wchar_t kSimulatedMark[] = L"KVCLSimulatedIde";

void WriteMachineKey(const TIde& ide, const TRegisterOptions& options, const std::wstring& rootDir) {
  vcl::TRegKeyHandle opened;
  if (::RegCreateKeyExW(options.MachineRoot(), options.MachineKeyPath(ide).c_str(), 0, nullptr, 0,
                        KEY_WRITE | TRegisterOptions::kMachineView, nullptr, opened.Receive(), nullptr) != ERROR_SUCCESS)
    Fail("cannot create the machine's key " + sim::WideToAnsi(options.MachineKeyPath(ide)));
  for (const auto& [name, value] : {std::pair{L"RootDir", rootDir}, std::pair{kSimulatedMark, std::wstring(L"IDESIM")}})
    ::RegSetValueExW(opened.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// A key of the machine's with no value and no key below it, removed; any other left as it is.
void RemoveIfEmpty(HKEY root, const std::wstring& path) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | TRegisterOptions::kMachineView, opened.Receive()) !=
      ERROR_SUCCESS)
    return;
  DWORD keys = 0, values = 0;
  if (::RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
      keys != 0 || values != 0)
    return;
  opened.Reset();
  ::RegDeleteKeyExW(root, path.c_str(), TRegisterOptions::kMachineView, 0);
}

// The machine's key of an IDE, when this tool wrote it, and the Borland keys above it left empty.
void RemoveMachineKey(const TIde& ide, const TRegisterOptions& options) {
  const HKEY root = options.MachineRoot();
  const std::wstring path = options.MachineKeyPath(ide);
  {
    vcl::TRegKeyHandle opened;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | TRegisterOptions::kMachineView, opened.Receive()) !=
        ERROR_SUCCESS)
      return;
    if (::RegQueryValueExW(opened.Get(), kSimulatedMark, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return;
    ::RegDeleteTreeW(opened.Get(), nullptr);
  }
  ::RegDeleteKeyExW(root, path.c_str(), TRegisterOptions::kMachineView, 0);
  const std::wstring family = path.substr(0, path.rfind(L'\\'));
  RemoveIfEmpty(root, family);
  RemoveIfEmpty(root, family.substr(0, family.rfind(L'\\')));
}

// The IDE's runtime packages the library's packages require, which its set-up puts into the system
// folder. The design-time designide package lives in the IDE's Bin folder instead.
constexpr const char* kSystemFolderPackages[] = {"rtl", "vcl"};

std::string PackageFile(const char* name, const TIde& ide) { return name + std::to_string(ide.Version) + ".bpl"; }

// The system folder is shared with everything else installed: a file there that this tool did not
// write (a real IDE's) is left as it is, and one already as wanted is not written again, so that
// registrations running at the same time do not get in each other's way.
void InstallIntoSystemFolder(const std::wstring& path, const std::string& image) {
  if (const auto present = sim::ReadFileBytes(path)) {
    if (*present == image) return;
    if (!sim::IsSimulatedModule(*present)) {
      std::printf("kept %s: not a simulated package\n", sim::WideToAnsi(path).c_str());
      return;
    }
  }
  WriteText(path, image);
}

// One of the IDE's own packages: what it imports, and what it says of itself.
struct TIdePackage {
  const char* Name;  // as a requires clause names it; the file adds the version: rtl70.bpl
  const char* Description;
  std::uint32_t Flags;
  std::vector<const char*> Requires;
  std::vector<const char*> SystemImports;
  std::vector<const char*> Units;
};

const TIdePackage kRtl = {"rtl", "Borland Runtime Library", sim::kInfoRunOnly, {}, {"kernel32.dll", "user32.dll"},
    {"System", "SysInit", "Windows", "Messages", "Types", "SysConst", "SysUtils", "Classes", "Variants", "TypInfo",
     "Math", "StrUtils", "IniFiles", "Registry", "SyncObjs", "Contnrs"}};
const TIdePackage kVcl = {"vcl", "Borland Visual Component Library", sim::kInfoRunOnly, {"rtl"},
    {"kernel32.dll", "user32.dll", "gdi32.dll"},
    {"Graphics", "Controls", "Forms", "StdCtrls", "ExtCtrls", "ComCtrls", "Buttons", "Dialogs", "Menus", "ImgList",
     "ActnList", "Clipbrd", "Printers"}};
const TIdePackage kDesignIde = {"designide", "Borland Design IDE Package", sim::kInfoDesignOnly, {"rtl", "vcl"},
    {"kernel32.dll"}, {"DesignIntf", "DesignEditors", "DesignMenus", "DesignWindows", "VCLEditors", "ToolsAPI"}};
// A design package of the IDE's own, which it loads at start ("Known IDE Packages").
const TIdePackage kStandardComponents = {"dclstd", "Borland Standard Components", sim::kInfoDesignOnly,
    {"rtl", "vcl", "designide"}, {"kernel32.dll"}, {"StdReg"}};

// The package's module: its import table, its PACKAGEINFO (its own unit first, then its units)
// and its description, as the IDE's set-up installs it.
std::string IdePackageImage(const TIdePackage& package, const TIde& ide) {
  std::vector<std::string> imports;
  for (const char* required : package.Requires) imports.push_back(PackageFile(required, ide));
  imports.insert(imports.end(), package.SystemImports.begin(), package.SystemImports.end());
  sim::TPackageInfoContent info;
  info.Flags = sim::kInfoDelphiPackage | sim::kInfoNeverBuild | package.Flags;
  info.Requires.assign(package.Requires.begin(), package.Requires.end());
  info.Contains.push_back({package.Name, sim::kUnitMain});
  for (const char* unit : package.Units) info.Contains.push_back({unit, sim::kUnitPackage});
  const std::optional<std::string> image = sim::ModuleWithResources(
      sim::PackageModuleImage(imports), {{L"PACKAGEINFO", sim::PackageInfoData(info)},
                                         {L"DESCRIPTION", sim::DescriptionData(sim::AnsiToWide(package.Description))}});
  if (!image) Fail("cannot add the resources of " + PackageFile(package.Name, ide));
  return *image;
}

// The IDE's own packages, where its set-up puts them, and their compiled descriptions in Lib, from
// which the compiler learns their file names.
void InstallIdePackages(const TIde& ide, const std::wstring& root, const std::wstring& systemDir) {
  sim::CreateFolders(systemDir);
  for (const TIdePackage* package : {&kRtl, &kVcl})
    InstallIntoSystemFolder(systemDir + L"\\" + sim::AnsiToWide(PackageFile(package->Name, ide)),
                            IdePackageImage(*package, ide));
  for (const TIdePackage* package : {&kDesignIde, &kStandardComponents})
    WriteText(root + L"\\Bin\\" + sim::AnsiToWide(PackageFile(package->Name, ide)), IdePackageImage(*package, ide));
  for (const char* package : {"rtl", "vcl", "designide"})
    WriteText(root + L"\\Lib\\" + sim::AnsiToWide(package) + L".dcp",
              sim::CompiledDescriptionText(package, PackageFile(package, ide)));
}

void RegisterIde(const TIde& ide, const TRegisterOptions& options) {
  const std::wstring root = options.RootBase + L"\\" + ide.Folder;
  const std::wstring bin = root + L"\\Bin\\";
  sim::CreateFolders(root + L"\\Bin");
  sim::CreateFolders(root + L"\\Lib");
  if (options.WithCompiler) CopyTool(L"DCC32.EXE", bin);
  else ::DeleteFileW((bin + L"DCC32.EXE").c_str());
  CopyTool(L"brcc32.exe", bin);
  InstallIdePackages(ide, root, options.RuntimeFolder());
  WriteText(bin + L"simide.ini", "[IDE]\r\nVersion=" + std::to_string(ide.Version) + "\r\n");

  if (options.MachineKey || options.NeverStarted) WriteMachineKey(ide, options, root + L"\\");
  const std::wstring key = options.IdeKey(ide);
  if (options.NeverStarted) {
    // The user's settings are what the IDE's first start makes.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    std::printf("installed Delphi %s at %s, never started by this user\n", ide.Tag, sim::WideToAnsi(root).c_str());
    return;
  }
  SetString(HKEY_CURRENT_USER, key, L"RootDir", root + L"\\");
  const bool delphiFamily = ide.Version <= 70;
  const std::wstring macro = delphiFamily ? L"$(DELPHI)" : L"$(BDS)";
  std::wstring packageFolder;
  if (delphiFamily) {
    packageFolder = root + L"\\Projects\\Bpl";
  } else {
    const std::wstring projects =
        options.ProjectsDir.empty() ? DocumentsFolder() + L"\\Borland Studio Projects" : options.ProjectsDir;
    packageFolder = projects + L"\\Bpl";
    if (options.WithProjectsDir)
      SetString(HKEY_CURRENT_USER, key + L"\\Globals", L"DefaultProjectsDirectory", projects);
  }
  if (options.MakeBplDir) sim::CreateFolders(packageFolder);
  SetString(HKEY_CURRENT_USER, key + L"\\Library", L"Search Path",
            macro + L"\\Lib;" + macro + L"\\Bin;" + macro + L"\\Imports;" + packageFolder);
  SetString(HKEY_CURRENT_USER, key + L"\\Library", L"Browsing Path",
            macro + L"\\Source\\Vcl;" + macro + L"\\Source\\Rtl\\Common;" + macro + L"\\Source\\Rtl\\Sys");
  // The IDE starts with this PATH in place of the system's, so that the packages it builds find
  // each other wherever the loader looks. The machine's and the user's own PATH are never touched.
  SetString(HKEY_CURRENT_USER, key + L"\\Known IDE Packages",
            (macro + L"\\Bin\\" + sim::AnsiToWide(PackageFile(kStandardComponents.Name, ide))).c_str(),
            sim::AnsiToWide(kStandardComponents.Description));
  const std::wstring environment = key + L"\\Environment Variables";
  if (options.BplOnPath) SetString(HKEY_CURRENT_USER, environment, L"PATH", packageFolder + L";$(PATH)");
  else DeleteValue(HKEY_CURRENT_USER, environment, L"PATH");
  std::printf("registered Delphi %s at %s\n", ide.Tag, sim::WideToAnsi(root).c_str());
}

int Register(int argc, wchar_t** argv) {
  TRegisterOptions options;
  std::vector<const TIde*> chosen;
  for (int i = 2; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--root-base" && i + 1 < argc) {
      options.RootBase = WithoutTrailingBackslash(argv[++i]);
    } else if (argument == L"--no-projects-dir") {
      options.WithProjectsDir = false;
    } else if (argument == L"--no-compiler") {
      options.WithCompiler = false;
    } else if (argument == L"--no-bpl-on-path") {
      options.BplOnPath = false;
    } else if (argument == L"--no-bpl-dir") {
      options.MakeBplDir = false;
    } else if (argument == L"--registry-base" && i + 1 < argc) {
      options.RegistryBase = argv[++i];
    } else if (argument == L"--projects-dir" && i + 1 < argc) {
      options.ProjectsDir = WithoutTrailingBackslash(argv[++i]);
    } else if (argument == L"--system-dir" && i + 1 < argc) {
      options.SystemDir = WithoutTrailingBackslash(argv[++i]);
    } else if (argument == L"--machine-key") {
      options.MachineKey = true;
    } else if (argument == L"--never-started") {
      options.NeverStarted = true;
    } else if (argument == L"--machine-base" && i + 1 < argc) {
      options.MachineBase = argv[++i];
    } else {
      bool known = false;
      for (const TIde& ide : kIdes) {
        if (argument == L"all" || sim::WideToAnsi(argument) == ide.Tag) {
          chosen.push_back(&ide);
          known = true;
        }
      }
      if (!known) Fail("unknown IDE " + sim::WideToAnsi(argument) + " (6, 7, 2005, 2006 or all)");
    }
  }
  if (chosen.empty()) Fail("register: name at least one IDE");
  for (const TIde* ide : chosen) RegisterIde(*ide, options);
  return 0;
}

// Removes what register wrote for all four IDEs. Of the system folder's runtime packages, only
// those this tool wrote go: a real IDE installed on the same machine keeps its own.
int Unregister(int argc, wchar_t** argv) {
  TRegisterOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--registry-base" && i + 1 < argc) options.RegistryBase = argv[++i];
    else if (argument == L"--system-dir" && i + 1 < argc) options.SystemDir = WithoutTrailingBackslash(argv[++i]);
    else if (argument == L"--machine-base" && i + 1 < argc) options.MachineBase = argv[++i];
    else Fail("unregister: unknown argument " + sim::WideToAnsi(argument));
  }
  const std::wstring systemDir = options.RuntimeFolder();
  for (const TIde& ide : kIdes) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, options.IdeKey(ide).c_str());
    RemoveMachineKey(ide, options);
    for (const char* package : kSystemFolderPackages) {
      const std::wstring path = systemDir + L"\\" + sim::AnsiToWide(PackageFile(package, ide));
      const auto present = sim::ReadFileBytes(path);
      if (present && sim::IsSimulatedModule(*present)) ::DeleteFileW(path.c_str());
    }
  }
  std::printf("simulated IDE settings removed\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"library" && argc == 3) return MakeLibrary(argv[2]);
  if (command == L"register") return Register(argc, argv);
  if (command == L"unregister") return Unregister(argc, argv);
  std::fprintf(stderr,
               "usage: IDESIM library DEST | register [--root-base DIR] [--no-projects-dir] [--no-compiler] "
               "[--registry-base KEY] [--projects-dir DIR] [--system-dir DIR] [--no-bpl-on-path] [--no-bpl-dir] "
               "[--machine-key] [--never-started] [--machine-base KEY] VERSION... | "
               "unregister [--registry-base KEY] [--system-dir DIR] [--machine-base KEY]\n");
  return 2;
}
