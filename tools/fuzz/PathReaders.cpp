// The readers of search paths from the registry: the IDE's macros replaced as detection does, the
// folders of a PATH-like list, and the uninstall's removal of the library's entry.

#include "FuzzText.h"
#include "IdeModuleSearch.h"
#include "InstallerUtils.h"
#include "PackageInstaller.h"
#include "Readers.h"
#include "vcl/SysUtils.h"

#include <windows.h>

namespace {

constexpr wchar_t kDelphiRoot[] = L"C:\\Program Files\\Borland\\Delphi7";
constexpr wchar_t kBdsRoot[] = L"C:\\Program Files\\Borland\\BDS\\4.0";
// The folder the uninstall takes out when an input names none.
constexpr wchar_t kLibrarySource[] = L"C:\\Lib\\KorrinVCL\\Source";

bool IsDriveRoot(const std::wstring& folder) {
  return folder.size() == 3 && ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
         folder[1] == L':' && folder[2] == L'\\';
}

// No folder is empty, none holds ';' or '"', none ends with a backslash unless it is a drive's root.
TCheckResult CheckFolders(const std::wstring& list, const char* what) {
  const std::vector<std::wstring> folders = SplitFolderList(list);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::wstring& folder = folders[i];
    const auto where = [&] { return std::string(what) + " folder " + std::to_string(i + 1) + " " + Printable(folder); };
    if (folder.empty()) return Fail("no folder of a list is empty", where());
    if (folder.find_first_of(L";\"") != std::wstring::npos)
      return Fail("no folder of a list holds ';' or '\"'", where());
    if (folder.back() == L'\\' && !IsDriveRoot(folder))
      return Fail("no folder of a list ends with a backslash but a drive's root", where());
  }
  return std::nullopt;
}

TCheckResult CheckSearchPath(const std::string& input) {
  const std::wstring value = WideFromFuzzBytes(input);
  // Detection: the root macro of either family gives way to the root folder, which holds no macro.
  for (const auto& [macro, root] : {std::pair{L"$(DELPHI)", kDelphiRoot}, std::pair{L"$(BDS)", kBdsRoot}}) {
    const std::wstring replaced = vcl::ReplaceAllIgnoreAsciiCase(value, macro, root);
    if (ContainsIgnoreAsciiCase(replaced, macro))
      return Fail("no root macro is left after detection", Printable(replaced));
    if (!ContainsIgnoreAsciiCase(value, macro) && replaced != value)
      return Fail("a value without the macro is left as it is", Printable(replaced));
    if (TCheckResult failure = CheckFolders(replaced, "detected")) return failure;
  }
  if (TCheckResult failure = CheckFolders(value, "stored")) return failure;

  // The IDE's PATH: the value as the IDE's own setting, then as the machine's and the user's.
  TIdePathSources ide;
  ide.IdeOverride = value;
  ide.MachinePath = L"C:\\windows\\system32;C:\\windows";
  ide.RootDir = kDelphiRoot;
  ide.RootMacro = L"$(DELPHI)";
  if (TCheckResult failure = CheckFolders(IdePath(ide), "IDE's PATH")) return failure;
  TIdePathSources system;
  system.MachinePath = value;
  system.MachinePathExpands = true;
  system.UserPath = value;
  if (TCheckResult failure = CheckFolders(IdePath(system), "system PATH")) return failure;
  return std::nullopt;
}

// The pieces of a text between its ';', one by one, as views into it: a megabyte of ';' makes a
// million pieces, which the check walks without copying.
class TPieces {
public:
  explicit TPieces(std::wstring_view text) : text_(text) {}
  // The next piece; false after the last.
  bool Next(std::wstring_view& piece) {
    if (done_) return false;
    const std::size_t end = text_.find(L';', start_);
    piece = text_.substr(start_, end == std::wstring_view::npos ? std::wstring_view::npos : end - start_);
    if (end == std::wstring_view::npos) done_ = true;
    else start_ = end + 1;
    return true;
  }

private:
  std::wstring_view text_;
  std::size_t start_ = 0;
  bool done_ = false;
};

