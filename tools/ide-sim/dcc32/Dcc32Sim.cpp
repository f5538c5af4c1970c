// Stand-in for the IDE's command-line package compiler DCC32.EXE.
//
//   DCC32.EXE [-U"folders"] [-I"folders"] [-B] [other switches] Project.dpk
//
// Reads Project.cfg in the working folder (-N unit folder, -LE package folder, -LN compiled
// description folder, -U unit folders, -I include folders) and the project (its description, its
// requires and contains clauses), finds what the project needs as a real compiler does (every
// required package as NAME.dcp, every contained unit, every file a unit includes), prints what a
// compiler prints (banner, progress lines, messages, the linker's line, a summary), and writes the
// package: Project.bpl, a 32-bit PE module whose import table names the package file of every
// required package (as its .dcp records it) and then the system DLLs, carrying what the package is
// made of as RCDATA "PACKAGEINFO" (its directives' flags, its requires clause, its own unit and its
// contains clause) and the description as RCDATA "DESCRIPTION" (a zero-terminated UTF-16 text),
// and Project.dcp, which records
// "Project.bpl" for the packages that will require this one. A package newer than everything it is
// built from is left alone and reported up to date. Exit code 0 on success, 1 on a failed compile.
//
// Directives (KVCL_SIM_DCC32, and "//SIM: directive" lines of the project) script the run; see the
// README beside this folder.

#include "../common/CompiledDescription.h"
#include "../common/PackageModule.h"
#include "../common/SimCommon.h"
#include "CompilerOptions.h"
#include "PackageSource.h"
#include "VirtualStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace {

// The messages the compiler can print, in the three languages of its localised versions.
struct TMessages {
  const char* Hint;
  const char* Warning;
  const char* Error;
  const char* FileNotFound;  // followed by the quoted file name
  const char* CannotCompile;
};
const std::map<std::string, TMessages> kMessages = {
    {"en",
     {"Hint: Value assigned to 'I' never used", "Warning: Comparison always evaluates to True",
      "Error: Undeclared identifier: 'X'", "Fatal: File not found: ", "Fatal: Could not compile used unit"}},
    {"de",
     {"Hinweis: Auf 'I' zugewiesener Wert wird niemals benutzt", "Warnung: Vergleich ergibt immer True",
      "Fehler: Undefinierter Bezeichner: 'X'", "Schwerwiegend: Datei nicht gefunden: ",
      "Schwerwiegend: Verwendete Unit konnte nicht compiliert werden"}},
    {"fr",
     {"Suggestion: La valeur affect\xE9" "e \xE0 'I' n'est jamais utilis\xE9" "e",
      "Avertissement: La comparaison est toujours \xE9valu\xE9" "e \xE0 True",
      "Erreur: Identificateur non d\xE9" "clar\xE9 : 'X'", "Fatale: Fichier non trouv\xE9 : ",
      "Fatale: Impossible de compiler l'unit\xE9 utilis\xE9" "e"}},
};

// A unit of the contains clause, as found.
struct TUnitFile {
  std::string Name;
  std::wstring Path;         // the file read: the unit's source, or its compiled unit
  std::string Shown;         // how progress and error lines name it
  bool Compiled = false;     // only the compiled unit (.dcu) was found: linked as it is
  bool Missing = false;      // named by an in clause whose file is not there
};

int CompilerVersion() {
  const std::wstring ini = sim::OwnFolder() + L"simide.ini";
  return static_cast<int>(::GetPrivateProfileIntW(L"IDE", L"Version", 70, ini.c_str()));
}

void PrintBanner(int version) {
  switch (version) {
    case 60:
      sim::OutLine("Borland Delphi Version 14.0");
      sim::OutLine("Copyright (c) 1983,2001 Borland Software Corporation");
      break;
    case 90:
      sim::OutLine("Borland Delphi for Win32 compiler version 17.0");
      sim::OutLine("Copyright (c) 1983,2004 Borland Software Corporation");
      break;
    case 100:
      sim::OutLine("Borland Delphi for Win32 compiler version 18.0");
      sim::OutLine("Copyright (c) 1983,2005 Borland Software Corporation");
      break;
    default:
      sim::OutLine("Borland Delphi Version 15.0");
      sim::OutLine("Copyright (c) 1983,2002 Borland Software Corporation");
      break;
  }
}

