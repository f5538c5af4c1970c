// The sentences for an IDE this user never started, in the wizard's French and -silent's English.

#include "NeverStartedIdes.h"

std::wstring NeverStartedText(const std::wstring& ideName) {
  return ideName + L" est install\u00e9 mais n'a jamais \u00e9t\u00e9 lanc\u00e9 par cet utilisateur : lancez-le une "
                   L"fois, fermez-le, puis relancez l'installation.";
}

std::wstring NeverStartedLine(const std::wstring& ideName) {
  return ideName + L" is installed but this user has never started it: start it once, close it, then run the "
                   L"installer again.";
}

std::wstring WithNeverStartedIdes(const std::wstring& message, const TDelphiCompilers& compilers) {
  std::wstring text = message;
  for (const std::wstring& name : compilers.NeverStarted()) text += L"\r\n\r\n" + NeverStartedText(name);
  return text;
}
