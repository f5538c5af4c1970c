#pragma once
// The folders an install hands to Delphi and its tools, which are ANSI programs: the library's
// (and so its Source and package project folders), the IDE's root (and so its compilers, and its
// search and browsing paths where they name it) and its package folder. Each is given in the form
// Delphi reads (see AnsiPaths.h): as it is when the system's code page holds it, else with short
// names. They are found before anything is written: a folder no form makes readable stops the
// install there, a short form used is said in the log, and the uninstall and the verification
// look for both forms.
//
// Error policy: finding the forms never fails; the install's refusal is EUnreadablePath, thrown
// before the first file.

#include "AnsiPaths.h"
#include "InstallHost.h"
#include "PackageBuild.h"

#include <string>
#include <utility>
#include <vector>

// A folder an install hands to Delphi that Delphi could read in no form.
class EUnreadablePath : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

enum class TToolPathKind { Library, Root, Packages };

// One folder, as the installer knows it and as Delphi is given it.
struct TToolPath {
  TToolPathKind Kind;
  std::wstring Path;
  TAnsiPath Ansi;
  // Whether Delphi is given another form than the path itself.
  bool Shortened() const { return Ansi.Readable && Ansi.Form != Path; }
  // The forms under which an install may have handed the folder to Delphi: the path, and its
  // short form when there is one.
  std::vector<std::wstring> Forms() const;
};

class TToolPaths {
public:
  // `libraryDir` ends with a backslash, as does the IDE's BplDir.
  TToolPaths(const std::wstring& libraryDir, const TDelphiCompiler& compiler);

  const TToolPath& Library() const { return paths_[0]; }
  const TToolPath& Root() const { return paths_[1]; }
  const TToolPath& Packages() const { return paths_[2]; }
  // The three, in that order.
  const std::vector<TToolPath>& All() const { return paths_; }
  // The first one that Delphi could read in no form; none when each has one.
  const TToolPath* Unreadable() const;

  // A list of folders (";" between them), or one path, with every entry that is one of the three
  // folders, or lies inside one, starting with that folder's form instead.
  std::wstring InForms(const std::wstring& folders) const;

  // The IDE's name, as the texts name it ("Delphi 7").
  const std::wstring& IdeName() const { return ideName_; }
  // Whether the IDE keeps its package folder in its projects folder (Delphi 2005 and 2006).
  bool ProjectsFolderHoldsPackages() const { return !delphiFamily_; }

private:
  std::vector<TToolPath> paths_;
  std::wstring ideName_;
  bool delphiFamily_ = true;
};

// The build as Delphi's tools are given it: its folders, the compiler's path and the IDE's search
// and browsing paths in their forms (and so the option files, resource scripts, working folders
// and command lines made from them).
TPackageBuild ForTools(const TPackageBuild& build, const TToolPaths& paths);

// The forms of the install's folders, found before anything is written; a line in the log for each
// short form used. Throws EUnreadablePath (naming the folder, the first character the code page
// cannot hold and what to do) for the first folder that Delphi could read in no form.
TToolPaths ToolPathsForInstall(const std::wstring& libraryDir, const TDelphiCompiler& compiler, IInstallHost& host);

// What check says of the folders: an OK line for each short form that will be used, a PROBLEM line
// (false) for each folder that Delphi could read in no form; nothing for the others.
std::vector<std::pair<bool, std::wstring>> ToolPathFindings(const TToolPaths& paths);
