#pragma once
// A second reading of a module's import table, written from the PE format alone and apart from the
// installer's reader, for the fuzzer to hold that reader's names against: the headers, the section
// table, the import directory, each descriptor's name address turned into a place in the file, and
// the loader's zeros past a section's raw data. Rules where the format leaves a choice are the
// loader's: the table ends at a descriptor without a name, whatever the directory's size says; the
// first section whose virtual range holds an address is the one that places it; the headers are
// mapped at the image's start.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The modules the import table of the module in `file` names, in table order; an empty list for a
// module without one. Nothing when the headers or the table are not well-formed.
std::optional<std::vector<std::string>> ImportNamesFromThePeFormat(std::string_view file);
