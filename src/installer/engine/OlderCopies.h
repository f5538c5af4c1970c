#pragma once
// Older copies of the library's packages that Delphi would load in place of the library's own.
// The IDE loads a design package by its path, but the runtime packages it needs by name, from the
// first folder of its loader's order that holds a file of the name (IdeModuleSearch): a copy left
// in the system folder (Delphi 6 and 7 era tool chains put packages there) or in a folder earlier
// on the PATH is loaded in place of the one just built, and the IDE then says that an entry point
// cannot be located in it. Such copies are named, with their version and date, and never deleted
// or moved: the files are not the installer's to remove.
//
// Error policy: nothing throws; a copy whose version or date cannot be read is described without.

#include "IdeModuleSearch.h"
#include "PackageBuild.h"

#include <string>
#include <vector>

// The library's package files and the folder the install writes them to.
struct TLibraryFiles {
  std::wstring Folder;  // the IDE's package folder (BplDir), with its trailing backslash
  std::vector<std::wstring> FileNames;

  // The runtime package files of `packages` for the build's IDE, with `design` their design
  // package files too.
  static TLibraryFiles Of(const TPackageBuild& build, const std::vector<std::wstring>& packages, bool design);
  // Whether a module name is one of the files, compared as the system compares file names.
  bool Holds(const std::wstring& fileName) const;
  // The library's file of that name where the IDE finds it: its VirtualStore copy when there is
  // one, else its place in Folder.
  std::wstring OwnFile(const std::wstring& fileName, const TModuleSearch& search) const;
  // Whether `file`, which the search found for `fileName`, is the library's own: the same path as
  // OwnFile's places, or the same file reached through another form of the folder (a PATH may
  // name it by its short name, through "..", through a junction).
  bool IsOwn(const std::wstring& file, const std::wstring& fileName, const TModuleSearch& search) const;
};

// A file Delphi loads in place of the library's package of that name.
struct TOlderCopy {
  std::wstring Module;    // the library's file name, e.g. "KorCoreD7R.bpl"
  std::wstring NeededBy;  // the file name of the module that imports it; empty before a build
  std::wstring File;      // the copy Delphi loads
  std::wstring Own;       // the library's file (OwnFile)
  std::wstring Version;   // the copy's file version, "a.b.c.d"; empty when it has none
  std::wstring Written;   // the copy's last write, local time, "yyyy-mm-dd hh:mm"; empty when unknown
};

// The copy found at `file`, with its version and date read.
TOlderCopy OlderCopyAt(const std::wstring& module, const std::wstring& neededBy, const std::wstring& file,
                       const std::wstring& own);

// Before the library is built: for each of its files, a file of that name the loader finds before
// it reaches the package folder (anywhere it looks, when it never looks there), which the IDE will
// load in place of the one the install builds.
std::vector<TOlderCopy> CopiesFoundBeforeThePackageFolder(const TLibraryFiles& library, const TModuleSearch& search);

// When a copy is told of: before the build (check), right after it (the install), or later (verify).
enum class TCopyMoment { BeforeTheBuild, JustBuilt, Installed };

// A copy in words, for the log and check and verify: "KorButtonsD7R.bpl needs KorCoreD7R.bpl:
// Delphi will load KorCoreD7R.bpl from C:\Windows\SysWOW64 (version 1.0.0.0, written 2003-05-14
// 10:32) in place of the one just built in C:\...\Bpl: remove or rename the older copy".
std::wstring OlderCopyText(const TOlderCopy& copy, TCopyMoment moment);
