// The installer program runs from a folder full of other people's files, where a DLL may be
// planted. The loader loads the program's imports before the program can restrict the DLL search,
// and looks in the program's own folder first for any DLL the system does not keep as a known DLL:
// so the program imports only known DLLs, and the common controls, which its manifest binds to
// the system's own side-by-side assembly. The manifest names the processor the program is built for.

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

// The attributes of each assemblyIdentity the pattern finds in the manifest (its group 1).
std::vector<std::map<std::string, std::string>> Identities(const std::string& manifest, const std::regex& pattern) {
  std::vector<std::map<std::string, std::string>> identities;
  const std::regex attribute("([A-Za-z]+)\\s*=\\s*\"([^\"]*)\"");
  for (std::sregex_iterator it(manifest.begin(), manifest.end(), pattern), end; it != end; ++it) {
    const std::string attributes = (*it)[1];
    std::map<std::string, std::string>& identity = identities.emplace_back();
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a)
      identity[(*a)[1]] = (*a)[2];
  }
  return identities;
}

// The manifest the loader reads for the program, or "" when it has none.
std::string InstallerManifest() {
  const vcl::TModuleHandle program(
      ::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!program) return "";
  const HRSRC resource = ::FindResourceW(program.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (resource == nullptr) return "";
  const auto* text = static_cast<const char*>(::LockResource(::LoadResource(program.Get(), resource)));
  return text != nullptr ? std::string(text, ::SizeofResource(program.Get(), resource)) : "";
}

TEST(ProgramImports, ManifestTakesTheCommonControlsFromTheSystemsAssembly) {
  const std::string manifest = InstallerManifest();
  ASSERT_FALSE(manifest.empty());

  bool commonControls6 = false;
  for (const auto& identity : Identities(manifest, std::regex("<dependentAssembly>\\s*<assemblyIdentity([^>]*)/>"))) {
    if (identity.count("name") == 0 || identity.at("name") != "Microsoft.Windows.Common-Controls") continue;
    EXPECT_EQ(identity.count("type") ? identity.at("type") : "", "win32");
    EXPECT_EQ(identity.count("version") ? identity.at("version") : "", "6.0.0.0");
    EXPECT_EQ(identity.count("publicKeyToken") ? identity.at("publicKeyToken") : "", "6595b64144ccf1df");
    commonControls6 = true;
  }
  EXPECT_TRUE(commonControls6) << manifest;
}

// The machine a module is built for: its file header's, read from the file.
WORD MachineOf(const std::wstring& path) {
  const vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                              nullptr));
  IMAGE_DOS_HEADER dos{};
  DWORD read = 0;
  if (!::ReadFile(file.Get(), &dos, sizeof dos, &read, nullptr) || read != sizeof dos) return 0;
  ::SetFilePointer(file.Get(), dos.e_lfanew + 4, nullptr, FILE_BEGIN);
  WORD machine = 0;
  if (!::ReadFile(file.Get(), &machine, sizeof machine, &read, nullptr) || read != sizeof machine) return 0;
  return machine;
}

// Windows may refuse to start a program whose manifest names another processor than the one it is
// built for; and a build tree's installer is built for the processor of the tree's other programs.
TEST(ProgramImports, ManifestNamesTheProcessorTheProgramIsBuiltFor) {
  const WORD machine = MachineOf(InstallerPath());
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(machine, MachineOf(self)) << "the installer is built for another processor than this test program";
  const std::map<WORD, std::string> processors = {{IMAGE_FILE_MACHINE_I386, "x86"}, {IMAGE_FILE_MACHINE_AMD64, "amd64"}};
  ASSERT_EQ(processors.count(machine), 1u) << "machine " << machine;

  const std::string manifest = InstallerManifest();
  // The program's own identity: the assembly's first element.
  const auto own = Identities(manifest, std::regex("<assembly\\s[^>]*>\\s*<assemblyIdentity([^>]*)/>"));
  ASSERT_EQ(own.size(), 1u) << manifest;
  EXPECT_EQ(own[0].count("name") ? own[0].at("name") : "", "Korrin.KVCLInstall");
  EXPECT_EQ(own[0].count("processorArchitecture") ? own[0].at("processorArchitecture") : "", processors.at(machine));
}

}  // namespace
