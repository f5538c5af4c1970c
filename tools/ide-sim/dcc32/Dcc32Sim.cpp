// Stand-in for the IDE's command-line package compiler DCC32.EXE.
//
//   DCC32.EXE [-U"paths"] [-I"paths"] [other switches] Project.dpk
//
// Reads Project.cfg in the working folder (-N unit folder, -LE package folder, -LN compiled
// description folder) and the project (its {$DESCRIPTION '...'} and contains clause), prints what a
// compiler prints (banner, progress lines, messages, the linker's line, a summary), and writes the
// package: Project.bpl, a real PE module carrying the description as RCDATA "DESCRIPTION" (a
// zero-terminated UTF-16 text), and Project.dcp. Exit code 0 on success, 1 on a failed compile.
//
// Directives (KVCL_SIM_DCC32, and "//SIM: directive" lines of the project) script the run; see the
// README beside this folder.

#include "../common/SimCommon.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace {

struct TOptions {
  std::wstring Project;
  std::wstring UnitOutputDir;     // -N
  std::wstring PackageOutputDir;  // -LE
  std::wstring DcpOutputDir;      // -LN
};

struct TUnit {
  std::string Name;
  std::string Path;  // as written in the contains clause
};

// The messages the compiler can print, in the three languages of its localised versions.
struct TMessages {
  const char* Hint;
  const char* Warning;
  const char* Error;
  const char* Fatal;
  const char* CannotCompile;
};
const std::map<std::string, TMessages> kMessages = {
    {"en",
     {"Hint: Value assigned to 'I' never used", "Warning: Comparison always evaluates to True",
      "Error: Undeclared identifier: 'X'", "Fatal: File not found: 'Missing.dcu'",
      "Fatal: Could not compile used unit"}},
    {"de",
     {"Hinweis: Auf 'I' zugewiesener Wert wird niemals benutzt", "Warnung: Vergleich ergibt immer True",
      "Fehler: Undefinierter Bezeichner: 'X'", "Schwerwiegend: Datei nicht gefunden: 'Missing.dcu'",
      "Schwerwiegend: Verwendete Unit konnte nicht compiliert werden"}},
    {"fr",
     {"Suggestion: La valeur affect\xE9" "e \xE0 'I' n'est jamais utilis\xE9" "e",
      "Avertissement: La comparaison est toujours \xE9valu\xE9" "e \xE0 True",
      "Erreur: Identificateur non d\xE9" "clar\xE9 : 'X'", "Fatale: Fichier non trouv\xE9 : 'Missing.dcu'",
      "Fatale: Impossible de compiler l'unit\xE9 utilis\xE9" "e"}},
};

std::wstring StripQuotes(std::wstring value) {
  if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
  return value;
}

void ApplySwitch(const std::wstring& option, TOptions& options) {
  if (option.size() < 2 || (option[0] != L'-' && option[0] != L'/')) return;
  const std::wstring body = option.substr(1);
  if (body.rfind(L"LE", 0) == 0) options.PackageOutputDir = StripQuotes(body.substr(2));
  else if (body.rfind(L"LN", 0) == 0) options.DcpOutputDir = StripQuotes(body.substr(2));
  else if (body.rfind(L"N", 0) == 0) options.UnitOutputDir = StripQuotes(body.substr(1));
}

// The description of the project: the quoted text of its {$DESCRIPTION '...'} directive.
std::string ProjectDescription(const std::vector<std::string>& lines, bool& found) {
  found = false;
  for (const std::string& line : lines) {
    const size_t at = line.find("{$DESCRIPTION");
    if (at == std::string::npos) continue;
    size_t i = line.find('\'', at);
    if (i == std::string::npos) return {};
    std::string text;
    for (++i; i < line.size(); ++i) {
      if (line[i] != '\'') text += line[i];
      else if (i + 1 < line.size() && line[i + 1] == '\'') text += line[++i];
      else break;
    }
    found = true;
    return text;
  }
  return {};
}

