// The library's folders an install needs: the ones missing beside the installer, and an install
// that stops before anything is written when the chosen IDE's projects folder is not there.

#include "InstallRecorder.h"
#include "LibraryFolders.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "TextFiles.h"
#include "utilRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LibraryFolders, TheMissingOnesAreNamedInOrder) {
  struct TCase {
    const char* Name;
    std::vector<const wchar_t*> Folders;  // made in the installer's folder
    std::vector<const wchar_t*> Files;
    std::vector<std::wstring> Missing;
  };
  const TCase cases[] = {
      {"the whole library", {L"Packages", L"Source", L"Resources"}, {}, {}},
      {"the program alone", {}, {}, {L"Packages", L"Source"}},
      {"no Packages", {L"Source", L"Resources"}, {}, {L"Packages"}},
      {"no Source", {L"Packages\\D7"}, {}, {L"Source"}},
      {"a file in a folder's place", {L"Source"}, {L"Packages"}, {L"Packages"}},
  };
  for (const TCase& c : cases) {
    const test::TTempFolder folder{L"Librairie \u00e9t\u00e9"};
    for (const wchar_t* name : c.Folders) folder.Make(name);
    for (const wchar_t* name : c.Files) test::WriteBytes(folder.Path() + name, "not a folder");
    EXPECT_EQ(MissingLibraryFolders(folder.Path()), c.Missing) << c.Name;
  }
}

// A library without Packages\D7: the install for Delphi 7 is refused before its first file, with
// the folder named, and no tool runs.
TEST(LibraryFolders, AnInstallForAnIdeWithoutItsProjectsFolderWritesNothing) {
  const test::TSimulatedMachine machine({L"7"});
  const std::wstring projects = machine.LibraryDir() + L"Packages\\D7\\";
  test::RemoveTree(projects);
  const std::vector<std::wstring> libraryBefore = test::FolderTree(machine.LibraryDir());
  const test::TTempFolder calls{L"Calls"};
  const test::TScopedEnvironment callLog(L"KVCL_SIM_CALL_LOG", calls.Path() + L"calls.txt");
  test::TInstallRecorder host;
  host.Compiler = machine.Ide(70);
  host.Library = machine.LibraryDir();
  std::wstring searchPathBefore;
  ReadRegistryString(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Library", L"Search Path",
                     searchPathBefore);
  TPackageInstaller installer(host, LibraryPackageNames(), machine.Machine());
  try {
    installer.InstallPackages();
    FAIL() << "no error";
  } catch (const EMissingProjectsFolder& error) {
    EXPECT_EQ(error.Folder(), projects);
    EXPECT_EQ(error.IdeName(), L"Delphi 7");
    EXPECT_EQ(error.Message(), L"La librairie n'a pas de dossier de projets pour Delphi 7 : le dossier \"" +
                                   machine.LibraryDir() + L"Packages\\D7\" est absent. Extrayez toute l'archive, "
                                   L"puis relancez l'installation depuis le dossier extrait.");
  }
  EXPECT_EQ(test::FolderTree(machine.LibraryDir()), libraryBefore);
  EXPECT_FALSE(ReadFileBytes(calls.Path() + L"calls.txt").has_value()) << "a tool ran";
  std::wstring searchPath;
  ReadRegistryString(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Library", L"Search Path", searchPath);
  EXPECT_EQ(searchPath, searchPathBefore);
  EXPECT_EQ(host.EndText, L"(success text)");
}

}  // namespace
