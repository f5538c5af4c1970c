// The host without a window: what it was given, a plain message pump, and a compile monitor using it.

#include "WindowlessHost.h"

#include <windows.h>

TWindowlessHost::TWindowlessHost(const TDelphiCompiler& compiler, std::wstring libraryDir, std::vector<int> groups,
                                 TTextSink logLine, TTextSink errorBox)
    : compiler_(compiler),
      libraryDir_(std::move(libraryDir)),
      groups_(std::move(groups)),
      logLine_(std::move(logLine)),
      errorBox_(std::move(errorBox)) {}

void TWindowlessHost::ProcessMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

std::unique_ptr<ICompileMonitor> TWindowlessHost::CreateCompileMonitor() {
  return std::make_unique<TWindowlessCompileMonitor>([this] { ProcessMessages(); });
}
