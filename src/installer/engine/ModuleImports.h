#pragma once
// The modules a module (a DLL, a package, a program) makes the system's loader load with it: the
// names of its import table, read from its file as bytes. The file is never loaded, mapped or
// run, so a damaged or hostile file can be read too. Delay-load imports are not read: the loader
// does not load them with the module.
//
// Errors: nothing throws. A file that cannot be read, or whose headers or import table do not
// hold together, gives a result that is not Ok, with a short English reason.

#include "ModuleImage.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>


struct TModuleImports {
  bool Ok = false;
  // Why the imports could not be read: "not a module", "truncated", "import table outside the
  // file", "import name without its end", "file cannot be opened: <system reason>"... Empty when Ok.
  std::wstring Error;
  // The file itself could not be had (opened, read, or it is too large): nothing is known of what
  // it holds. Otherwise a result that is not Ok is a file the loader would refuse as well.
  bool FileUnread = false;
  // A 64-bit (PE32+) module rather than a 32-bit (PE32) one; known once the headers were read.
  bool Is64Bit = false;
  // The processor it is made for (IMAGE_FILE_MACHINE_...); known once the file header was read.
  WORD Machine = 0;
  // The imported modules' names in table order, as the file holds them (8-bit text); empty for a
  // module without an import table.
  std::vector<std::string> Names;

  // The names converted from the system ANSI code page, as the loader reads them.
  std::vector<std::wstring> WideNames() const;
};

// Reads the import table of the PE32 or PE32+ module whose file content is `bytes`. Nothing
// outside `bytes` is ever read, whatever its headers claim.
TModuleImports ReadModuleImports(std::span<const unsigned char> bytes);

// The same for the module file at `path`; a file larger than kMaxModuleFileSize is refused.
TModuleImports ReadModuleImportsFromFile(const std::wstring& path);
