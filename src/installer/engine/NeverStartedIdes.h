#pragma once
// What the user is told of a Delphi installed for the machine that this user never started: it
// makes the user's settings on its first start, and until then detection does not see it.
//
// Error policy: texts only; nothing fails.

#include "DelphiCompilersUtils.h"

#include <string>

// The wizard's sentence for one such IDE, in French.
std::wstring NeverStartedText(const std::wstring& ideName);
// The same for -silent, in English.
std::wstring NeverStartedLine(const std::wstring& ideName);

// The wizard's message when no IDE can be chosen for an install: `message`, then the sentence of
// every IDE of the machine this user never started, each on a line of its own.
std::wstring WithNeverStartedIdes(const std::wstring& message, const TDelphiCompilers& compilers);
