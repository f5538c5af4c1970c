// Paths as Delphi, an ANSI program, reads them: which characters a code page holds, the short form
// of a folder it cannot hold, and the install's refusal where no form exists. Under Wine every
// folder has a short name of plain ASCII; a volume that keeps none is the short-name seam's.

#include "AnsiPaths.h"
#include "InstallRecorder.h"
#include "PackageInstaller.h"
#include "TestSupport.h"
#include "TextFiles.h"
#include "ToolPaths.h"
#include "utilRegistry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kCyrillicFolder[] = L"\u0411\u0438\u0431\u043b\u0438\u043e\u0442\u0435\u043a\u0430 \u03a9";  // Библиотека Ω

std::string Utf8(const std::wstring& text) { return vcl::WideToUtf8(text); }

// Each form's folders name the same folder as the path's, seen from the file system.
std::wstring LongPathOf(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD length = ::GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 2);
  return length == 0 || length >= MAX_PATH * 2 ? L"(none)" : std::wstring(buffer, length);
}

// A volume that keeps no short names: the system gives the long name.
DWORD NoShortNames(const wchar_t* longPath, wchar_t* shortPath, DWORD size) {
  if (::GetFileAttributesW(longPath) == INVALID_FILE_ATTRIBUTES) return 0;
  const DWORD length = static_cast<DWORD>(std::wcslen(longPath));
  if (length >= size) return length + 1;
  std::wcscpy(shortPath, longPath);
  return length;
}

// A short name that is a legal 8.3 name in the OEM code page (Ω is in 437) but not in the ANSI one.
DWORD OemShortNames(const wchar_t* longPath, wchar_t* shortPath, DWORD size) {
  if (::GetFileAttributesW(longPath) == INVALID_FILE_ATTRIBUTES) return 0;
  std::wstring path = longPath;
  path = path.substr(0, path.find_last_of(L'\\') + 1) + L"\u03a9~1";
  if (path.size() >= size) return static_cast<DWORD>(path.size() + 1);
  std::wcscpy(shortPath, path.c_str());
  return static_cast<DWORD>(path.size());
}

class ScopedShortPathFunction {
public:
  explicit ScopedShortPathFunction(TShortPathFunction function) { SetShortPathFunction(function); }
  ~ScopedShortPathFunction() { SetShortPathFunction(nullptr); }
};

TEST(AnsiPaths, ACodePageHoldsACharacterOnlyWhenItComesBackUnchanged) {
  struct TCase {
    const wchar_t* Text;
    UINT CodePage;
    std::optional<size_t> Expected;
  };
  const TCase cases[] = {
      {L"C:\\Mes biblioth\u00e8ques\\Korrin VCL \u00e9t\u00e9\\", 1252, std::nullopt},
      {L"C:\\\u0152uvres \u0160", 1252, std::nullopt},  // Œ and Š are in 1252, above 0x80
      {L"C:\\\u0411\u0438\u0431", 1252, 3},
      // Its best fit is "O", which the conversion gives without a word unless asked.
      {L"C:\\Korrin \u03a9", 1252, 10},
      {L"C:\\Korrin \u03a9", 1253, std::nullopt},
      {L"C:\\\u0411\u0438\u0431 \u00e9t\u00e9", 1251, 7},
      {L"C:\\\u65e5\u672c\\", 932, std::nullopt},
      // A pair of surrogates is one character, named by its first half's place.
      {L"C:\\\u65e5\U0001F600\u672c", 932, 4},
      {L"C:\\\u0411\u03a9\U0001F600", CP_UTF8, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.Text) + " in " + std::to_string(c.CodePage));
    EXPECT_EQ(FirstCharacterNotHeld(c.Text, c.CodePage), c.Expected);
  }
  EXPECT_EQ(NamedCharacter(L"C:\\\u0411", 3), L"\"\u0411\" (U+0411)");
  EXPECT_EQ(NamedCharacter(L"C:\\\U0001F600", 3), L"\"\U0001F600\" (U+1F600)");
}

class AnsiPathForms : public testing::Test {
protected:
  AnsiPathForms() { ::CreateDirectoryW(cyrillic.c_str(), nullptr); }

  test::TTempFolder base{L"Formes"};
  std::wstring cyrillic = base.Path() + kCyrillicFolder;
};

