// The readers of package files: a package project's description directive, a module's import
// table read from its bytes, a built package's description resource, and the units it holds (its
// PACKAGEINFO resource).

#include "FuzzText.h"
#include "InstallerUtils.h"
#include "ModuleImports.h"
#include "PackageInfo.h"
#include "PackageInfoFormat.h"
#include "PackageModule.h"
#include "PeImportTable.h"
#include "Readers.h"
#include "ReplayFile.h"
#include "ScratchFolder.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace {

constexpr wchar_t kRuntimeDefault[] = L"KVCL xxxx Components Runtime Package";
constexpr wchar_t kDesignDefault[] = L"KVCL xxxx Components";

// Projects as the demo library's are written: a runtime and a design package, the one with an
// accented description holding a doubled quote, for Delphi 7 and 2006.
const std::vector<std::string>& ProjectCorpus() {
  static const std::vector<std::string> corpus = {
      "package KorButtonsD7R;\r\n\r\n{$R *.res}\r\n{$ALIGN 8}\r\n{$BOOLEVAL OFF}\r\n"
      "{$DESCRIPTION 'KVCL Buttons Runtime Package'}\r\n{$RUNONLY}\r\n{$IMPLICITBUILD OFF}\r\n\r\nrequires\r\n"
      "  rtl,\r\n  vcl,\r\n  KorCoreD7R;\r\n\r\ncontains\r\n  KorButtons in '..\\..\\Source\\KorButtons.pas';\r\n\r\n"
      "end.\r\n",
      "package KorPDFD7Dsgn;\r\n\r\n{$R *.res}\r\n{$ALIGN 8}\r\n{$BOOLEVAL OFF}\r\n"
      "{$DESCRIPTION 'KVCL PDF Report Components - g\xE9n\xE9rateur d''\xE9tats'}\r\n{$DESIGNONLY}\r\n"
      "{$IMPLICITBUILD OFF}\r\n\r\nrequires\r\n  rtl,\r\n  vcl,\r\n  designide,\r\n  KorPDFD7R;\r\n\r\ncontains\r\n"
      "  KorPDFReg in '..\\..\\Source\\KorPDFReg.pas';\r\n\r\nend.\r\n",
      "package KorCoreD2006R;\n{$R *.res}\n{$DESCRIPTION\t'KVCL Core Runtime Package'} {$DESCRIPTION 'second'}\n"
      "{$RUNONLY}\nrequires rtl, vcl;\ncontains KorCore in '..\\..\\Source\\KorCore.pas';\nend.\n",
      "package NoDescription;\r\nrequires rtl;\r\nend.\r\n",
  };
  return corpus;
}

