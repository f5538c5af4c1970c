// The option files' contents, line by line: the .dof sections, the .bdsproj XML with a new GUID
// each, and the .cfg switches.

#include "ProjectOptionFiles.h"

#include "InstallerUtils.h"
#include "TextFiles.h"

#include <functional>

namespace {

using TLines = std::vector<std::wstring>;

// Writes one file per project, runtime first, with the given extension and contents.
std::vector<std::wstring> WriteForEachProject(
    const TPackageBuild& build, const wchar_t* extension,
    const std::function<TLines(const std::wstring& projectName, bool runtime)>& contents) {
  std::vector<std::wstring> written;
  for (const TPackageProject& project : build.Projects()) {
    const std::wstring path = build.ProjectsDir() + project.Name + extension;
    WriteAnsiTextFile(path, contents(project.Name, project.Runtime));
    written.push_back(path);
  }
  return written;
}

TLines DofLines(const TPackageBuild& build) {
  TLines lines;
  if (build.Compiler.Version == kDelphi7)
    lines = {L"[Compiler]", L"UnsafeType=0", L"UnsafeCode=0", L"UnsafeCast=0"};
  lines.push_back(L"[Directories]");
  lines.push_back(L"UnitOutputDir=..\\..\\Packages\\" + build.Tags.FolderTag + L"\\dcu");
  lines.push_back(L"SearchPath=..\\..\\Source;..\\..\\Resources");
  return lines;
}

// Builds the entry lines of one section of the XML project file.
class TBdsprojSection {
public:
  TBdsprojSection(TLines& lines, std::wstring tag, bool typed) : lines_(lines), tag_(std::move(tag)), typed_(typed) {}

  void Entry(const std::wstring& name, const std::wstring& type, const std::wstring& value) {
    std::wstring line = L"      <" + tag_ + L" Name=\"" + name + L"\"";
    if (typed_) line += L" Type=\"" + type + L"\"";
    lines_.push_back(line + L">" + value + L"</" + tag_ + L">");
  }
  void String(const std::wstring& name, const std::wstring& value = {}) { Entry(name, L"String", value); }
  void Integer(const std::wstring& name, int value) { Entry(name, L"Integer", std::to_wstring(value)); }
  void Boolean(const std::wstring& name, bool value) { Entry(name, L"Boolean", value ? L"True" : L"False"); }

private:
  TLines& lines_;
  std::wstring tag_;
  bool typed_;
};

// The compiler's one-letter switches in the order the IDE stores them.
constexpr struct {
  const wchar_t* Name;
  int Value;
} kLetterSwitches[] = {
    {L"A", 8}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"E", 0}, {L"F", 0}, {L"G", 1}, {L"H", 1}, {L"I", 1},
    {L"J", 1}, {L"K", 0}, {L"L", 0}, {L"M", 0}, {L"N", 1}, {L"O", 1}, {L"P", 1}, {L"Q", 0}, {L"R", 1},
    {L"S", 0}, {L"T", 0}, {L"U", 0}, {L"V", 1}, {L"W", 0}, {L"X", 1}, {L"Y", 0}, {L"Z", 1},
};

// Compiler warnings, all switched on.
constexpr const wchar_t* kWarnings[] = {
    L"SymbolDeprecated", L"SymbolLibrary", L"SymbolPlatform", L"SymbolExperimental", L"UnitLibrary",
    L"UnitPlatform", L"UnitDeprecated", L"UnitExperimental", L"HResultCompat", L"HidingMember",
    L"HiddenVirtual", L"Garbage", L"BoundsError", L"ZeroNilCompat", L"StringConstTruncated",
    L"ForLoopVarVarPar", L"TypedConstVarPar", L"AsgToTypedConst", L"CaseLabelRange", L"ForVariable",
    L"ConstructingAbstract", L"ComparisonFalse", L"ComparisonTrue", L"ComparingSignedUnsigned",
    L"CombiningSignedUnsigned", L"UnsupportedConstruct", L"FileOpen", L"FileOpenUnitSrc", L"BadGlobalSymbol",
    L"DuplicateConstructorDestructor", L"InvalidDirective", L"PackageNoLink", L"PackageThreadVar",
    L"ImplicitImport", L"HPPEMITIgnored", L"NoRetVal", L"UseBeforeDef", L"ForLoopVarUndef",
    L"UnitNameMismatch", L"NoCFGFileFound", L"MessageDirective", L"ImplicitVariants", L"UnicodeToLocale",
    L"LocaleToUnicode", L"ImagebaseMultiple", L"SuspiciousTypecast", L"PrivatePropAccessor", L"UnsafeType",
    L"UnsafeCode", L"UnsafeCast", L"OptionTruncated", L"WideCharReduced", L"DuplicatesIgnored",
};