// The input is the folder to take out, a line break, then the search path; without a line break,
// the whole input is the search path and the library's source folder is taken out.
TCheckResult CheckSearchPathRemoval(const std::string& input) {
  const std::size_t cut = input.find('\n');
  const std::wstring folder = cut == std::string::npos ? kLibrarySource : WideFromFuzzBytes(input.substr(0, cut));
  const std::wstring value = WideFromFuzzBytes(cut == std::string::npos ? input : input.substr(cut + 1));
  const std::wstring entry = L";" + folder;

  bool removed = false;
  const std::wstring result = RemoveSearchPathEntry(value, entry, removed);
  // Made only on a failure: the value may be a megabyte long.
  const auto where = [&] { return "removing " + Printable(entry) + " from " + Printable(value); };
  const std::size_t left = FindSearchPathEntry(result, entry);
  if (left != std::wstring::npos)
    return Fail("no whole entry is left", where() + " left one at " + std::to_string(left) + " in " + Printable(result));
  if (removed != (result != value))
    return Fail("removed says whether something was removed",
                where() + (removed ? " said removed and left it as it was" : " changed it without saying so"));
  if (folder.find(L';') != std::wstring::npos) return std::nullopt;
  // Every other entry is kept, in order: the first piece has no ';' before it and is no entry.
  TPieces before(value), after(result);
  std::wstring_view piece, kept;
  for (bool first = true; before.Next(piece); first = false) {
    if (!first && SamePathText(piece, folder)) continue;
    if (!after.Next(kept) || kept != piece)
      return Fail("every other entry is kept, in order", where() + " gave " + Printable(result));
  }
  if (after.Next(kept)) return Fail("every other entry is kept, in order", where() + " gave " + Printable(result));
  return std::nullopt;
}

}  // namespace

TFuzzReader SearchPathReader() {
  TFuzzReader reader;
  reader.Name = "search-path";
  reader.Summary = "search paths with macros (detection's replacement, IdePath, SplitFolderList)";
  reader.Corpus = {
      "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;$(DELPHI)\\Projects\\Bpl;C:\\Lib\\KorrinVCL\\Source",
      "$(BDS)\\lib;$(BDS)\\Imports;$(BDS)\\Lib\\Indy10;C:\\Documents and Settings\\u\\Mes documents\\Borland Studio "
      "Projects\\Bpl",
      "C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl;$(PATH)",
      "%SystemRoot%\\system32;%SystemRoot%;%SystemRoot%\\System32\\Wbem;C:\\Tools\\",
      ";;C:\\A\\; \"C:\\Program Files\\B\" ;C:\\;\"\";C:\\C\\\\",
      "$(delphi)\\Lib;$(Delphi)\\Source\\Toolsapi;$(DELPHI;$(NONE);$()",
      "\\\\server\\share\\Lib;D:\\Biblioth\xC3\xA8ques\\Korrin;\xE9t\xE9",
  };
  reader.Tokens = {"$(DELPHI)", "$(delphi)", "$(BDS)", "$(PATH)", "$(Path)", "$(NONE)", "$()", "$(", "%SystemRoot%",
                   "%", "\\", "\\\\", "C:\\", "\"", ";", " "};
  reader.Check = CheckSearchPath;
  return reader;
}

TFuzzReader SearchPathRemovalReader() {
  TFuzzReader reader;
  reader.Name = "search-path-removal";
  reader.Summary = "the uninstall's removal of a whole search path entry (RemoveSearchPathEntry)";
  reader.Corpus = {
      "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;C:\\Lib\\KorrinVCL\\Source",
      "$(DELPHI)\\Lib;C:\\Lib\\KorrinVCL\\Source;C:\\Lib\\KorrinVCL\\Source;$(DELPHI)\\Bin",
      "$(DELPHI)\\Lib;c:\\lib\\korrinvcl\\source;C:\\Lib\\KorrinVCL\\SourceX;C:\\Lib\\KorrinVCL\\Source\\",
      "C:\\Biblioth\xC3\xA8que\\Source\nC:\\BIBLIOTH\xC3\x88QUE\\SOURCE;$(BDS)\\lib;C:\\Biblioth\xC3\xA8que\\Source",
      "C:\\Lib\\Source\n;C:\\Lib\\Source;;C:\\Lib\\Source",
      "a\n;a;a;a",
  };
  reader.Tokens = {";", ";;", "C:\\Lib\\KorrinVCL\\Source", "c:\\lib\\korrinvcl\\source", "\n", "\\"};
  reader.Check = CheckSearchPathRemoval;
  return reader;
}