// Banners of the tools a build may run besides this compiler.
void PrintToolBanner(const std::string& tool, int version) {
  if (tool == "codegear") {
    sim::OutLine("CodeGear Delphi for Win32 compiler version 18.5");
    sim::OutLine("Copyright (c) 1983,2007 CodeGear");
  } else if (tool == "make") {
    sim::OutLine("MAKE Version 5.2  Copyright (c) 1987, 2000 Borland");
  } else {
    PrintBanner(version);
  }
}

// One line of every kind the installer's log tells apart, in all three languages.
void PrintShowcase(const std::string& projectName, const std::string& baseName) {
  sim::OutLine("\x01" "Making " + baseName);
  sim::OutLine("\t" "Project: " + projectName);
  sim::OutLine("\t" "Loaded rtl.dcp");
  sim::OutLine("[Hint] " + projectName + "(12): Private symbol 'FCount' declared but never used");
  for (const char* language : {"en", "de", "fr"}) sim::OutLine(projectName + "(12) " + kMessages.at(language).Hint);
  for (const char* language : {"en", "de", "fr"})
    sim::OutLine(projectName + "(14) " + kMessages.at(language).Warning);
  sim::OutLine("CodeGear Delphi for Win32 compiler version 18.5");
  sim::OutLine("MAKE Version 5.2  Copyright (c) 1987, 2000 Borland");
  sim::OutLine("  Copyright (c) 1983,2002 Borland Software Corporation");
}

// Starts a copy of this program that inherits the output handles, sleeps, writes and ends: it
// keeps the output open after the compiler itself has ended.
void StartGrandchild(const std::string& arguments) {
  wchar_t self[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --sim-grandchild " + sim::AnsiToWide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
  }
}

int RunGrandchild(int argc, wchar_t** argv) {
  const int delay = argc > 2 ? _wtoi(argv[2]) : 0;
  std::wstring text = L"grandchild done";
  if (argc > 3) {
    text.clear();
    for (int i = 3; i < argc; ++i) text += (i > 3 ? L" " : L"") + std::wstring(argv[i]);
  }
  ::Sleep(static_cast<DWORD>(delay));
  sim::OutLine(sim::WideToAnsi(text));
  return 0;
}

// About `bytes` bytes of the progress and hint lines a large library's compile prints.
void Flood(size_t bytes) {
  std::string batch;
  size_t total = 0;
  for (int unit = 1; total < bytes; ++unit) {
    char name[64];
    std::snprintf(name, sizeof name, "..\\..\\Source\\KorGeneratedUnit%04d.pas", unit);
    for (int line = 50; line <= 400 && total < bytes; line += 50) {
      std::string text = std::string(name) + "(" + std::to_string(line) + ")\r\n";
      if (line == 200 && unit % 4 == 0)
        text += std::string(name) + "(" + std::to_string(line) + ") Hint: Variable 'Index' is declared but never used in 'TKorList.Clear'\r\n";
      total += text.size();
      batch += text;
      if (batch.size() >= 4096) {
        sim::Out(batch);
        batch.clear();
      }
    }
  }
  sim::Out(batch);
}

// Long lines (warnings on machine-made identifiers of 2 to 20 KB) between short ones, about `bytes`
// in all: a compiler reporting on generated code.
void FloodLong(size_t bytes) {
  std::string batch;
  size_t total = 0;
  for (unsigned n = 1; total < bytes; ++n) {
    const size_t length = 2000 + (n * 7919u) % 18000;
    std::string text = "..\\..\\Source\\KorGenerated.pas(" + std::to_string(n) + ") Warning: Symbol '" +
                       std::string(length, static_cast<char>('A' + n % 26)) + "' is deprecated\r\n";
    text += "KorGenerated.pas(" + std::to_string(n) + ") Hint: Value assigned to 'I' never used\r\n";
    total += text.size();
    batch += text;
    if (batch.size() >= 4096) {
      sim::Out(batch);
      batch.clear();
    }
  }
  sim::Out(batch);
}