// Only the folder the code page cannot hold takes its short name: the others keep theirs, and the
// form names the same folder. A path the code page holds is kept, whether it exists or not.
TEST_F(AnsiPathForms, OnlyTheFoldersTheCodePageCannotHoldAreShortened) {
  ASSERT_EQ(::GetACP(), 1252u) << "the test prefix's code page";
  base.Make(std::wstring(kCyrillicFolder) + L"\\Korrin VCL \u00e9t\u00e9\\Packages");
  const std::wstring library = cyrillic + L"\\Korrin VCL \u00e9t\u00e9\\";

  const TAnsiPath form = AnsiPathOf(library);
  ASSERT_TRUE(form.Readable);
  EXPECT_EQ(form.Unheld, base.Path().size());
  EXPECT_EQ(FirstCharacterNotHeld(form.Form), std::nullopt) << Utf8(form.Form);
  EXPECT_TRUE(form.Form.starts_with(base.Path())) << Utf8(form.Form);
  EXPECT_TRUE(form.Form.ends_with(L"\\Korrin VCL \u00e9t\u00e9\\")) << Utf8(form.Form);
  EXPECT_EQ(LongPathOf(form.Form), library);

  // A folder not made yet has no short name: one the code page holds may follow a shortened one.
  const TAnsiPath missingPlain = AnsiPathOf(cyrillic + L"\\Bpl\\");
  ASSERT_TRUE(missingPlain.Readable);
  EXPECT_EQ(missingPlain.Form, form.Form.substr(0, form.Form.size() - std::wstring(L"Korrin VCL \u00e9t\u00e9\\").size()) + L"Bpl\\");

  for (const std::wstring& plain : {base.Path() + L"Korrin VCL \u00e9t\u00e9\\", std::wstring(L"C:\\Nulle part\\Bpl\\")}) {
    const TAnsiPath kept = AnsiPathOf(plain);
    EXPECT_TRUE(kept.Readable);
    EXPECT_EQ(kept.Form, plain);
    EXPECT_EQ(kept.Unheld, std::nullopt);
  }
}

