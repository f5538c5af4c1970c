#pragma once
// The readers of outside input the fuzzer feeds, one factory each.

#include "FuzzReader.h"

class TScratchFolder;

TFuzzReader LinesReader();
TFuzzReader ClassifyReader();
TFuzzReader CompilerLogReader();
// Those that read files write each input into the scratch folder first.
TFuzzReader ProjectDescriptionReader(const TScratchFolder& scratch);
TFuzzReader SearchPathReader();
TFuzzReader SearchPathRemovalReader();
TFuzzReader OptionsReader();
TFuzzReader ImportsReader();
TFuzzReader PackageDescriptionReader(const TScratchFolder& scratch);
TFuzzReader VersionReader();
TFuzzReader PackageInfoReader();
