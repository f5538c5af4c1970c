// The install's folders as Delphi is given them: found once, put into the build the tools get,
// said in the log and in check, and refused before anything is written when Delphi cannot read one.

#include "ToolPaths.h"

#include "InstallerUtils.h"

#include <windows.h>

#include <algorithm>

namespace {

// Takes off one backslash at most, and leaves a lone "\" as it is. "C:\" becomes "C:", so the
// character after a matched folder in an entry is the separator itself.
std::wstring WithoutTrailingBackslash(std::wstring path) {
  if (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

// The one entry, starting with the form of the longest folder it lies in.
std::wstring EntryInForms(const std::wstring& entry, const std::vector<TToolPath>& paths) {
  // The longest match must win: when the package folder lies inside the IDE's root, the root's
  // form would replace only the outer part and leave the rest of the package folder's name as it
  // was.
  const TToolPath* best = nullptr;
  size_t bestLength = 0;
  for (const TToolPath& path : paths) {
    if (!path.Shortened()) continue;
    const std::wstring folder = WithoutTrailingBackslash(path.Path);
    // Equal lengths keep the earlier folder. An empty folder never passes, as its size 0 is not
    // above the starting bestLength, and an entry shorter than the folder cannot lie in it.
    if (folder.size() <= bestLength || entry.size() < folder.size()) continue;
    if (!SamePathText(std::wstring_view(entry).substr(0, folder.size()), folder)) continue;
    // The match must end at a whole name: "C:\Lib2" starts with "C:\Lib" but does not lie in it.
    if (entry.size() > folder.size() && entry[folder.size()] != L'\\') continue;
    best = &path;
    bestLength = folder.size();
  }
  if (best == nullptr) return entry;
  // bestLength was measured without the trailing backslash, so what is left of the entry is empty
  // or starts with one. The form must lose its own too, or the separator would be doubled: with
  // the form "C:\ABCD~1\", the rest "\Bin" gives "C:\ABCD~1\Bin".
  return WithoutTrailingBackslash(best->Ansi.Form) + entry.substr(bestLength);
}

// What the texts call each folder.
std::wstring EnglishName(const TToolPaths& paths, const TToolPath& path) {
  if (path.Kind == TToolPathKind::Library) return L"the library folder " + path.Path;
  if (path.Kind == TToolPathKind::Root) return paths.IdeName() + L"'s folder " + path.Path;
  return L"the package folder " + path.Path;
}

std::wstring FrenchName(const TToolPath& path) {
  if (path.Kind == TToolPathKind::Library) return L"le dossier de la librairie \"" + path.Path + L"\"";
  if (path.Kind == TToolPathKind::Root) return L"son dossier d'installation \"" + path.Path + L"\"";
  return L"son dossier des paquets \"" + path.Path + L"\"";
}

// What the user can do about a folder that Delphi cannot read.
std::wstring EnglishRemedy(const TToolPaths& paths, const TToolPath& path) {
  const std::wstring plain = L"folder whose path has only letters of the system's language";
  if (path.Kind == TToolPathKind::Library) return L"Move the library to a " + plain + L", and start the installer from there";
  // Here another projects folder moves the package folder too, so the IDE need not be installed
  // again.
  if (path.Kind == TToolPathKind::Packages && paths.ProjectsFolderHoldsPackages())
    return L"Give " + paths.IdeName() + L" a projects " + plain;
  return L"Install " + paths.IdeName() + L" into a " + plain;
}

std::wstring FrenchRemedy(const TToolPaths& paths, const TToolPath& path) {
  const std::wstring plain = L"dont le chemin ne contient que des lettres de la langue du syst\u00e8me";
  if (path.Kind == TToolPathKind::Library)
    return L"D\u00e9placez la librairie dans un dossier " + plain + L", puis relancez l'installation depuis ce dossier.";
  if (path.Kind == TToolPathKind::Packages && paths.ProjectsFolderHoldsPackages())
    return L"Donnez \u00e0 " + paths.IdeName() + L" un dossier de projets " + plain + L".";
  return L"Installez " + paths.IdeName() + L" dans un dossier " + plain + L".";
}

// "... holds "Б" (U+0411), which the system's code page (1252) cannot hold".
std::wstring UnheldText(const TToolPaths& paths, const TToolPath& path) {
  // Reads Unheld without a test, so call it only for a folder that is shortened or unreadable.
  return EnglishName(paths, path) + L" holds " + NamedCharacter(path.Path, *path.Ansi.Unheld) +
         L", which the system's code page (" + AnsiCodePageText() + L") cannot hold";
}

// `given` brings the verb and its surrounding spaces, so that the install and the check share the
// sentence in their own tenses.
std::wstring ShortFormText(const TToolPaths& paths, const TToolPath& path, const wchar_t* given) {
  return UnheldText(paths, path) + L": " + paths.IdeName() + given + path.Ansi.Form;
}

std::wstring UnreadableText(const TToolPaths& paths, const TToolPath& path) {
  return UnheldText(paths, path) +
         (path.Ansi.Missing ? L", and does not exist yet, so it has no short form: "
                            : L", and it has no short form that the code page holds: ") +
         paths.IdeName() + L" cannot read it. " + EnglishRemedy(paths, path);
}

// The text of the exception that stops an install; the check says the same in English through
// UnreadableText.
std::wstring RefusalText(const TToolPaths& paths, const TToolPath& path) {
  return paths.IdeName() + L" ne peut pas lire " + FrenchName(path) + L" : la page de code du syst\u00e8me (" +
         AnsiCodePageText() + L") ne contient pas le caract\u00e8re " + NamedCharacter(path.Path, *path.Ansi.Unheld) +
         (path.Ansi.Missing ? L", et ce dossier n'existe pas encore : il n'a pas de nom court. "
                            : L", et ce dossier n'a pas de nom court qu'elle contienne. ") +
         FrenchRemedy(paths, path);
}

}  // namespace

std::vector<std::wstring> TToolPath::Forms() const {
  // An unreadable folder also has its path as its only form, since Shortened() asks for a readable
  // one.
  if (!Shortened()) return {Path};
  return {Path, Ansi.Form};
}

TToolPaths::TToolPaths(const std::wstring& libraryDir, const TDelphiCompiler& compiler)
    : ideName_(compiler.Name), delphiFamily_(compiler.IsDelphiFamily()) {
  // Library(), Root() and Packages() read positions 0, 1 and 2, so this order must not change.
  for (const auto& [kind, path] : {std::pair{TToolPathKind::Library, libraryDir},
                                   std::pair{TToolPathKind::Root, compiler.RootDir},
                                   std::pair{TToolPathKind::Packages, compiler.BplDir}})
    paths_.push_back({kind, path, AnsiPathOf(path)});
}

// The pointer leads into this object's own list and must not outlive it.
const TToolPath* TToolPaths::Unreadable() const {
  for (const TToolPath& path : paths_)
    if (!path.Ansi.Readable) return &path;
  return nullptr;
}

std::wstring TToolPaths::InForms(const std::wstring& folders) const {
  std::wstring result;
  for (size_t start = 0;;) {
    // Without a further ";" find gives npos, which min turns into the text's end: "a;b" is cut at
    // 1, then at 3. Empty entries pass through unchanged, so the list keeps its separators, a
    // trailing one included.
    const size_t end = std::min(folders.find(L';', start), folders.size());
    result += EntryInForms(folders.substr(start, end - start), paths_);
    if (end == folders.size()) return result;
    result += L';';
    start = end + 1;
  }
}

// Works on a copy, and takes each list from the untouched `build`; the caller's build keeps the
// paths as the installer knows them.
TPackageBuild ForTools(const TPackageBuild& build, const TToolPaths& paths) {
  TPackageBuild tools = build;
  tools.LibraryDir = paths.Library().Ansi.Form;
  TDelphiCompiler& ide = tools.Compiler;
  ide.RootDir = paths.Root().Ansi.Form;
  ide.BplDir = paths.Packages().Ansi.Form;
  ide.CompilerPath = paths.InForms(build.Compiler.CompilerPath);
  ide.SearchPath = paths.InForms(build.Compiler.SearchPath);
  ide.BrowsingPath = paths.InForms(build.Compiler.BrowsingPath);
  // Shorter paths may fit on the command line again.
  tools.PathsInCfg = tools.CommandsTooLong();
  return tools;
}

TToolPaths ToolPathsForInstall(const std::wstring& libraryDir, const TDelphiCompiler& compiler, IInstallHost& host) {
  TToolPaths paths(libraryDir, compiler);
  // Comes before the loop, so a refused install logs no short form.
  if (const TToolPath* unreadable = paths.Unreadable()) throw EUnreadablePath(RefusalText(paths, *unreadable));
  for (const TToolPath& path : paths.All()) {
    if (!path.Shortened()) continue;
    std::wstring line = ShortFormText(paths, path, L" is given its short form ") + L".";
    // The library's and package folder's names start with "the " and need a capital here; the
    // root's starts with the IDE's name and stays.
    if (line.rfind(L"the ", 0) == 0) line[0] = L'T';
    // Inside the loop, so one refused line does not keep the next folder's from being tried.
    try {
      host.LogLine(line);
    } catch (const ELogLineRefused&) {
      // the log is full: the line is lost, the install goes on
    }
  }
  return paths;
}

// Unlike the install, which stops at the first unreadable folder, this goes on and reports each
// one.
std::vector<std::pair<bool, std::wstring>> ToolPathFindings(const TToolPaths& paths) {
  std::vector<std::pair<bool, std::wstring>> findings;
  for (const TToolPath& path : paths.All()) {
    if (!path.Ansi.Readable) findings.emplace_back(false, UnreadableText(paths, path));
    else if (path.Shortened()) findings.emplace_back(true, ShortFormText(paths, path, L" will be given its short form "));
  }
  return findings;
}
