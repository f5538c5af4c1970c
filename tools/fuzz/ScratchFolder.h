#pragma once
// A folder of the fuzzer's own in the temporary folder, for the readers that read files: made when
// the run starts, removed with the files in it when the run ends.

#include <string>
#include <string_view>

class TScratchFolder {
public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // The path of a file of that name in the folder.
  std::wstring File(std::wstring_view name) const { return path_ + std::wstring(name); }

private:
  std::wstring path_;  // with a trailing backslash
};