// Units of the contains clause: "Name in 'path'" entries up to the closing semicolon.
std::vector<TUnit> ContainedUnits(const std::vector<std::string>& lines) {
  std::vector<TUnit> units;
  bool inContains = false;
  for (const std::string& line : lines) {
    if (line.rfind("contains", 0) == 0) { inContains = true; continue; }
    if (!inContains) continue;
    const size_t in = line.find(" in '");
    if (in != std::string::npos) {
      const size_t start = line.find_first_not_of(" \t");
      const size_t end = line.find('\'', in + 5);
      units.push_back({line.substr(start, in - start), line.substr(in + 5, end - in - 5)});
    }
    if (line.find(';') != std::string::npos) break;
  }
  return units;
}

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

bool FolderExists(const std::wstring& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

// Writes the package module: the stub DLL carried in this program's resources, plus the
// description resource unless `withDescription` is false.
bool WritePackage(const std::wstring& path, const std::wstring& description, bool withDescription) {
  const HRSRC found = ::FindResourceW(nullptr, L"PKGSTUB", MAKEINTRESOURCEW(10));
  const HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  if (loaded == nullptr) return false;
  const auto* stub = static_cast<const char*>(::LockResource(loaded));
  if (!sim::WriteFileBytes(path, std::string_view(stub, ::SizeofResource(nullptr, found)))) return false;
  if (!withDescription) return true;
  const HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
  if (update == nullptr) return false;
  const BOOL added = ::UpdateResourceW(update, MAKEINTRESOURCEW(10), L"DESCRIPTION",
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       const_cast<wchar_t*>(description.c_str()),
                                       static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t)));
  return ::EndUpdateResourceW(update, added ? FALSE : TRUE) && added;
}

