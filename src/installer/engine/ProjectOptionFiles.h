#pragma once
// The option files written next to each package project before it is compiled: the IDE's project
// options (.dof for Delphi 6 and 7, .bdsproj for Delphi 2005 and 2006) and the command-line
// compiler's switches (.cfg), which the compiler reads for the project of the same base name.
//
// Each function writes, for every package in order, the runtime file and then (all but KorCore)
// the design file, and returns the paths written in that order. A file that cannot be created
// throws vcl::EFCreateError; the files written before it stay.

#include "PackageBuild.h"

#include <string>
#include <vector>

std::vector<std::wstring> WriteDofFiles(const TPackageBuild& build);
std::vector<std::wstring> WriteBdsprojFiles(const TPackageBuild& build);
std::vector<std::wstring> WriteCfgFiles(const TPackageBuild& build);

// The folders the .cfg sends the compiler's output to, without a trailing backslash: the package
// folder (-LE for the packages, -LN for their compiled descriptions) and the unit output folder
// (-N). The compiler makes neither; the install makes them when missing.
struct TCfgOutputFolders {
  std::wstring Packages;
  std::wstring Units;
};
TCfgOutputFolders CfgOutputFolders(const TPackageBuild& build);
