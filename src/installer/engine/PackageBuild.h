#pragma once
// The inputs that the file-generation and build steps of one install share: which library, which
// IDE, which packages.

#include "DelphiCompilersUtils.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr wchar_t kCorePackage[] = L"KorCore";

// Per-IDE names: the IDE's folder under Packages, the suffix of its package names and the base of
// its registry settings under the current user.
struct TIdeTags {
  std::wstring FolderTag;
  std::wstring PackageSuffix;
  std::wstring RegistryBaseKey;  // ends with a backslash
};

// The tags of an IDE version code; nothing for a code that is not one of the four.
std::optional<TIdeTags> IdeTagsForVersion(int version);

// One package project: its package, its base name (e.g. "KorButtonsD7Dsgn") and its kind.
struct TPackageProject {
  std::wstring Package;
  std::wstring Name;
  bool Runtime;
};

struct TPackageBuild {
  std::wstring LibraryDir;            // the installer's folder, ends with a backslash
  TDelphiCompiler Compiler;           // the target IDE
  TIdeTags Tags;
  std::vector<std::wstring> Packages; // in build order, KorCore first
  // The IDE's search and browsing paths go to the compiler in each project's .cfg instead of on
  // its command line, which they would make too long for the system.
  bool PathsInCfg = false;

  // LibraryDir + "Packages\" + FolderTag + "\": where the package projects lie.
  std::wstring ProjectsDir() const;
  // The project's base name: P + suffix + "R" (runtime) or P + suffix + "Dsgn" (design).
  std::wstring ProjectName(const std::wstring& package, bool runtime) const;
  // All projects in build order: per package the runtime project, then the design project.
  std::vector<TPackageProject> Projects() const;
  // The command that compiles a project, run in ProjectsDir():
  // "COMPILER" -U"SEARCH PATH" -I"BROWSING PATH" NAME.dpk, or without the two paths when
  // PathsInCfg.
  std::wstring CompileCommand(const TPackageProject& project) const;
  // Whether the longest compile command of the projects would pass the system's limit, with the
  // paths on the command line.
  bool CommandsTooLong() const;
  // Every package has a runtime project; all but KorCore have a design project too.
  static bool HasDesignProject(const std::wstring& package) { return package != kCorePackage; }
};