// The quoted form of a description as the project writes it: each quote doubled, in quotes.
std::string QuotedInProject(const std::wstring& description) {
  std::string quoted = "'";
  for (char c : vcl::WideToAnsi(description)) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

TCheckResult CheckProjectDescription(const std::string& input, const std::wstring& projectFile) {
  if (!WriteWholeFile(projectFile, input)) return Fail("the fuzzer writes its project file");
  // Which default the input asks for is its own: a replay meets the same one.
  const bool runtime = input.size() % 2 == 0;
  const std::wstring description = ReadPackageDescription(projectFile, runtime);
  const std::wstring fallback = runtime ? kRuntimeDefault : kDesignDefault;
  if (description.find_first_of(L"\r\n") != std::wstring::npos)
    return Fail("a description is one line", Printable(description));
  if (input.find("{$DESCRIPTION") == std::string::npos) {
    if (description != fallback) return Fail("without the directive the default is given", Printable(description));
    return std::nullopt;
  }
  if (description == fallback) return std::nullopt;
  if (input.find(QuotedInProject(description)) == std::string::npos)
    return Fail("a description is quoted text of the project", Printable(description));
  return std::nullopt;
}

bool Contains(const std::string& bytes, std::string_view piece) {
  return std::search(bytes.begin(), bytes.end(), std::boyer_moore_horspool_searcher(piece.begin(), piece.end())) !=
         bytes.end();
}

TCheckResult CheckImports(const std::string& input) {
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  const TModuleImports imports = ReadModuleImports(std::span<const unsigned char>(data, input.size()));
  // The table as the format has it, read apart from the reader: the reader's names must be exactly
  // these, each read at its own place and to its own end.
  const std::optional<std::vector<std::string>> table = ImportNamesFromThePeFormat(input);
  if (!imports.Ok) {
    if (imports.Error.empty()) return Fail("a module that cannot be read says why");
    if (!imports.Names.empty()) return Fail("a module that cannot be read gives no names");
    if (table) return Fail("a well-formed import table is read", Printable(imports.Error));
    return std::nullopt;
  }
  if (!imports.Error.empty()) return Fail("a module read has no error", Printable(imports.Error));
  if (!table) return Fail("only a well-formed import table is read");
  if (imports.Names != *table) {
    std::size_t first = 0;
    while (first < imports.Names.size() && first < table->size() && imports.Names[first] == (*table)[first]) ++first;
    return Fail("the names are the table's, in order",
                "name " + std::to_string(first) + ": " +
                    (first < imports.Names.size() ? Printable(imports.Names[first]) : std::string("(none)")) +
                    ", the table's " + (first < table->size() ? Printable((*table)[first]) : std::string("(none)")));
  }
  for (const std::string& name : imports.Names) {
    if (name.empty()) return Fail("every imported name is non-empty");
    if (name.find('\0') != std::string::npos) return Fail("no imported name holds a zero byte", Printable(name));
  }
  if (imports.WideNames().size() != imports.Names.size()) return Fail("every name has its wide form");
  return std::nullopt;
}

TCheckResult CheckPackageDescription(const std::string& input, const std::wstring& packageFile) {
  // The file of the input before may still be held for a moment on a loaded machine: a few tries
  // before the harness gives up, with the system's reason.
  for (int attempt = 1; !WriteWholeFile(packageFile, input); ++attempt) {
    if (attempt == 20) return Fail("the fuzzer writes its package file", "error " + std::to_string(::GetLastError()));
    ::Sleep(50);
  }
  std::wstring description;
  try {
    description = GetPackageDescription(packageFile);
  } catch (const EPackageError& error) {
    if (error.Message().find(packageFile) == std::wstring::npos)
      return Fail("a package that cannot be loaded is named in the error", Printable(error.Message()));
  }
  // The install rebuilds and the uninstall deletes the packages it read: none stays held.
  {
    const vcl::TKernelHandle held(::CreateFileW(packageFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held) return Fail("the package file is let go once read", "error " + std::to_string(::GetLastError()));
  }
  if (description.find(L'\0') != std::wstring::npos) return Fail("a description ends at its zero");
  // The loader maps the file with zeros after its end: in a file of odd length, a text may end in
  // its last byte and that zero.
  const std::string_view utf16(reinterpret_cast<const char*>(description.data()), description.size() * sizeof(wchar_t));
  if (!Contains(input + '\0', utf16)) return Fail("a description is UTF-16 text of the file", Printable(description));
  return std::nullopt;
}

// A package as the simulated compiler writes it: its PACKAGEINFO, and its description resource when
// one is given.
std::string PackageFile(const std::wstring& description) {
  const std::string image =
      sim::PackageModuleImage({"rtl70.bpl", "vcl70.bpl", "designide70.bpl", "KorPDFD7R.bpl", "kernel32.dll", "user32.dll"});
  std::vector<sim::TModuleResource> resources = {
      {L"PACKAGEINFO", sim::PackageInfoData({0x4C000003, {"rtl", "vcl", "designide", "KorPDFD7R"},
                                             {{"KorPDFD7Dsgn", 1}, {"KorPDFReg", 2}}, ""})}};
  if (!description.empty()) resources.push_back({L"DESCRIPTION", sim::DescriptionData(description)});
  return sim::ModuleWithResources(image, resources).value_or(image);
}

// Packages as the simulated compiler writes them, with and without a description resource, and bare
// modules.
std::vector<std::string> ModuleCorpus() {
  return {
      sim::PackageModuleImage({"rtl70.bpl", "kernel32.dll", "user32.dll"}),
      sim::PackageModuleImage({}),
      PackageFile(L""),
      PackageFile(L"KVCL Buttons Components"),
      PackageFile(L"KVCL PDF Report Components - g\u00e9n\u00e9rateur d'\u00e9tats"),
  };
}

// Room for an input that ends where memory that may not be read begins: a read past the input's
// end faults at once, and the guard reports the input, where a read past a string's end would go
// on unseen. One block, made once, for every input of a reader.
class TInputAtEndOfMemory {
public:
  explicit TInputAtEndOfMemory(std::size_t capacity) {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    readable_ = (capacity + page - 1) / page * page;
    block_ = static_cast<unsigned char*>(::VirtualAlloc(nullptr, readable_ + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD before = 0;
    if (block_ != nullptr && !::VirtualProtect(block_ + readable_, page, PAGE_NOACCESS, &before)) {
      ::VirtualFree(block_, 0, MEM_RELEASE);
      block_ = nullptr;
    }
  }
  ~TInputAtEndOfMemory() {
    if (block_ != nullptr) ::VirtualFree(block_, 0, MEM_RELEASE);
  }
  TInputAtEndOfMemory(const TInputAtEndOfMemory&) = delete;
  TInputAtEndOfMemory& operator=(const TInputAtEndOfMemory&) = delete;

  // The input's copy; nothing when there is no block or the input is larger than it.
  std::optional<std::span<const unsigned char>> Place(const std::string& input) {
    if (block_ == nullptr || input.size() > readable_) return std::nullopt;
    unsigned char* start = block_ + readable_ - input.size();
    if (!input.empty()) std::memcpy(start, input.data(), input.size());
    return std::span<const unsigned char>(start, input.size());
  }

private:
  unsigned char* block_ = nullptr;
  std::size_t readable_ = 0;
};

TCheckResult CheckPackageInfo(const std::string& input, TInputAtEndOfMemory& room) {
  const std::optional<std::span<const unsigned char>> placed = room.Place(input);
  if (!placed) return Fail("the fuzzer places its input before memory that may not be read");
  const TPackageInfo info = ReadPackageInfoData(*placed);
  // The resource as its layout has it, read apart from the reader: the reader's lists must be
  // exactly these.
  const std::optional<TPackageInfoListing> listing = PackageInfoFromTheLayout(input);
  if (!info.Ok) {
    if (info.Error.empty()) return Fail("a resource that cannot be read says why");
    if (!info.Requires.empty() || !info.Contains.empty()) return Fail("a resource that cannot be read gives no lists");
    if (listing) return Fail("a resource whose lists hold together is read", Printable(info.Error));
    return std::nullopt;
  }
  if (!info.Error.empty()) return Fail("a resource read has no error", Printable(info.Error));
  if (!listing) return Fail("only a resource whose lists hold together is read");
  if (info.Flags != listing->Flags) return Fail("the flags are the resource's first four bytes");
  if (info.Requires != listing->Requires) return Fail("the required packages are the resource's, in order");
  if (info.Contains.size() != listing->Contains.size()) return Fail("the units are the resource's, in order");
  for (std::size_t i = 0; i < info.Contains.size(); ++i) {
    if (info.Contains[i].Name != listing->Contains[i].first || info.Contains[i].Flags != listing->Contains[i].second)
      return Fail("the units are the resource's, in order",
                  "unit " + std::to_string(i) + ": " + Printable(info.Contains[i].Name) + ", the resource's " +
                      Printable(listing->Contains[i].first));
  }
  return std::nullopt;
}

// PACKAGEINFO resources as the simulated compiler and IDE write them: a design package, a runtime
// package with its .dcp name after the lists, the IDE's rtl, a package with weak units that asks
// not to be checked, and an empty one.
std::vector<std::string> PackageInfoCorpus() {
  return {
      sim::PackageInfoData({0x4C000003, {"rtl", "vcl", "designide", "KorButtonsD7R"},
                            {{"KorButtonsD7Dsgn", 1}, {"KorButtonsReg", 2}}, ""}),
      sim::PackageInfoData({0x4C000005, {"rtl", "vcl", "KorCoreD10R"}, {{"KorButtonsD10R", 1}, {"KorButtons", 2}},
                            std::string("KorButtonsD10R.dcp\0", 19)}),
      sim::PackageInfoData({0x4C000005, {}, {{"rtl", 1}, {"System", 2}, {"SysInit", 2}, {"SysUtils", 2}, {"Classes", 2}}, ""}),
      sim::PackageInfoData({0x4C00000C, {"rtl"}, {{"Weak\xE9", 6}, {"Implicit", 0x12}, {"Original", 0x0A}}, ""}),
      sim::PackageInfoData({0, {}, {}, ""}),
  };
}

}  // namespace

TFuzzReader ProjectDescriptionReader(const TScratchFolder& scratch) {
  TFuzzReader reader;
  reader.Name = "dpk-description";
  reader.Summary = "the {$DESCRIPTION} directive of a package project file (ReadPackageDescription)";
  reader.Corpus = ProjectCorpus();
  reader.Tokens = {"{$DESCRIPTION", "{$DESCRIPTION '", "{$description '", "'}", "''", "'", "{$", "}", "\t", "\r\n"};
  const std::wstring projectFile = scratch.File(L"project.dpk");
  reader.Check = [projectFile](const std::string& input) { return CheckProjectDescription(input, projectFile); };
  return reader;
}

TFuzzReader ImportsReader() {
  TFuzzReader reader;
  reader.Name = "imports";
  reader.Summary = "a module's import table from its bytes (ReadModuleImports)";
  reader.Corpus = ModuleCorpus();
  // The installer itself: a real 64-bit program of the linker's own making.
  if (const auto program = ReadWholeFile(vcl::ProgramFolder() + L"KVCLInstall.exe")) reader.Corpus.push_back(*program);
  reader.Tokens = {"rtl70.bpl", "kernel32.dll", ".idata", ".rsrc", std::string("\0\0\0\0", 4), "\x0B\x01", "\x0B\x02"};
  reader.MaxInputSize = 4u << 20;
  reader.Check = CheckImports;
  return reader;
}

TFuzzReader PackageDescriptionReader(const TScratchFolder& scratch) {
  TFuzzReader reader;
  reader.Name = "package-description";
  reader.Summary = "a built package's DESCRIPTION resource, loaded as data (GetPackageDescription)";
  reader.Corpus = ModuleCorpus();
  reader.Tokens = {std::string("D\0E\0S\0C\0R\0I\0P\0T\0I\0O\0N\0", 22), ".rsrc", std::string("\0\0\0\0", 4),
                   std::string("\x0A\0\0\0", 4)};
  reader.MaxInputSize = 256u * 1024;
  const std::wstring packageFile = scratch.File(L"package.bpl");
  reader.Check = [packageFile](const std::string& input) { return CheckPackageDescription(input, packageFile); };
  return reader;
}

TFuzzReader PackageInfoReader() {
  TFuzzReader reader;
  reader.Name = "package-info";
  reader.Summary = "a package's PACKAGEINFO resource, the units it holds (ReadPackageInfoData)";
  reader.Corpus = PackageInfoCorpus();
  reader.Tokens = {std::string("\0\0\0\0", 4), std::string("\0\0\0\x80", 4), "\xFF\xFF\xFF\xFF",
                   std::string("\x01\0\0\0", 4), std::string("\x02\x01", 2), std::string(1, '\0'), "KorButtons", "rtl"};
  reader.MaxInputSize = 256u * 1024;
  auto room = std::make_shared<TInputAtEndOfMemory>(reader.MaxInputSize);
  reader.Check = [room](const std::string& input) { return CheckPackageInfo(input, *room); };
  return reader;
}
