// The compiler's output folders on real folders: what check says of each, what the install makes
// (its VirtualStore copy where the real place is refused), and the errors that stop it first.
//
// Under Wine every user may write everywhere, but the kernel's sysfs (Z:\sys) refuses every new
// file and folder, root's too, with "access denied": it stands for a folder this user may not write.

#include "InstallRecorder.h"
#include "OutputFolders.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr wchar_t kRefusing[] = L"Z:\\sys";

// A Delphi 2006 build of the demo library's layout in a scratch folder, its package folder given.
TPackageBuild BuildFor(const std::wstring& libraryDir, const std::wstring& bplDir) {
  TPackageBuild build;
  build.LibraryDir = libraryDir;
  build.Compiler.Name = L"Delphi 2006";
  build.Compiler.Version = kDelphi2006;
  build.Compiler.RootDir = L"C:\\Program Files\\Borland\\BDS\\4.0";
  build.Compiler.BplDir = bplDir;
  build.Tags = *IdeTagsForVersion(kDelphi2006);
  build.Packages = {L"KorCore"};
  return build;
}

class OutputFolders : public testing::Test {
protected:
  OutputFolders() { units = scratch.Make(L"Lib\\Packages\\D2006\\dcu"); }

  std::wstring Library() const { return scratch.Path() + L"Lib\\"; }
  std::wstring Units() const { return units.substr(0, units.size() - 1); }

  test::TTempFolder scratch{L"Output folders"};
  std::wstring units;
  const std::wstring storeRoot = scratch.Path() + L"VirtualStore";
  const TVirtualStore redirecting{storeRoot, {kRefusing}};
};

// What check says of the package folder in each case, first: the folder is there, will be made,
// is refused, or is redirected; the unit output folder is spoken of only when it is missing.
TEST_F(OutputFolders, CheckSaysWhetherEachFolderIsThereWillBeMadeOrCannotBe) {
  const std::wstring made = scratch.Make(L"Bpl");
  test::WriteBytes(scratch.Path() + L"A file", "in the way");
  scratch.Make(L"VirtualStore\\sys\\Gone");
  struct TCase {
    const char* Name;
    std::wstring BplDir;
    bool Redirected;
    bool Ok;
    std::wstring Line;
    // When set, the line is Line, the system's reason, then End.
    std::wstring End;
  };
  const TCase cases[] = {
      {"there", made, false, true, L"the package folder " + made + L" exists and can be written"},
      {"missing with its parent", scratch.Path() + L"New\\Bpl\\", false, true,
       L"the package folder " + scratch.Path() + L"New\\Bpl\\ does not exist yet: the install will make it"},
      {"a file in the way", scratch.Path() + L"A file\\Bpl\\", false, false,
       L"the package folder " + scratch.Path() + L"A file\\Bpl\\ does not exist and cannot be made: " + scratch.Path() +
           L"A file is a file, not a folder: move that file away, then run the installer again"},
      {"refused", L"Z:\\sys\\KVCL\\Bpl\\", false, false,
       L"the package folder Z:\\sys\\KVCL\\Bpl\\ does not exist and cannot be made: no folder can be made in Z:\\sys\\ "
       L"(",
       L"): make Z:\\sys\\KVCL\\Bpl, or let this user write in Z:\\sys\\, then run the installer again"},
      {"refused but redirected", L"Z:\\sys\\KVCL\\Bpl\\", true, true,
       L"the package folder Z:\\sys\\KVCL\\Bpl\\ does not exist yet and this user cannot make it, but Windows "
       L"redirects "
       L"the compiler's writes: the install will make its VirtualStore copy " +
           storeRoot + L"\\sys\\KVCL\\Bpl"},
      {"there but not writable", L"Z:\\sys\\", false, false, L"the package folder Z:\\sys\\ cannot be written by this user, and Windows redirects no writes there: let "
       L"this user write in it, then run the installer again"},
      {"there, not writable, redirected", L"Z:\\sys\\", true, true,
       L"the package folder Z:\\sys\\ cannot be written by this user, but Windows redirects the compiler's writes to " +
           storeRoot + L"\\sys, where the installer and Delphi look too"},
      {"only its copy there", L"Z:\\sys\\Gone\\", true, true,
       L"the package folder Z:\\sys\\Gone\\ exists as its VirtualStore copy " + storeRoot +
           L"\\sys\\Gone, where Windows redirects the compiler's writes, and can be written"},
      {"not a full path", L"\\Bpl\\", false, false,
       L"the package folder \\Bpl\\ is not a full path: Delphi 2006's projects folder is unknown. Start Delphi 2006 "
       L"once (it makes its projects folder), close it, then run the installer again"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TFolderFinding> findings =
        CheckOutputFolders(BuildFor(Library(), c.BplDir), c.Redirected ? redirecting : TVirtualStore());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Ok, c.Ok);
    const std::wstring& line = findings[0].Text;
    if (c.End.empty()) {
      EXPECT_EQ(line, c.Line);
    } else {
      EXPECT_TRUE(line.starts_with(c.Line) && line.ends_with(c.End) && line.size() > c.Line.size() + c.End.size())
          << test::Ansi(line);
    }
  }

  // Nothing was made, and no probe is left.
  EXPECT_FALSE(vcl::DirectoryExists(scratch.Path() + L"New"));
  EXPECT_FALSE(vcl::DirectoryExists(storeRoot + L"\\sys\\KVCL"));
  EXPECT_FALSE(vcl::FileExists(made + L"~kvcl-write-probe.tmp"));
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW((scratch.Path() + L"~kvcl*").c_str(), &entry);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << test::Ansi(entry.cFileName);
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);

  // The unit output folder, once missing.
  ASSERT_TRUE(::RemoveDirectoryW(Units().c_str()));
  const std::vector<TFolderFinding> findings = CheckOutputFolders(BuildFor(Library(), made), {});
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_TRUE(findings[1].Ok);
  EXPECT_EQ(findings[1].Text, L"the unit output folder " + Units() + L" does not exist yet: the install will make it");
  // Not in a library without its projects folder, which the install does not mend.
  ASSERT_TRUE(::RemoveDirectoryW((Library() + L"Packages\\D2006").c_str()));
  EXPECT_EQ(CheckOutputFolders(BuildFor(Library(), made), {}).size(), 1u);
}