// Which console the compiler runs in: "console: none", or the processes attached to it other than
// this one, by id in increasing order ("console: 12 40"). Two runs printing the same list shared
// one console.
void PrintConsoleInfo() {
  DWORD ids[64] = {};
  const DWORD count = ::GetConsoleCP() == 0 ? 0 : ::GetConsoleProcessList(ids, 64);
  if (count == 0 || count > 64) {
    sim::OutLine("console: none");
    return;
  }
  std::vector<DWORD> others(ids, ids + count);
  std::erase(others, ::GetCurrentProcessId());
  std::sort(others.begin(), others.end());
  std::string text = "console:";
  for (const DWORD id : others) {
    text += ' ';
    text += std::to_string(id);
  }
  sim::OutLine(text);
}

// The system DLLs every package imports after its required packages, as the real linker's do.
const std::vector<std::string> kSystemImports = {"kernel32.dll", "user32.dll"};

// Writes the package module importing `imports`, with its PACKAGEINFO and, unless
// `withDescription` is false, its description.
bool WritePackage(const std::wstring& path, const std::vector<std::string>& imports, const std::string& packageInfo,
                  const std::wstring& description, bool withDescription) {
  if (!sim::WriteFileBytes(path, sim::PackageModuleImage(imports))) return false;
  std::vector<sim::TModuleResource> resources = {{L"PACKAGEINFO", packageInfo}};
  if (withDescription) resources.push_back({L"DESCRIPTION", sim::DescriptionData(description)});
  return sim::AddModuleResources(path, resources);
}

int LineCountOf(const TUnitFile& unit, int fallback, const sim::TVirtualStore& store) {
  if (unit.Missing) return fallback;
  if (const auto text = sim::ReadFileBytes(store.ForReading(unit.Path)))
    return static_cast<int>(sim::SplitLines(*text).size());
  return fallback;
}