TLines BdsprojLines(const std::wstring& mainSource, const std::wstring& description) {
  TLines lines{L"<?xml version=\"1.0\" encoding=\"utf-8\"?>", L"<BorlandProject>", L"  <PersonalityInfo>",
               L"    <Option>"};
  TBdsprojSection option(lines, L"Option", true);
  option.String(L"Personality", L"Delphi.Personality");
  option.String(L"ProjectType");
  option.String(L"Version", L"1.0");
  option.String(L"GUID", NewGuidText());
  lines.insert(lines.end(), {L"    </Option>", L"  </PersonalityInfo>", L"  <Delphi.Personality>", L"    <Source>"});
  TBdsprojSection(lines, L"Source", true).String(L"MainSource", mainSource);
  lines.insert(lines.end(), {L"    </Source>", L"    <FileVersion>"});
  TBdsprojSection(lines, L"FileVersion", true).String(L"Version", L"9.0");
  lines.insert(lines.end(), {L"    </FileVersion>", L"    <Compiler>"});

  TBdsprojSection compiler(lines, L"Compiler", true);
  for (const auto& letter : kLetterSwitches) compiler.Integer(letter.Name, letter.Value);
  compiler.Boolean(L"ShowHints", true);
  compiler.Boolean(L"ShowWarnings", true);
  compiler.String(L"UnitAliases", L"WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE;");
  compiler.String(L"NamespacePrefix");
  compiler.Boolean(L"GenerateDocumentation", false);
  compiler.String(L"DefaultNamespace");
  for (const wchar_t* warning : kWarnings) compiler.Boolean(warning, true);
  lines.insert(lines.end(), {L"    </Compiler>", L"    <Linker>"});

  TBdsprojSection linker(lines, L"Linker", true);
  linker.Integer(L"MapFile", 0);
  linker.Integer(L"OutputObjs", 0);
  linker.Integer(L"ConsoleApp", 1);
  linker.Boolean(L"DebugInfo", false);
  linker.Boolean(L"RemoteSymbols", false);
  linker.Boolean(L"GenerateDRC", false);
  linker.Integer(L"MinStackSize", 16384);
  linker.Integer(L"MaxStackSize", 1048576);
  linker.Integer(L"ImageBase", 4194304);
  linker.String(L"ExeDescription", description);
  lines.insert(lines.end(), {L"    </Linker>", L"    <Directories>"});

  TBdsprojSection directories(lines, L"Directories", true);
  for (const wchar_t* name : {L"OutputDir", L"UnitOutputDir", L"PackageDLLOutputDir", L"PackageDCPOutputDir",
                              L"SearchPath", L"Packages", L"Conditionals", L"DebugSourceDirs"})
    directories.String(name);
  directories.Boolean(L"UsePackages", false);
  lines.insert(lines.end(), {L"    </Directories>", L"    <Parameters>"});

  TBdsprojSection parameters(lines, L"Parameters", true);
  parameters.String(L"RunParams");
  parameters.String(L"HostApplication");
  parameters.String(L"Launcher");
  parameters.Boolean(L"UseLauncher", false);
  parameters.String(L"DebugCWD");
  parameters.String(L"RemoteHost");
  parameters.String(L"RemotePath");
  parameters.String(L"RemoteLauncher");
  parameters.String(L"RemoteCWD");
  parameters.Boolean(L"RemoteDebug", false);
  lines.insert(lines.end(), {L"    </Parameters>", L"    <Language>"});

  TBdsprojSection language(lines, L"Language", true);
  language.String(L"ActiveLang");
  language.String(L"ProjectLang", L"$00000000");
  language.String(L"RootDir");
  lines.insert(lines.end(), {L"    </Language>", L"    <VersionInfo>"});

  TBdsprojSection versionInfo(lines, L"VersionInfo", false);
  const std::pair<const wchar_t*, const wchar_t*> versionValues[] = {
      {L"IncludeVerInfo", L"True"}, {L"AutoIncBuild", L"False"}, {L"MajorVer", L"3"},   {L"MinorVer", L"40"},
      {L"Release", L"0"},           {L"Build", L"0"},            {L"Debug", L"False"},  {L"PreRelease", L"False"},
      {L"Special", L"False"},       {L"Private", L"False"},      {L"DLL", L"False"},    {L"Locale", L"1053"},
      {L"CodePage", L"1252"},
  };
  for (const auto& [name, value] : versionValues) versionInfo.Entry(name, {}, value);
  lines.insert(lines.end(), {L"    </VersionInfo>", L"  </Delphi.Personality>", L"</BorlandProject>"});
  return lines;
}

