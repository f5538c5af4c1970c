#pragma once
// A resource of a module found in its file's bytes, as the system's resource lookup finds it: by
// type and name, in whichever language the module has it. The resource directory is walked in
// the bytes with every offset checked, so a damaged or hostile file cannot make the reader look
// outside them, nor loop.

#include "ModuleImage.h"

#include <optional>
#include <string_view>

// The data of resource `name` (compared without regard to case, as resource names are) of type
// `type` (an integer type such as RT_RCDATA), cut to what the file holds of it; the first language
// the module has. Nothing when the module has no such resource or its directory does not hold
// together.
std::optional<TModuleBytes> FindModuleResource(const TModuleImage& image, WORD type, std::wstring_view name);
// The same for a resource named by an integer id, such as the version resource (RT_VERSION, 1).
std::optional<TModuleBytes> FindModuleResource(const TModuleImage& image, WORD type, WORD id);