// The install's making of the folders: each level made is a line, outermost first, and told only
// once all are there; a folder that cannot be made names itself and takes back what was made.
TEST_F(OutputFolders, MakingTellsEachFolderMadeOrTakesThemBack) {
  std::vector<std::wstring> lines;
  const auto log = [&](const std::wstring& line) { lines.push_back(line); };
  ASSERT_TRUE(::RemoveDirectoryW(Units().c_str()));
  MakeOutputFolders(BuildFor(Library(), scratch.Path() + L"New\\Bpl\\"), {}, log);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"Creating Folder: " + scratch.Path() + L"New...",
                                              L"Creating Folder: " + scratch.Path() + L"New\\Bpl...",
                                              L"Creating Folder: " + Units() + L"..."}));
  EXPECT_TRUE(vcl::DirectoryExists(scratch.Path() + L"New\\Bpl"));
  EXPECT_TRUE(vcl::DirectoryExists(Units()));
  lines.clear();
  MakeOutputFolders(BuildFor(Library(), scratch.Path() + L"New\\Bpl\\"), {}, log);
  EXPECT_TRUE(lines.empty()) << "made twice";

  // The unit output folder is a file: the package folder made on the way is taken back.
  ASSERT_TRUE(::RemoveDirectoryW(Units().c_str()));
  test::WriteBytes(Units(), "in the way");
  try {
    MakeOutputFolders(BuildFor(Library(), scratch.Path() + L"Other\\Bpl\\"), {}, log);
    ADD_FAILURE() << "no error";
  } catch (const vcl::EFCreateError& error) {
    EXPECT_EQ(error.Message(),
              L"Impossible de cr\u00e9er le dossier \"" + Units() +
                  L"\" : un fichier porte ce nom. D\u00e9placez ce fichier, puis relancez l'installation.");
  }
  EXPECT_FALSE(vcl::DirectoryExists(scratch.Path() + L"Other"));
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(::DeleteFileW(Units().c_str()));

  // Refused, where Windows does not redirect.
  try {
    MakeOutputFolders(BuildFor(Library(), L"Z:\\sys\\KVCL\\Bpl\\"), {}, log);
    ADD_FAILURE() << "no error";
  } catch (const vcl::EFCreateError& error) {
    EXPECT_TRUE(error.Message().starts_with(L"Impossible de cr\u00e9er le dossier \"Z:\\sys\\KVCL\". "))
        << test::Ansi(error.Message());
    EXPECT_TRUE(
        error.Message().ends_with(L" Cr\u00e9ez le dossier \"Z:\\sys\\KVCL\\Bpl\", puis relancez l'installation."))
        << test::Ansi(error.Message());
  }
  EXPECT_FALSE(vcl::DirectoryExists(Units())) << "made before the error";

  // Not a full path: refused before anything is made.
  try {
    MakeOutputFolders(BuildFor(Library(), L"\\Bpl\\"), {}, log);
    ADD_FAILURE() << "no error";
  } catch (const ENoPackageFolder& error) {
    EXPECT_EQ(error.Message(),
              L"Le dossier des paquets de Delphi 2006, \"\\Bpl\\\", n'est pas un chemin complet : le "
              L"dossier des projets de Delphi 2006 est inconnu. Lancez Delphi 2006 une fois (il cr\u00e9e "
              L"alors son dossier des projets), fermez-le, puis relancez l'installation.");
  }
  EXPECT_FALSE(vcl::DirectoryExists(Units()));
  EXPECT_TRUE(lines.empty());
}

