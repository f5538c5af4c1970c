// Stand-in for the IDE's resource compiler brcc32.exe.
//
//   brcc32.exe [-r] [other switches] Script.RC
//
// Prints its banner, reads the script and writes Script.RES beside it (an empty but valid resource
// file). A missing script gets an error line and exit code 1. KVCL_SIM_BRCC32 holds directives:
// "line TEXT", "stderr TEXT", "sleep MS", "exit CODE", "silent", and "record FILE", which appends
// this run's command line and CR LF to FILE, so a test can see how the tool was called; a directive
// written "@NAME directive" applies only to the script of base name NAME. Like the compiler, it
// appends its call to the file named by KVCL_SIM_CALL_LOG.

#include "../common/SimCommon.h"

#include <cstdlib>

namespace {

// The header every .RES file starts with: an empty resource entry of 32 bytes.
constexpr unsigned char kEmptyResourceHeader[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

// The script's name without folder and extension.
std::string BaseName(const std::wstring& script) {
  const size_t slash = script.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? script : script.substr(slash + 1);
  return sim::WideToAnsi(name.substr(0, name.find_last_of(L'.')));
}

}  // namespace

int wmain() {
  sim::AppendToCallLog();
  std::wstring script;
  for (const std::wstring& argument : sim::AnsiArguments()) {
    if (!argument.empty() && argument[0] != L'-' && argument[0] != L'/' && script.empty()) script = argument;
  }

  bool silent = false;
  const std::vector<std::string> directives =
      sim::DirectivesFor(sim::DirectivesFromEnvironment(L"KVCL_SIM_BRCC32"), BaseName(script));
  for (const std::string& directive : directives)
    if (sim::SplitDirective(directive).first == "silent") silent = true;
  if (!silent) {
    sim::OutLine("Borland Resource Compiler  Version 5.40");
    sim::OutLine("Copyright (c) 1990, 2002 Borland Software Corporation.  All rights reserved.");
  }
  for (const std::string& directive : directives) {
    const auto [verb, argument] = sim::SplitDirective(directive);
    if (verb == "line") sim::OutLine(sim::Unescape(argument));
    else if (verb == "stderr") sim::Err(sim::Unescape(argument) + "\r\n");
    else if (verb == "record")
      sim::AppendFileBytes(sim::AnsiToWide(argument), sim::WideToAnsi(::GetCommandLineW()) + "\r\n");
    else if (verb == "sleep") ::Sleep(static_cast<DWORD>(std::atoi(argument.c_str())));
    else if (verb == "exit") return std::atoi(argument.c_str());
  }

  if (script.empty()) {
    sim::OutLine("Syntax: BRCC32 [options ...] filename");
    return 1;
  }
  if (!sim::ReadFileBytes(script)) {
    sim::OutLine("Error " + sim::WideToAnsi(script) + " 1 1: Could not open input file");
    return 1;
  }
  const std::wstring base = script.substr(0, script.find_last_of(L'.'));
  const std::string header(reinterpret_cast<const char*>(kEmptyResourceHeader), sizeof kEmptyResourceHeader);
  if (!sim::WriteFileBytes(base + L".RES", header)) {
    sim::OutLine("Error " + sim::WideToAnsi(base) + ".RES: Could not create output file");
    return 1;
  }
  if (!silent) sim::OutLine("Compiling " + sim::WideToAnsi(script));
  return 0;
}