int LineCountOf(const std::wstring& projectFolder, const TUnit& unit, int fallback) {
  if (const auto text = sim::ReadFileBytes(InFolder(projectFolder, sim::AnsiToWide(unit.Path))))
    return static_cast<int>(sim::SplitLines(*text).size());
  return fallback;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"--sim-grandchild") return RunGrandchild(argc, argv);

  TOptions options;
  std::vector<std::wstring> switches;
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (!argument.empty() && (argument[0] == L'-' || argument[0] == L'/')) switches.push_back(argument);
    else if (options.Project.empty()) options.Project = argument;
  }

  std::vector<std::string> directives = sim::DirectivesFromEnvironment(L"KVCL_SIM_DCC32");
  const int version = CompilerVersion();

  if (options.Project.empty()) {
    PrintBanner(version);
    sim::OutLine("Syntax: dcc32 [options] filename [options]");
    return 1;
  }
  std::wstring project = options.Project;
  if (project.find(L'.') == std::wstring::npos) project += L".dpk";
  const std::wstring projectFolder = project.find_last_of(L"\\/") == std::wstring::npos
                                         ? std::wstring()
                                         : project.substr(0, project.find_last_of(L"\\/") + 1);
  const std::wstring fileName = project.substr(projectFolder.size());
  const std::wstring baseName = fileName.substr(0, fileName.find_last_of(L'.'));

  // The .cfg beside the project supplies switches; those of the command line come after it.
  if (const auto cfg = sim::ReadFileBytes(InFolder(projectFolder, baseName + L".cfg")))
    for (const std::string& line : sim::SplitLines(*cfg)) ApplySwitch(sim::AnsiToWide(line), options);
  for (const std::wstring& option : switches) ApplySwitch(option, options);

  const auto source = sim::ReadFileBytes(project);
  std::vector<std::string> lines = source ? sim::SplitLines(*source) : std::vector<std::string>();
  for (const std::string& line : lines)
    if (line.rfind("//SIM: ", 0) == 0) directives.push_back(line.substr(7));

  bool silent = false;
  for (const std::string& directive : directives)
    if (sim::SplitDirective(directive).first == "silent") silent = true;
  if (!silent) PrintBanner(version);
  if (!source) {
    sim::OutLine("Fatal: File not found: '" + sim::WideToAnsi(fileName) + "'");
    return 1;
  }

  const std::string projectName = sim::WideToAnsi(fileName);
  if (!silent) sim::OutLine(projectName + "(1)");

  std::string language = "en";
  bool withDescription = true;
  int linesPerUnit = 0;
  for (const std::string& directive : directives) {
    const auto [verb, argument] = sim::SplitDirective(directive);
    const TMessages& messages = kMessages.at(language);
    if (verb == "line") sim::OutLine(sim::Unescape(argument));
    else if (verb == "stderr") sim::Err(sim::Unescape(argument) + "\r\n");
    else if (verb == "raw") sim::Out(sim::Unescape(argument));
    else if (verb == "lang" && kMessages.count(argument)) language = argument;
    else if (verb == "sleep") ::Sleep(static_cast<DWORD>(std::atoi(argument.c_str())));
    else if (verb == "flood") Flood(static_cast<size_t>(std::atoll(argument.c_str())));
    else if (verb == "grandchild") StartGrandchild(argument);
    else if (verb == "nodescription") withDescription = false;
    else if (verb == "lines") linesPerUnit = std::atoi(argument.c_str());
    else if (verb == "exit") return std::atoi(argument.c_str());
    else if (verb == "hint") sim::OutLine(projectName + "(12) " + messages.Hint);
    else if (verb == "warning") sim::OutLine(projectName + "(14) " + messages.Warning);
    else if (verb == "error") {
      sim::OutLine(projectName + "(16) " + messages.Error);
      sim::OutLine(projectName + "(20) " + messages.CannotCompile + " '" + projectName + "'");
      return 1;
    } else if (verb == "fatal") {
      sim::OutLine(messages.Fatal);
      return 1;
    }
  }

  // The project's own resource, named by {$R *.res}, must lie beside it, as the real compiler wants:
  // an install that skipped or misplaced its resource step fails here.
  for (size_t index = 0; index < lines.size(); ++index) {
    std::string lower = lines[index];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("{$r *.res}") == std::string::npos) continue;
    const std::wstring resource = baseName + L".res";
    if (!sim::ReadFileBytes(InFolder(projectFolder, resource))) {
      sim::OutLine(projectName + "(" + std::to_string(index + 1) + ") Fatal: File not found: '" +
                   sim::WideToAnsi(resource) + "'");
      return 1;
    }
  }

  int totalLines = static_cast<int>(lines.size());
  for (const TUnit& unit : ContainedUnits(lines)) {
    const int count = linesPerUnit > 0 ? linesPerUnit : LineCountOf(projectFolder, unit, 200);
    for (int line = 50; line < count; line += 50)
      if (!silent) sim::OutLine(unit.Path + "(" + std::to_string(line) + ")");
    if (!silent) sim::OutLine(unit.Path + "(" + std::to_string(count) + ")");
    totalLines += count;
  }
  if (!silent) sim::OutLine(projectName + "(" + std::to_string(lines.size()) + ")");

  // The compiled units, the package and its compiled description.
  for (const TUnit& unit : ContainedUnits(lines)) {
    const std::wstring dcu = InFolder(options.UnitOutputDir, sim::AnsiToWide(unit.Name) + L".dcu");
    if (!sim::WriteFileBytes(dcu, "DCU " + unit.Name)) {
      sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(dcu) + "'");
      return 1;
    }
  }
  if (!silent) sim::OutLine("Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland");
  bool found = false;
  const std::wstring description = sim::AnsiToWide(ProjectDescription(lines, found));
  const std::wstring bpl = InFolder(options.PackageOutputDir, baseName + L".bpl");
  if (!FolderExists(options.PackageOutputDir.empty() ? L"." : options.PackageOutputDir) ||
      !WritePackage(bpl, description, withDescription && found)) {
    sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(bpl) + "'");
    return 1;
  }
  const std::wstring dcp = InFolder(options.DcpOutputDir, baseName + L".dcp");
  if (!sim::WriteFileBytes(dcp, "DCP " + sim::WideToAnsi(baseName))) {
    sim::OutLine("Fatal: Could not create output file '" + sim::WideToAnsi(dcp) + "'");
    return 1;
  }
  if (!silent)
    sim::OutLine(std::to_string(totalLines) + " lines, 0.42 seconds, " + std::to_string(totalLines * 37) +
                 " bytes code, " + std::to_string(totalLines * 3) + " bytes data.");
  return 0;
}