TLines CfgLines(const TPackageBuild& build) {
  TLines lines{L"-$A8", L"-$B-", L"-$C+", L"-$D+", L"-$E-", L"-$F-", L"-$G+", L"-$H+", L"-$I+",
               L"-$J-", L"-$K-", L"-$L+", L"-$M-", L"-$N+", L"-$O+", L"-$P+", L"-$Q-", L"-$R-",
               L"-$S-", L"-$T-", L"-$U-", L"-$V+", L"-$W-", L"-$X+", L"-$YD", L"-$Z1",
               L"-cg", L"-H+", L"-W+", L"-M", L"-$M16384,1048576", L"-K$00400000"};
  const TCfgOutputFolders output = CfgOutputFolders(build);
  lines.push_back(L"-N\"" + output.Units + L"\"");
  lines.push_back(L"-LE\"" + output.Packages + L"\"");
  lines.push_back(L"-LN\"" + output.Packages + L"\"");
  lines.push_back(L"-Z");
  if (build.Compiler.Version > kDelphi7) {
    lines.push_back(L"-w-UNSAFE_TYPE");
    lines.push_back(L"-w-UNSAFE_CODE");
    lines.push_back(L"-w-UNSAFE_CAST");
  }
  if (build.PathsInCfg) {
    lines.push_back(L"-U\"" + build.Compiler.SearchPath + L"\"");
    lines.push_back(L"-I\"" + build.Compiler.BrowsingPath + L"\"");
  }
  return lines;
}

}  // namespace

TCfgOutputFolders CfgOutputFolders(const TPackageBuild& build) {
  std::wstring packageDir = build.Compiler.BplDir;
  if (!packageDir.empty() && packageDir.back() == L'\\') packageDir.pop_back();
  return {packageDir, build.LibraryDir + L"Packages\\" + build.Tags.FolderTag + L"\\dcu"};
}

std::vector<std::wstring> WriteDofFiles(const TPackageBuild& build) {
  const TLines lines = DofLines(build);
  return WriteForEachProject(build, L".dof", [&](const std::wstring&, bool) { return lines; });
}

std::vector<std::wstring> WriteBdsprojFiles(const TPackageBuild& build) {
  return WriteForEachProject(build, L".bdsproj", [&](const std::wstring& name, bool runtime) {
    const std::wstring description = ReadPackageDescription(build.ProjectsDir() + name + L".dpk", runtime);
    return BdsprojLines(name + L".dpk", description);
  });
}

std::vector<std::wstring> WriteCfgFiles(const TPackageBuild& build) {
  const TLines lines = CfgLines(build);
  return WriteForEachProject(build, L".cfg", [&](const std::wstring&, bool) { return lines; });
}
