// The installer program runs from a folder full of other people's files, where a DLL may be
// planted. The loader loads the program's imports before the program can restrict the DLL search,
// and looks in the program's own folder first for any DLL the system does not keep as a known DLL:
// so the program imports only known DLLs, and the common controls, which its manifest binds to
// the system's own side-by-side assembly.

#include "ModuleImports.h"
#include "TestSupport.h"
#include "vcl/OwnedHandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

std::wstring InstallerPath() { return test::BinFolder() + L"KVCLInstall.exe"; }

// The system's KnownDLLs: always taken from the system folder, never looked for elsewhere.
constexpr const char* kKnownDlls[] = {
    "kernel32.dll", "user32.dll",   "gdi32.dll",   "advapi32.dll", "shell32.dll", "ole32.dll",   "oleaut32.dll",
    "msvcrt.dll",   "comdlg32.dll", "shlwapi.dll", "rpcrt4.dll",   "sechost.dll", "combase.dll", "imm32.dll",
    "ws2_32.dll",   "setupapi.dll", "psapi.dll",   "normaliz.dll", "nsi.dll",     "imagehlp.dll", "wldap32.dll",
    "clbcatq.dll",  "coml2.dll",    "msctf.dll",   "difxapi.dll",  "gdiplus.dll", "shcore.dll"};
// Not a known DLL, but bound by the manifest (checked below) to the system's assembly.
constexpr char kCommonControls[] = "comctl32.dll";

bool Allowed(const std::string& name) {
  if (::lstrcmpiA(name.c_str(), kCommonControls) == 0) return true;
  for (const char* known : kKnownDlls)
    if (::lstrcmpiA(name.c_str(), known) == 0) return true;
  return false;
}

TEST(ProgramImports, OnlyKnownDllsAndTheCommonControls) {
  const TModuleImports imports = ReadModuleImportsFromFile(InstallerPath());
  ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
  ASSERT_FALSE(imports.Names.empty());
  for (const std::string& name : imports.Names) EXPECT_TRUE(Allowed(name)) << name << " is not a known DLL";
}

// The attributes of each assemblyIdentity inside a dependentAssembly of the manifest.
std::vector<std::map<std::string, std::string>> DependentAssemblies(const std::string& manifest) {
  std::vector<std::map<std::string, std::string>> identities;
  const std::regex dependent("<dependentAssembly>\\s*<assemblyIdentity([^>]*)/>");
  const std::regex attribute("([A-Za-z]+)\\s*=\\s*\"([^\"]*)\"");
  for (std::sregex_iterator it(manifest.begin(), manifest.end(), dependent), end; it != end; ++it) {
    const std::string attributes = (*it)[1];
    std::map<std::string, std::string>& identity = identities.emplace_back();
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
      identity[(*a)[1]] = (*a)[2];
  }
  return identities;
}

TEST(ProgramImports, ManifestTakesTheCommonControlsFromTheSystemsAssembly) {
  const vcl::TModuleHandle program(
      ::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(program) << ::GetLastError();
  // The manifest the loader reads for a program.
  const HRSRC resource = ::FindResourceW(program.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_NE(resource, nullptr) << ::GetLastError();
  const auto* text = static_cast<const char*>(::LockResource(::LoadResource(program.Get(), resource)));
  ASSERT_NE(text, nullptr);
  const std::string manifest(text, ::SizeofResource(program.Get(), resource));

  bool commonControls6 = false;
  for (const auto& identity : DependentAssemblies(manifest)) {
    if (identity.count("name") == 0 || identity.at("name") != "Microsoft.Windows.Common-Controls") continue;
    EXPECT_EQ(identity.count("type") ? identity.at("type") : "", "win32");
    EXPECT_EQ(identity.count("version") ? identity.at("version") : "", "6.0.0.0");
    EXPECT_EQ(identity.count("publicKeyToken") ? identity.at("publicKeyToken") : "", "6595b64144ccf1df");
    commonControls6 = true;
  }
  EXPECT_TRUE(commonControls6) << manifest;
}

}  // namespace
