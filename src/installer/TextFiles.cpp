#include "TextFiles.h"

#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  vcl::TKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string content;
  char chunk[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) return content;
    content.append(chunk, got);
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void WriteAnsiTextFile(const std::wstring& path, const std::vector<std::wstring>& lines) {
  std::string content;
  for (const std::wstring& line : lines) {
    content += vcl::WideToAnsi(line);
    content += "\r\n";
  }

  vcl::TKernelHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    throw vcl::EFCreateError(L"Impossible de créer le fichier \"" + path + L"\". " + vcl::SysErrorMessage(error));
  }
  DWORD written = 0;
  if (!::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
      written != content.size()) {
    const DWORD error = ::GetLastError();
    throw vcl::EWriteError(L"Erreur d'écriture dans le fichier \"" + path + L"\". " + vcl::SysErrorMessage(error));
  }
}
