// Each listed file read by the installer's import reader, its names printed as the file holds them.

#include "ImportsListing.h"

#include "FuzzText.h"
#include "ModuleImports.h"
#include "ReplayFile.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <optional>

// Walks the list in one pass, sending each path through the import reader and straight to standard
// output; a module that fails gets its own line and does not change the exit code.
int PrintImportsOfListedFiles(const std::wstring& listFile) {
  const std::optional<std::string> list = ReadWholeFile(listFile);
  if (!list) {
    std::printf("The list of files cannot be read: %s\n", vcl::WideToUtf8(listFile).c_str());
    return 2;
  }
  std::size_t start = 0;
  while (start < list->size()) {
    std::size_t end = list->find('\n', start);
    if (end == std::string::npos) end = list->size();
    std::string path = list->substr(start, end - start);
    // Without a final line break this passes the size and ends the loop: "a\nb" gives starts 0, 2,
    // then 4 against size 3.
    start = end + 1;
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (path.empty()) continue;
    const TModuleImports imports = ReadModuleImportsFromFile(WideFromFuzzBytes(path));
    std::string line = imports.Ok ? "OK" : "FAIL\t" + vcl::WideToUtf8(imports.Error);
    for (const std::string& name : imports.Names) line += "\t" + name;
    line += '\n';
    // Written by length, so a zero byte inside a name does not cut the line.
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return 0;
}
