#pragma once
// The compiler's output as the installer captures it: whole runs of the simulated compiler (a
// build, an up-to-date package, failures in its three languages, every kind of line its log tells
// apart) and line ends of every kind.

#include <string>
#include <vector>

const std::vector<std::string>& CompilerOutputCorpus();