// A folder the code page cannot hold and that has no short name it holds: not readable, and the
// character named is the first one of that folder, not of a folder before it that has a short name.
TEST_F(AnsiPathForms, AFolderWithoutAShortNameTheCodePageHoldsIsNotReadable) {
  struct TCase {
    const char* Volume;
    TShortPathFunction ShortNames;
    std::wstring Path;
    size_t Unheld;
    bool Missing;
  };
  const std::wstring missing = cyrillic + L"\\\u041f\u0440\u043e\u0435\u043a\u0442\u044b BDS\\Bpl\\";  // Проекты
  const TCase cases[] = {
      {"keeps short names", nullptr, missing, cyrillic.size() + 1, true},
      {"keeps no short names", NoShortNames, cyrillic + L"\\", base.Path().size(), false},
      {"gives OEM short names", OemShortNames, cyrillic, base.Path().size(), false},
      {"keeps no short names", NoShortNames, missing, base.Path().size(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("a volume that ") + c.Volume + ": " + Utf8(c.Path));
    const ScopedShortPathFunction volume(c.ShortNames);
    const TAnsiPath form = AnsiPathOf(c.Path);
    EXPECT_FALSE(form.Readable);
    EXPECT_EQ(form.Form, c.Path);
    EXPECT_EQ(form.Unheld, c.Unheld);
    EXPECT_EQ(form.Missing, c.Missing);
  }
}

// The tools' build: the IDE's root in its form wherever an entry of its paths lies in it, and only
// there; the library's and the package folder's forms; the compiler's path.
TEST_F(AnsiPathForms, TheToolsGetEachFolderInItsForm) {
  const std::wstring root = base.Make(std::wstring(kCyrillicFolder) + L"\\Delphi7");
  const std::wstring library = base.Make(std::wstring(kCyrillicFolder) + L"\\KVCL");
  TPackageBuild build;
  build.LibraryDir = library;
  build.Compiler.Name = L"Delphi 7";
  build.Compiler.Version = kDelphi7;
  build.Compiler.RootDir = root.substr(0, root.size() - 1);
  build.Compiler.CompilerPath = root + L"Bin\\DCC32.EXE";
  build.Compiler.BplDir = root + L"Projects\\Bpl\\";
  build.Compiler.SearchPath = root + L"Lib;" + root.substr(0, root.size() - 1) + L"X\\Lib;C:\\Autres;" +
                              build.Compiler.RootDir;
  build.Compiler.BrowsingPath = root + L"Source\\Vcl";
  build.Tags = *IdeTagsForVersion(kDelphi7);

  const TToolPaths paths(build.LibraryDir, build.Compiler);
  ASSERT_EQ(paths.Unreadable(), nullptr);
  const std::wstring rootForm = AnsiPathOf(build.Compiler.RootDir).Form;
  ASSERT_NE(rootForm, build.Compiler.RootDir);
  const TPackageBuild tools = ForTools(build, paths);
  EXPECT_EQ(tools.LibraryDir, AnsiPathOf(library).Form);
  EXPECT_EQ(tools.Compiler.RootDir, rootForm);
  EXPECT_EQ(tools.Compiler.CompilerPath, rootForm + L"\\Bin\\DCC32.EXE");
  EXPECT_EQ(tools.Compiler.BplDir, rootForm + L"\\Projects\\Bpl\\");
  EXPECT_EQ(Utf8(tools.Compiler.SearchPath),
            Utf8(rootForm + L"\\Lib;" + build.Compiler.RootDir + L"X\\Lib;C:\\Autres;" + rootForm));
  EXPECT_EQ(tools.Compiler.BrowsingPath, rootForm + L"\\Source\\Vcl");
  EXPECT_EQ(tools.ProjectsDir(), AnsiPathOf(library).Form + L"Packages\\D7\\");
}

// On a volume without short names, a library in a folder the code page cannot hold stops the
// install before anything is written or run: the box names the folder and the character.
TEST(AnsiPathsInstall, ALibraryDelphiCannotReadStopsTheInstallBeforeAnyFile) {
  ASSERT_EQ(::GetACP(), 1252u) << "the test prefix's code page";
  const test::TSimulatedMachine machine({L"7"});
  const test::TTempFolder place{kCyrillicFolder};
  const std::wstring library = place.Make(L"KVCL");
  ASSERT_EQ(test::RunProgram(L"\"" + test::BinFolder() + L"IDESIM.EXE\" library \"" +
                             library.substr(0, library.size() - 1) + L"\""), 0);
  const test::TTempFolder logs{L"Logs"};
  const test::TScopedEnvironment logging{L"KVCL_SIM_CALL_LOG", logs.Path() + L"calls.txt"};
  test::TInstallRecorder host;
  host.Compiler = machine.Ide(70);
  host.Library = library;
  TPackageInstaller installer(host, LibraryPackageNames(), machine.Machine());
  const std::wstring projects = library + L"Packages\\D7\\";

  const ScopedShortPathFunction volume(NoShortNames);
  try {
    installer.InstallPackages();
    ADD_FAILURE() << "the install went on";
  } catch (const EUnreadablePath& error) {
    EXPECT_EQ(Utf8(error.Message()),
              Utf8(L"Delphi 7 ne peut pas lire le dossier de la librairie \"" + library +
                   L"\" : la page de code du syst\u00e8me (1252) ne contient pas le caract\u00e8re \"\u0411\" (U+0411), "
                   L"et ce dossier n'a pas de nom court qu'elle contienne. D\u00e9placez la librairie dans un dossier "
                   L"dont le chemin ne contient que des lettres de la langue du syst\u00e8me, puis relancez "
                   L"l'installation depuis ce dossier."));
  }
  EXPECT_FALSE(vcl::FileExists(projects + L"KorCoreD7R.cfg"));
  EXPECT_FALSE(vcl::FileExists(projects + L"KorCoreD7R.RC"));
  EXPECT_FALSE(vcl::FileExists(projects + L"KorCoreD7R.dof"));
  EXPECT_FALSE(vcl::FileExists(logs.Path() + L"calls.txt")) << "a tool ran";
  std::wstring value;
  EXPECT_FALSE(ReadRegistryString(machine.RegistryRoot(), L"Software\\Borland\\Delphi\\7.0\\Known Packages",
                                  machine.Ide(70).BplDir + L"KorButtonsD7Dsgn.bpl", value));
  EXPECT_TRUE(host.Log.empty());
}

}  // namespace
