#pragma once
// The folders the compiler writes into, the IDE's package folder (BplDir) and the library's unit
// output folder, as each project's .cfg names them. The compiler makes neither and fails on a
// missing one ("Could not create output file"), so the install makes them, with their parents,
// before its first tool runs. Where this user may not make one and Windows redirects a 32-bit
// program's writes there (VirtualStore.h), the folder's VirtualStore copy is made instead: the
// compiler's writes go there, and through it the compiler sees the folder.
//
// Error policy: a package folder that is not a full path throws ENoPackageFolder; a folder that
// cannot be made throws vcl::EFCreateError naming it, once the folders the same call made are
// removed again. The check's findings and the probes never throw.

#include "PackageBuild.h"
#include "VirtualStore.h"
#include "vcl/SysUtils.h"

#include <functional>
#include <string>
#include <vector>

// The IDE's package folder is not a full path ("\Bpl\" for a Delphi 2005 or 2006 whose projects
// folder is unknown): its packages would land wherever the compiler happens to run.
class ENoPackageFolder : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

// Whether `path` starts with a drive's root ("C:\") or a share ("\\server\share").
bool IsFullPath(const std::wstring& path);

// Called before the install's first file: refuses a package folder that is not a full path.
void RequireFullPackageFolder(const TPackageBuild& build);

// Called once the option files are written (so a library without its projects folder fails on
// them, as before, and gets none made) and before the first tool: makes each missing output
// folder with its parents (or its VirtualStore copy, where the real one is refused and Windows
// redirects the compiler's writes), one `log` line per folder made. Refuses a package folder
// that is not a full path, too.
void MakeOutputFolders(const TPackageBuild& build, const TVirtualStore& store,
                       const std::function<void(const std::wstring&)>& log);

// One line of check: a finding, and whether it is fine.
struct TFolderFinding {
  bool Ok;
  std::wstring Text;
};
// check's lines on the output folders: whether the package folder is a full path, exists and can
// be written (or Windows redirects the compiler's writes to a copy that can), or will be made, or
// cannot be; on the unit output folder only when it does not exist yet. Changes nothing: each
// probe is removed at once.
std::vector<TFolderFinding> CheckOutputFolders(const TPackageBuild& build, const TVirtualStore& store);

// Whether a file can be made in `folder` (with a trailing backslash): a probe file, removed at once.
bool FolderTakesFiles(const std::wstring& folder);