// Of the file as the store shows it.
std::optional<ULONGLONG> LastWriteTime(const std::wstring& path, const sim::TVirtualStore& store) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(store.ForReading(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Whether `package` exists and was written after every one of `inputs` that exists.
bool IsUpToDate(const std::wstring& package, const std::vector<std::wstring>& inputs,
                const sim::TVirtualStore& store) {
  const auto built = LastWriteTime(package, store);
  if (!built) return false;
  for (const std::wstring& input : inputs) {
    const auto changed = LastWriteTime(input, store);
    if (changed && *changed >= *built) return false;
  }
  return true;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool HasExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos;
}

// Finding what the project needs, as the compiler reads it. A file not found ends the compile with
// the compiler's fatal line; `Failed` then holds that line.
struct TProjectFiles {
  std::vector<std::string> RequiredNames;     // the requires clause, in its order
  std::vector<std::string> RequiredPackages;  // the package files of those
  std::vector<TUnitFile> Units;
  std::vector<std::wstring> Inputs;  // everything the package is built from, for the up-to-date test
  std::string Failed;
};

TProjectFiles FindProjectFiles(const std::string& source, const std::wstring& projectFolder,
                               const std::string& projectName, const sim::TCompilerOptions& options,
                               const TMessages& messages, const sim::TVirtualStore& store) {
  const auto notFound = [&](const std::string& where, int line, const std::string& name) {
    return TProjectFiles{
        {}, {}, {}, {}, where + "(" + std::to_string(line) + ") " + messages.FileNotFound + "'" + name + "'"};
  };
  TProjectFiles files;

  // The compiler looks in the project's folder first, then where it writes compiled descriptions,
  // then on the unit path.
  std::vector<std::wstring> dcpFolders = {projectFolder, options.DcpOutputDir};
  dcpFolders.insert(dcpFolders.end(), options.UnitFolders.begin(), options.UnitFolders.end());
  // The linker takes the module's file name from the .dcp: the IDE's rtl is rtl70.bpl, not rtl.bpl.
  for (const sim::TClauseEntry& required : sim::ClauseEntries(source, "requires")) {
    const auto dcp = sim::FindInFolders(sim::AnsiToWide(required.Name + ".dcp"), dcpFolders, store);
    if (!dcp) return notFound(projectName, required.Line, required.Name + ".dcp");
    const auto text = sim::ReadFileBytes(store.ForReading(*dcp));
    files.RequiredNames.push_back(required.Name);
    files.RequiredPackages.push_back(sim::PackageFileOf(text.value_or(""), required.Name + ".bpl"));
  }

  std::vector<std::wstring> unitFolders = {projectFolder};
  unitFolders.insert(unitFolders.end(), options.UnitFolders.begin(), options.UnitFolders.end());
  for (const sim::TClauseEntry& contained : sim::ClauseEntries(source, "contains")) {
    TUnitFile unit{contained.Name, {}, contained.Path, false, false};
    if (!contained.Path.empty()) {
      unit.Path = sim::InFolder(projectFolder, sim::AnsiToWide(contained.Path));
      unit.Missing = !store.FileExists(unit.Path);
    } else {
      for (const std::wstring& folder : unitFolders) {
        const std::wstring unitSource = sim::InFolder(folder, sim::AnsiToWide(contained.Name + ".pas"));
        const std::wstring compiled = sim::InFolder(folder, sim::AnsiToWide(contained.Name + ".dcu"));
        if (store.FileExists(unitSource)) {
          unit.Path = unitSource;
          break;
        }
        if (store.FileExists(compiled)) {
          unit.Path = compiled;
          unit.Compiled = true;
          break;
        }
      }
      if (unit.Path.empty()) return notFound(projectName, contained.Line, contained.Name + ".dcu");
      unit.Shown = sim::WideToAnsi(unit.Path);
    }
    if (!unit.Missing) files.Inputs.push_back(unit.Path);

    if (!unit.Missing && !unit.Compiled) {
      // An include file lies beside the unit or on the include path; a name without extension
      // may be a .pas or an .inc file.
      std::vector<std::wstring> includeFolders = {FolderOf(unit.Path)};
      includeFolders.insert(includeFolders.end(), options.IncludeFolders.begin(), options.IncludeFolders.end());
      const auto text = sim::ReadFileBytes(store.ForReading(unit.Path));
      for (const sim::TIncludeDirective& include : sim::IncludeDirectives(sim::SplitLines(text.value_or("")))) {
        std::vector<std::string> names = {include.Name};
        if (!HasExtension(include.Name)) names = {include.Name, include.Name + ".pas", include.Name + ".inc"};
        std::optional<std::wstring> found;
        for (size_t i = 0; i < names.size() && !found; ++i)
          found = sim::FindInFolders(sim::AnsiToWide(names[i]), includeFolders, store);
        if (!found) return notFound(unit.Shown, include.Line, include.Name);
        files.Inputs.push_back(*found);
      }
    }
    files.Units.push_back(unit);
  }
  return files;
}

// What the package says of itself, as the real compiler writes it: its directives' flags, its
// requires clause, its own unit and the units of its contains clause; Delphi 2005 and later add
// the name of the package's .dcp.
std::string PackageInfoOf(const std::vector<std::string>& lines, const TProjectFiles& files, const std::string& name,
                          int version) {
  sim::TPackageInfoContent info;
  info.Flags = sim::kInfoDelphiPackage;
  if (sim::SwitchDirective(lines, "IMPLICITBUILD") == false) info.Flags |= sim::kInfoNeverBuild;
  if (sim::SwitchDirective(lines, "DESIGNONLY") == true) info.Flags |= sim::kInfoDesignOnly;
  if (sim::SwitchDirective(lines, "RUNONLY") == true) info.Flags |= sim::kInfoRunOnly;
  info.Requires = files.RequiredNames;
  info.Contains.push_back({name, sim::kUnitMain});
  for (const TUnitFile& unit : files.Units) info.Contains.push_back({unit.Name, sim::kUnitPackage});
  if (version >= 90) info.Trailer = name + ".dcp" + '\0';
  return sim::PackageInfoData(info);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"--sim-grandchild") return RunGrandchild(argc, argv);
  sim::AppendToCallLog();

  std::wstring projectArgument;
  std::vector<std::wstring> switches;
  for (const std::wstring& argument : sim::AnsiArguments()) {
    if (!argument.empty() && (argument[0] == L'-' || argument[0] == L'/')) switches.push_back(argument);
    else if (projectArgument.empty()) projectArgument = argument;
  }

  const int version = CompilerVersion();
  if (projectArgument.empty()) {
    PrintBanner(version);
    sim::OutLine("Syntax: dcc32 [options] filename [options]");
    return 1;
  }
  std::wstring project = projectArgument;
  if (project.find(L'.') == std::wstring::npos) project += L".dpk";
  const std::wstring projectFolder = FolderOf(project);
  const std::wstring fileName = project.substr(projectFolder.size());
  const std::wstring baseName = fileName.substr(0, fileName.find_last_of(L'.'));
  const std::string projectName = sim::WideToAnsi(fileName);

  // The .cfg beside the project supplies switches; those of the command line come after it.
  sim::TCompilerOptions options;
  if (const auto cfg = sim::ReadFileBytes(sim::InFolder(projectFolder, baseName + L".cfg")))
    for (const std::string& line : sim::SplitLines(*cfg)) sim::ApplySwitch(sim::AnsiToWide(line), options);
  for (const std::wstring& option : switches) sim::ApplySwitch(option, options);

  const auto source = sim::ReadFileBytes(project);
  const std::vector<std::string> lines = source ? sim::SplitLines(*source) : std::vector<std::string>();
  std::vector<std::string> directives = sim::DirectivesFromEnvironment(L"KVCL_SIM_DCC32");
  for (const std::string& line : lines)
    if (line.rfind("//SIM: ", 0) == 0) directives.push_back(line.substr(7));
  directives = sim::DirectivesFor(directives, sim::WideToAnsi(baseName));

  bool silent = false;
  for (const std::string& directive : directives)
    if (sim::SplitDirective(directive).first == "silent") silent = true;
  if (!silent) PrintBanner(version);
  if (!source) {
    sim::OutLine(std::string(kMessages.at("en").FileNotFound) + "'" + projectName + "'");
    return 1;
  }
  if (!silent) sim::OutLine(projectName + "(1)");

  std::string language = "en";
  bool withDescription = true;
  int linesPerUnit = 0;
  sim::TVirtualStore store;
  for (const std::string& directive : directives) {
    const auto [verb, argument] = sim::SplitDirective(directive);
    const TMessages& messages = kMessages.at(language);
    if (verb == "line") sim::OutLine(sim::Unescape(argument));
    else if (verb == "stderr") sim::Err(sim::Unescape(argument) + "\r\n");
    else if (verb == "raw") sim::Out(sim::Unescape(argument));
    else if (verb == "marked") sim::OutLine(std::string(1, '\x01') + sim::Unescape(argument));
    else if (verb == "tabbed") sim::OutLine(std::string(1, '\t') + sim::Unescape(argument));
    else if (verb == "banner") PrintToolBanner(argument, version);
    else if (verb == "showcase") PrintShowcase(projectName, sim::WideToAnsi(baseName));
    else if (verb == "lang" && kMessages.count(argument)) language = argument;
    else if (verb == "sleep") ::Sleep(static_cast<DWORD>(std::atoi(argument.c_str())));
    else if (verb == "flood") Flood(static_cast<size_t>(std::atoll(argument.c_str())));
    else if (verb == "floodlong") FloodLong(static_cast<size_t>(std::atoll(argument.c_str())));
    else if (verb == "consoleinfo") PrintConsoleInfo();
    else if (verb == "grandchild") StartGrandchild(argument);
    else if (verb == "nodescription") withDescription = false;
    else if (verb == "lines") linesPerUnit = std::atoi(argument.c_str());
    else if (verb == "virtualstore" && !argument.empty()) store = sim::TVirtualStore(sim::AnsiToWide(argument));
    // A crash's code (0xC0000005) too: the system reports it as the exit code.
    else if (verb == "exit") return static_cast<int>(std::strtoul(argument.c_str(), nullptr, 0));
    else if (verb == "hint") sim::OutLine(projectName + "(12) " + messages.Hint);
    else if (verb == "warning") sim::OutLine(projectName + "(14) " + messages.Warning);
    else if (verb == "error") {
      sim::OutLine(projectName + "(16) " + messages.Error);
      sim::OutLine(projectName + "(20) " + messages.CannotCompile + " '" + projectName + "'");
      return 1;
    } else if (verb == "fatal") {
      sim::OutLine(std::string(messages.FileNotFound) + "'Missing.dcu'");
      return 1;
    }
  }
  const TMessages& messages = kMessages.at(language);

  // The project's own resource, named by {$R *.res}, must lie beside it, as the real compiler wants:
  // an install that skipped or misplaced its resource step fails here.
  for (size_t index = 0; index < lines.size(); ++index) {
    std::string lower = lines[index];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("{$r *.res}") == std::string::npos) continue;
    const std::wstring resource = baseName + L".res";
    if (!sim::ReadFileBytes(store.ForReading(sim::InFolder(projectFolder, resource)))) {
      sim::OutLine(projectName + "(" + std::to_string(index + 1) + ") " + messages.FileNotFound + "'" +
                   sim::WideToAnsi(resource) + "'");
      return 1;
    }
  }

  TProjectFiles files = FindProjectFiles(*source, projectFolder, projectName, options, messages, store);
  if (!files.Failed.empty()) {
    sim::OutLine(files.Failed);
    return 1;
  }

  // A make finds nothing to do when the package is newer than the project and every file it is
  // built from; -B builds anyway.
  const std::wstring bpl = sim::InFolder(options.PackageOutputDir, baseName + L".bpl");
  files.Inputs.push_back(project);
  if (!options.BuildAll && IsUpToDate(bpl, files.Inputs, store)) {
    sim::OutLine(sim::WideToAnsi(baseName) + ".bpl is up to date.");
    if (!silent)
      sim::OutLine(std::to_string(lines.size()) + " lines, 0.01 seconds, 0 bytes code, 0 bytes data.");
    return 0;
  }

  int totalLines = static_cast<int>(lines.size());
  for (const TUnitFile& unit : files.Units) {
    if (unit.Compiled) continue;
    const int count = linesPerUnit > 0 ? linesPerUnit : LineCountOf(unit, 200, store);
    for (int line = 50; line < count; line += 50)
      if (!silent) sim::OutLine(unit.Shown + "(" + std::to_string(line) + ")");
    if (!silent) sim::OutLine(unit.Shown + "(" + std::to_string(count) + ")");
    totalLines += count;
  }
  if (!silent) sim::OutLine(projectName + "(" + std::to_string(lines.size()) + ")");

  // The compiled units, the package and its compiled description.
  for (const TUnitFile& unit : files.Units) {
    if (unit.Compiled) continue;
    const std::wstring dcu = sim::InFolder(options.UnitOutputDir, sim::AnsiToWide(unit.Name) + L".dcu");
    if (!sim::WriteFileBytes(store.ForWriting(dcu), "DCU " + unit.Name)) {
      sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(dcu) + "'");
      return 1;
    }
  }
  if (!silent) sim::OutLine("Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland");
  bool found = false;
  const std::wstring description = sim::AnsiToWide(sim::ProjectDescription(lines, found));
  std::vector<std::string> imports = files.RequiredPackages;
  imports.insert(imports.end(), kSystemImports.begin(), kSystemImports.end());
  const std::string packageInfo = PackageInfoOf(lines, files, sim::WideToAnsi(baseName), version);
  if (!store.FolderExists(options.PackageOutputDir.empty() ? L"." : options.PackageOutputDir) ||
      !WritePackage(store.ForWriting(bpl), imports, packageInfo, description, withDescription && found)) {
    sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(bpl) + "'");
    return 1;
  }
  const std::wstring dcp = sim::InFolder(options.DcpOutputDir, baseName + L".dcp");
  const std::string packageName = sim::WideToAnsi(baseName);
  if (!sim::WriteFileBytes(store.ForWriting(dcp), sim::CompiledDescriptionText(packageName, packageName + ".bpl"))) {
    sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(dcp) + "'");
    return 1;
  }
  if (!silent)
    sim::OutLine(std::to_string(totalLines) + " lines, 0.42 seconds, " + std::to_string(totalLines * 37) +
                 " bytes code, " + std::to_string(totalLines * 3) + " bytes data.");
  return 0;
}
