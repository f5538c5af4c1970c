// The packages' version resource scripts, written line by line in the system code page, and their
// compiling with brcc32, one after the other.

#include "VersionResources.h"

#include "CommandRunner.h"
#include "InstallerUtils.h"
#include "TextFiles.h"
#include "vcl/SysUtils.h"

namespace {

std::vector<std::wstring> ScriptLines(const std::wstring& description, const std::wstring& projectName) {
  const auto value = [](const wchar_t* name, const std::wstring& text) {
    return L"              VALUE \"" + std::wstring(name) + L"\", \"" + text + L"\\0\"";
  };
  return {
      L"VS_VERSION_INFO VERSIONINFO",
      L"FILEVERSION 0,0,6,0",
      L"PRODUCTVERSION 0,0,6,0",
      L" FILEFLAGSMASK VS_FFI_FILEFLAGSMASK",
      L"#ifdef _DEBUG",
      L" FILEFLAGS VS_FF_DEBUG",
      L"#else",
      L" FILEFLAGS 0x0L",
      L"#endif",
      L" FILEOS VOS__WINDOWS32",
      L" FILETYPE VFT_DLL",
      L" FILESUBTYPE 0x0L",
      L"BEGIN",
      L"    BLOCK \"StringFileInfo\"",
      L"    BEGIN",
      L"         BLOCK \"040904E4\"",
      L"         BEGIN",
      value(L"CompanyName", L"Korrin Project"),
      value(L"FileDescription", description),
      value(L"FileVersion", L"0.0.6.0"),
      value(L"InternalName", projectName),
      value(L"LegalCopyright", kLegalCopyright),
      value(L"OriginalFilename", projectName + L".bpl"),
      value(L"ProductName", L"Korrin Visual Component Library"),
      value(L"ProductVersion", L"0.0 Build 0"),
      L"         END",
      L"    END",
      L"    BLOCK \"VarFileInfo\" ",
      L"    BEGIN",
      L"         VALUE \"Translation\", 0x0409, 1252",
      L"    END",
      L"END",
  };
}

}  // namespace

std::vector<std::wstring> VersionResourcePaths(const TPackageBuild& build) {
  std::vector<std::wstring> paths;
  for (const TPackageProject& project : build.Projects()) paths.push_back(build.ProjectsDir() + project.Name + L".RC");
  return paths;
}

std::vector<std::wstring> WriteVersionResources(const TPackageBuild& build) {
  std::vector<std::wstring> written;
  for (const TPackageProject& project : build.Projects()) {
    const std::wstring description =
        ReadPackageDescription(build.ProjectsDir() + project.Name + L".dpk", project.Runtime);
    const std::wstring path = build.ProjectsDir() + project.Name + L".RC";
    WriteAnsiTextFile(path, ScriptLines(description, project.Name));
    written.push_back(path);
  }
  return written;
}

void CompileVersionResources(const TPackageBuild& build, IBuildHost& host) {
  const std::wstring compiler = L"\"" + build.Compiler.RootDir + L"\\Bin\\brcc32.exe\"";
  std::wstring folder = build.ProjectsDir();
  folder.pop_back();
  for (const std::wstring& script : VersionResourcePaths(build)) {
    const std::wstring name = vcl::ExtractFileName(script);
    RunAndCapture(compiler + L" -r " + name, folder, host);
    host.LogLine(L"BRCC32> Compiling " + name + L"...");
    host.ProcessMessages();
    host.StepProgress();
  }
}