TEST(FullPath, DrivesAndSharesAreFullPaths) {
  struct TCase {
    const wchar_t* Path;
    bool Full;
  };
  for (const TCase& c :
       {TCase{L"C:\\BDS Projects\\Bpl\\", true}, TCase{L"z:\\", true}, TCase{L"\\\\server\\share\\Bpl\\", true},
        TCase{L"\\\\server\\share", true}, TCase{L"\\Bpl\\", false}, TCase{L"Bpl\\", false}, TCase{L"C:Bpl\\", false},
        TCase{L"\\\\server\\", false}, TCase{L"\\\\\\share\\Bpl", false}, TCase{L"", false}})
    EXPECT_EQ(IsFullPath(c.Path), c.Full) << test::Ansi(c.Path);
}

// A Delphi 2006 whose package folder does not exist and lies where this user may not make it, but
// where Windows redirects the compiler's writes: the install makes the folder's VirtualStore copy,
// where the compiler then writes its packages and the install reads them back.
class OutputFoldersRedirected : public testing::Test {
protected:
  test::TSimulatedMachine machine{{L"2006"}, L"--no-bpl-dir --projects-dir \"Z:\\sys\\KVCL Projects\""};
  test::TTempFolder logs{L"Logs"};
  test::TScopedEnvironment logging{L"KVCL_SIM_CALL_LOG", logs.Path() + L"calls.txt"};
  const std::wstring store = machine.Folder().Path() + L"VirtualStore";
  test::TScopedEnvironment redirected{L"KVCL_SIM_DCC32", L"virtualstore " + store};
  test::TInstallRecorder host;

  void TearDown() override {
    if (!HasFailure()) return;
    for (const std::wstring& line : host.LogTexts()) std::printf("  %s\n", test::Ansi(line).c_str());
    for (const std::wstring& box : host.ErrorBoxes) std::printf("  [box] %s\n", test::Ansi(box).c_str());
  }
};

TEST_F(OutputFoldersRedirected, TheInstallMakesTheVirtualStoreCopyOfAFolderItCannotMake) {
  host.Compiler = machine.Ide(100);
  host.Library = machine.LibraryDir();
  host.Groups.assign(18, 1);
  host.Groups[3] = kCheckedGroupState;  // KorButtons
  const std::wstring bplDir = L"Z:\\sys\\KVCL Projects\\Bpl\\";
  ASSERT_EQ(host.Compiler->BplDir, bplDir);
  TLoadEnvironment environment = machine.Machine();
  environment.Store = TVirtualStore(store, {kRefusing});
  TPackageInstaller installer(host, LibraryPackageNames(), environment);
  installer.InstallPackages();

  EXPECT_EQ(host.EndText, L"(success text)");
  EXPECT_TRUE(host.ErrorBoxes.empty());
  const std::wstring copy = store + L"\\sys\\KVCL Projects\\Bpl";
  const std::vector<std::wstring> log = host.LogTexts();
  const auto made = std::find(log.begin(), log.end(),
                              L"Creating Folder: " + copy + L" (where Windows redirects the compiler's writes to " +
                                  bplDir.substr(0, bplDir.size() - 1) + L")...");
  ASSERT_NE(made, log.end());
  EXPECT_LT(made - log.begin(), std::find(log.begin(), log.end(), L"BRCC32> Compiling KorCoreD10R.RC...") - log.begin())
      << "made after the first tool";
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::wstring& line) { return line.starts_with(L"Creating Folder: "); }),
            4)
      << "the store, its sys, KVCL Projects and Bpl";
  for (const wchar_t* package : {L"KorCoreD10R.bpl", L"KorButtonsD10R.bpl", L"KorButtonsD10Dsgn.bpl"})
    EXPECT_TRUE(vcl::FileExists(copy + L"\\" + package)) << test::Ansi(package);
  std::wstring description;
  EXPECT_TRUE(ReadRegistryString(machine.RegistryRoot(), L"Software\\Borland\\BDS\\4.0\\Known Packages",
                                 bplDir + L"KorButtonsD10Dsgn.bpl", description));
  EXPECT_EQ(description, L"KVCL Buttons Components");
}

}  // namespace
