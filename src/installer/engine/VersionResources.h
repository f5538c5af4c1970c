#pragma once
// The version resource scripts (.RC) of the packages, and their compiling with the IDE's
// resource compiler.

#include "EngineHost.h"
#include "PackageBuild.h"

#include <string>
#include <vector>

// The rights notice every package carries.
inline constexpr wchar_t kLegalCopyright[] = L"Copyright (c) 2012 Korrin Project";

// The script paths of all packages: runtime, then design (all but KorCore), package by package.
std::vector<std::wstring> VersionResourcePaths(const TPackageBuild& build);

// Writes every script in that order and returns their paths. A script that cannot be created
// throws vcl::EFCreateError; the scripts written before it stay.
std::vector<std::wstring> WriteVersionResources(const TPackageBuild& build);

// Runs the IDE's resource compiler on every script in that order, in the script's folder, then
// logs "BRCC32> Compiling <script>...", pumps messages and advances the progress bar once. The
// compiler's output is not looked at: a script it rejects goes unnoticed.
void CompileVersionResources(const TPackageBuild& build, IBuildHost& host);
