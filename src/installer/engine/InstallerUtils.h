#pragma once
// Small helpers of the installer that need no window: special folders, package descriptions,
// GUID texts and the prefix test used when colouring the process log.

#include "ModuleImage.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <string>
#include <string_view>

// The file-system path of a shell special folder (a CSIDL number, e.g. CSIDL_PERSONAL);
// empty when the shell does not know the folder or it has no file-system path.
std::wstring GetSpecialFolderPath(HWND owner, int folder);

// The description of a package project (.dpk): the quoted text of its first "{$DESCRIPTION '...'}"
// line, a doubled quote standing for one. Without such a line, or without the file, the default
// "KVCL xxxx Components Runtime Package" (runtime) or "KVCL xxxx Components" (design).
std::wstring ReadPackageDescription(const std::wstring& path, bool runtime);

// A new GUID in its 38-character registry form ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}),
// or an empty text when the system cannot make one.
std::wstring NewGuidText();

// Whether `text` begins with `prefix`. Ignoring case, only the letters a to z are folded.
bool StartsWithText(std::wstring_view text, std::wstring_view prefix, bool ignoreCase);

// Whether two paths or file names are the same text as the file system compares them: ordinal,
// ignoring case, accented letters too.
bool SamePathText(std::wstring_view a, std::wstring_view b);

// A built package could not be loaded to read its description.
class EPackageError : public vcl::Exception {
public:
  using vcl::Exception::Exception;
};

// The description a built package (.bpl) carries: its RCDATA resource "DESCRIPTION", a
// zero-terminated UTF-16 text; empty when the package has none, or when its resource directory
// does not hold together (a damaged file). The file is loaded as data only, never run, to ask the
// loader whether it would load it; the resource is read from the file's bytes. Throws
// EPackageError ("Impossible de charger le paquet PATH." and the system's reason on a new line)
// when it cannot be loaded (missing, not a PE file).
std::wstring GetPackageDescription(const std::wstring& packagePath);

// The same read from a module file's bytes already in memory: empty when it has none.
std::wstring PackageDescriptionIn(TModuleBytes module);
