#pragma once
// What the simulated compiler reads from a package project and from a unit's source: enough of
// Pascal's syntax to find the requires and contains clauses, the description and the include
// directives, with comments and quoted texts told apart from code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One entry of a requires or contains clause.
struct TClauseEntry {
  std::string Name;
  std::string Path;   // the quoted file of "Name in 'path'"; empty without an in clause
  int Line = 0;       // where the name stands, from 1
};

// The entries of the project's first `keyword` clause ("requires" or "contains"), in order; empty
// when the project has none.
std::vector<TClauseEntry> ClauseEntries(std::string_view source, std::string_view keyword);

// The quoted text of the project's {$DESCRIPTION '...'} directive, doubled quotes made single;
// `found` tells whether the project has one.
std::string ProjectDescription(const std::vector<std::string>& lines, bool& found);

// A switch directive of the project: on for {$NAME} and {$NAME ON}, off for {$NAME OFF}, nothing
// when the project has none (the first one counts). NAME's letter case is ignored.
std::optional<bool> SwitchDirective(const std::vector<std::string>& lines, std::string_view name);

// One {$I NAME} or {$INCLUDE NAME} directive of a source file.
struct TIncludeDirective {
  std::string Name;
  int Line = 0;
};

// The include directives of a source, in order. The switch {$I+} / {$I-} (I/O checking) is none.
std::vector<TIncludeDirective> IncludeDirectives(const std::vector<std::string>& lines);

}  // namespace sim
