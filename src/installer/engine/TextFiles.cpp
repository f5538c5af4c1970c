// The 8-bit text files: read whole in 64 KB chunks, split at any line break, and written beside the
// file before taking its place.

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

namespace {

TFileWriteFunction fileWrite = nullptr;

BOOL WriteBytes(HANDLE file, const void* data, DWORD size, DWORD* written) {
  if (fileWrite != nullptr) return fileWrite(file, data, size, written);
  return ::WriteFile(file, data, size, written, nullptr);
}

constexpr wchar_t kCannotCreate[] = L"Impossible de cr\u00e9er le fichier \"";

[[noreturn]] void ThrowCreateError(const std::wstring& path, DWORD error) {
  throw vcl::EFCreateError(kCannotCreate + path + L"\". " + vcl::SysErrorMessage(error));
}

// The new content is written to NAME.kvcl-new first: a run ended by force between that write and
// the rename leaves one behind. It goes before the write; one that cannot go (read-only, held
// open) is named in the error, which would otherwise give a reason about a file the user never saw.
void RemoveLeftover(const std::wstring& path, const std::wstring& temporary) {
  if (::DeleteFileW(temporary.c_str())) return;
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  throw vcl::EFCreateError(kCannotCreate + path + L"\". Le fichier \"" + temporary +
                           L"\" laiss\u00e9 par une installation pr\u00e9c\u00e9dente ne peut pas \u00eatre supprim\u00e9 : " +
                           vcl::SysErrorMessage(error));
}

}  // namespace

void SetFileWriteFunction(TFileWriteFunction write) { fileWrite = write; }

void WriteAnsiTextFile(const std::wstring& path, const std::vector<std::wstring>& lines) {
  std::string content;
  for (const std::wstring& line : lines) {
    content += vcl::WideToAnsi(line);
    content += "\r\n";
  }

  // The replaced file keeps its hidden and system attributes (the new content is created with
  // them: Windows refuses to create a file over a hidden one without). A read-only file is
  // refused as Windows refuses to replace it, and left as it is: Wine would replace it.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD old = ::GetFileAttributesW(path.c_str());
  if (old != INVALID_FILE_ATTRIBUTES) {
    if ((old & FILE_ATTRIBUTE_READONLY) != 0) ThrowCreateError(path, ERROR_ACCESS_DENIED);
    if ((old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0)
      attributes = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }

  const std::wstring temporary = path + L".kvcl-new";
  RemoveLeftover(path, temporary);
  {
    vcl::TKernelHandle file(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
    if (!file) ThrowCreateError(path, ::GetLastError());
    DWORD written = 0;
    // Flushed before it takes the file's place: a power loss after the rename must not find the
    // new name on bytes the disk never got (an empty file where the older one was).
    if (!WriteBytes(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written) ||
        written != content.size() || !::FlushFileBuffers(file.Get())) {
      DWORD error = ::GetLastError();
      if (error == ERROR_SUCCESS) error = ERROR_DISK_FULL;  // a short write without a reason
      file.Reset();
      ::DeleteFileW(temporary.c_str());
      throw vcl::EWriteError(L"Erreur d'\u00e9criture dans le fichier \"" + path + L"\". " + vcl::SysErrorMessage(error));
    }
  }
  // A file another program holds open, or one the user may not replace, is refused here, with the
  // error of a file that cannot be created.
  if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    ThrowCreateError(path, error);
  }
}
