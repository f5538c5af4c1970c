#pragma once
// The import reader's names for many module files at once, for a comparison with another reader
// of the same files (objdump's) done outside: one program start for thousands of files.

#include <string>

// Reads the list of module paths in `listFile` (UTF-8, one a line) and prints a line for each, in
// the list's order: "OK", then each imported name, tab-separated; or "FAIL" and the reader's reason.
// Exit code 0, or 2 when the list cannot be read.
int PrintImportsOfListedFiles(const std::wstring& listFile);
