// The import table of a module read from its bytes: modules made here in memory, damaged in every
// part the reader looks at, and real modules of the build (the installer of this build's bitness
// and of the other's where that build lies beside this one, a 32-bit package of the simulated
// compiler).

#include "BytesAtEndOfMemory.h"
#include "ModuleImports.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionRva = 0x1000;

// A module made in memory: DOS header, PE headers and one section holding the import
// descriptors and, after them, the names. The offsets (in the file) let a test damage any part.
struct TModuleImage {
  std::vector<unsigned char> Bytes;
  std::size_t FileHeader = 0;
  std::size_t OptionalHeader = 0;
  std::size_t HeadersSizeField = 0;  // in the file, as the offsets below
  std::size_t DirectoryCountField = 0;
  std::size_t ImportEntryField = 0;
  std::size_t SectionHeader = 0;
  std::size_t Table = 0;  // the first descriptor
  std::size_t FirstName = 0;
  std::size_t LastNameEnd = 0;  // the last name's terminating zero

  template <class T>
  void Put(std::size_t offset, T value) {
    ASSERT_LE(offset + sizeof value, Bytes.size());
    std::memcpy(Bytes.data() + offset, &value, sizeof value);
  }
  template <class T>
  T Get(std::size_t offset) const {
    T value{};
    std::memcpy(&value, Bytes.data() + offset, sizeof value);
    return value;
  }
  template <class Field>
  void PutSectionField(Field IMAGE_SECTION_HEADER::*field, Field value) {
    auto header = Get<IMAGE_SECTION_HEADER>(SectionHeader);
    header.*field = value;
    Put(SectionHeader, header);
  }
  void PutVirtualSize(DWORD size) {
    auto header = Get<IMAGE_SECTION_HEADER>(SectionHeader);
    header.Misc.VirtualSize = size;
    Put(SectionHeader, header);
  }
};

// Where the import data lies: in a section, or in the headers of a module without sections (as
// the loader maps the headers too, at the image's start).
enum class TPlace { Section, Headers };

std::uint32_t AlignUp(std::size_t size) {
  return static_cast<std::uint32_t>((size + kFileAlignment - 1) / kFileAlignment * kFileAlignment);
}

template <class TOptionalHeader>
TModuleImage MakeModuleOf(WORD machine, WORD magic, const std::vector<std::string>& imports, TPlace place) {
  TModuleImage image;
  image.FileHeader = 0x40 + sizeof(DWORD);
  image.OptionalHeader = image.FileHeader + sizeof(IMAGE_FILE_HEADER);
  image.HeadersSizeField = image.OptionalHeader + offsetof(TOptionalHeader, SizeOfHeaders);
  image.DirectoryCountField = image.OptionalHeader + offsetof(TOptionalHeader, NumberOfRvaAndSizes);
  image.ImportEntryField = image.OptionalHeader + offsetof(TOptionalHeader, DataDirectory) +
                           IMAGE_DIRECTORY_ENTRY_IMPORT * sizeof(IMAGE_DATA_DIRECTORY);
  image.SectionHeader = image.OptionalHeader + sizeof(TOptionalHeader);
  const std::size_t dataStart = kFileAlignment;
  image.Table = dataStart;

  // Descriptors and their terminator, then the names.
  std::vector<unsigned char> data((imports.size() + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR));
  const std::uint32_t rvaBase = place == TPlace::Section ? kSectionRva : static_cast<std::uint32_t>(dataStart);
  for (std::size_t i = 0; i < imports.size(); ++i) {
    IMAGE_IMPORT_DESCRIPTOR descriptor{};
    descriptor.Name = rvaBase + static_cast<std::uint32_t>(data.size());
    descriptor.FirstThunk = rvaBase;  // the reader does not follow it; a loader wants it set
    std::memcpy(data.data() + i * sizeof descriptor, &descriptor, sizeof descriptor);
    if (i == 0) image.FirstName = dataStart + data.size();
    data.insert(data.end(), imports[i].begin(), imports[i].end());
    image.LastNameEnd = dataStart + data.size();
    data.push_back(0);
  }
  const std::uint32_t rawSize = AlignUp(data.size());
  image.Bytes.assign(dataStart + rawSize, 0);

  IMAGE_DOS_HEADER dos{};
  dos.e_magic = IMAGE_DOS_SIGNATURE;
  dos.e_lfanew = 0x40;
  image.Put(0, dos);
  image.Put<DWORD>(0x40, IMAGE_NT_SIGNATURE);
  IMAGE_FILE_HEADER file{};
  file.Machine = machine;
  file.NumberOfSections = place == TPlace::Section ? 1 : 0;
  file.SizeOfOptionalHeader = sizeof(TOptionalHeader);
  file.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL;
  image.Put(image.FileHeader, file);
  TOptionalHeader optional{};
  optional.Magic = magic;
  optional.SectionAlignment = 0x1000;
  optional.FileAlignment = kFileAlignment;
  optional.SizeOfHeaders = place == TPlace::Section ? kFileAlignment : kFileAlignment + rawSize;
  optional.SizeOfImage = kSectionRva + 0x1000;
  optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
  optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {rvaBase, static_cast<DWORD>(data.size())};
  image.Put(image.OptionalHeader, optional);
  if (place == TPlace::Section) {
    IMAGE_SECTION_HEADER section{};
    std::memcpy(section.Name, ".idata", 6);
    section.Misc.VirtualSize = static_cast<DWORD>(data.size());
    section.VirtualAddress = kSectionRva;
    section.SizeOfRawData = rawSize;
    section.PointerToRawData = static_cast<DWORD>(dataStart);
    section.Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
    image.Put(image.SectionHeader, section);
  }
  std::memcpy(image.Bytes.data() + dataStart, data.data(), data.size());
  return image;
}

TModuleImage MakeModule(bool is64Bit, const std::vector<std::string>& imports, TPlace place = TPlace::Section) {
  return is64Bit ? MakeModuleOf<IMAGE_OPTIONAL_HEADER64>(IMAGE_FILE_MACHINE_AMD64, IMAGE_NT_OPTIONAL_HDR64_MAGIC,
                                                         imports, place)
                 : MakeModuleOf<IMAGE_OPTIONAL_HEADER32>(IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC,
                                                         imports, place);
}

const std::vector<std::string> kImports = {"KERNEL32.dll", "rtl70.bpl", "D\xE9mo70.bpl"};

TEST(ModuleImports, NamesOf32And64BitModulesInTableOrder) {
  for (const bool is64Bit : {false, true}) {
    for (const TPlace place : {TPlace::Section, TPlace::Headers}) {
      SCOPED_TRACE(std::string(is64Bit ? "64-bit" : "32-bit") +
                   (place == TPlace::Section ? ", in a section" : ", in the headers"));
      const TModuleImage image = MakeModule(is64Bit, kImports, place);
      const TModuleImports imports = ReadModuleImports(image.Bytes);
      ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
      EXPECT_EQ(imports.Error, L"");
      EXPECT_EQ(imports.Is64Bit, is64Bit);
      EXPECT_EQ(imports.Names, kImports);
      EXPECT_EQ(imports.WideNames(), (std::vector<std::wstring>{L"KERNEL32.dll", L"rtl70.bpl", L"D\u00e9mo70.bpl"}));
    }
  }
}

// A table of thousands of descriptors is read whole, however far it goes.
TEST(ModuleImports, ThousandsOfImports) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("pkg" + std::to_string(i) + ".bpl");
  const TModuleImports imports = ReadModuleImports(MakeModule(false, names).Bytes);
  ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
  EXPECT_EQ(imports.Names, names);
}

TEST(ModuleImports, ModuleWithoutImportTableHasNoNames) {
  const std::pair<const char*, std::function<void(TModuleImage&)>> cases[] = {
      {"no import entry among the directories", [](TModuleImage& m) { m.Put<DWORD>(m.DirectoryCountField, 1); }},
      {"import entry without an address", [](TModuleImage& m) { m.Put<DWORD>(m.ImportEntryField, 0); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    TModuleImage image = MakeModule(true, kImports);
    change(image);
    const TModuleImports imports = ReadModuleImports(image.Bytes);
    EXPECT_TRUE(imports.Ok) << test::Ansi(imports.Error);
    EXPECT_TRUE(imports.Is64Bit);
    EXPECT_TRUE(imports.Names.empty());
  }
}

struct TBrokenCase {
  const char* Case;
  std::function<void(TModuleImage&)> Break;
  const wchar_t* Error;
};

const TBrokenCase kBrokenCases[] = {
    {"empty file", [](TModuleImage& m) { m.Bytes.clear(); }, L"not a module"},
    {"MZ only", [](TModuleImage& m) { m.Bytes = {'M', 'Z'}; }, L"truncated"},
    {"text file", [](TModuleImage& m) { m.Bytes.assign(200, 'x'); }, L"not a module"},
    {"no PE signature", [](TModuleImage& m) { m.Bytes[0x41] = 'X'; }, L"not a module"},
    {"PE header beyond the end",
     [](TModuleImage& m) { m.Put<LONG>(offsetof(IMAGE_DOS_HEADER, e_lfanew), static_cast<LONG>(m.Bytes.size() - 2)); },
     L"PE header outside the file"},
    {"negative PE header offset",
     [](TModuleImage& m) { m.Put<LONG>(offsetof(IMAGE_DOS_HEADER, e_lfanew), LONG(0x80000000u)); },
     L"PE header outside the file"},
    {"file ends in the file header", [](TModuleImage& m) { m.Bytes.resize(m.FileHeader + 10); }, L"truncated"},
    {"file ends in the optional header", [](TModuleImage& m) { m.Bytes.resize(m.OptionalHeader + 40); }, L"truncated"},
    {"optional header too small for its fields",
     [](TModuleImage& m) { m.Put<WORD>(m.FileHeader + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), 16); },
     L"optional header too small"},
    {"import entry beyond the optional header's size",
     [](TModuleImage& m) {
       const auto size = static_cast<WORD>(m.ImportEntryField - m.OptionalHeader);  // holds the export entry only
       m.Put<WORD>(m.FileHeader + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), size);
     },
     L"optional header too small"},
    {"unknown optional header", [](TModuleImage& m) { m.Put<WORD>(m.OptionalHeader, 0x107); },
     L"unknown optional header"},
    {"section table beyond the end", [](TModuleImage& m) { m.Bytes.resize(m.SectionHeader + 20); },
     L"section table outside the file"},
    {"huge section count",
     [](TModuleImage& m) { m.Put<WORD>(m.FileHeader + offsetof(IMAGE_FILE_HEADER, NumberOfSections), 0xFFFF); },
     L"section table outside the file"},
    {"import table outside every section", [](TModuleImage& m) { m.Put<DWORD>(m.ImportEntryField, 0x9000); },
     L"import table outside the file"},
    {"import table at the RVA's upper end", [](TModuleImage& m) { m.Put<DWORD>(m.ImportEntryField, 0xFFFFFFFF); },
     L"import table outside the file"},
    {"section without raw data",
     [](TModuleImage& m) {
       m.PutSectionField(&IMAGE_SECTION_HEADER::SizeOfRawData, DWORD(0));
       m.PutVirtualSize(0);
     },
     L"import table outside the file"},
    {"section's raw data beyond the end",
     [](TModuleImage& m) { m.PutSectionField(&IMAGE_SECTION_HEADER::PointerToRawData, DWORD(0x10000)); },
     L"import table outside the file"},
    {"descriptors running off the end of the file", [](TModuleImage& m) { m.Bytes.resize(m.Table + 30); },
     L"import table without its end"},
    // The raw data goes on, but the image holds only the section's virtual size of it.
    {"descriptors running past the section's virtual size", [](TModuleImage& m) { m.PutVirtualSize(30); },
     L"import table without its end"},
    {"name outside the file",
     [](TModuleImage& m) { m.Put<DWORD>(m.Table + offsetof(IMAGE_IMPORT_DESCRIPTOR, Name), 0x50000); },
     L"import name outside the file"},
    {"name without its zero at the end of the file", [](TModuleImage& m) { m.Bytes.resize(m.LastNameEnd); },
     L"import name without its end"},
    {"name running past its section",
     [](TModuleImage& m) { m.PutVirtualSize(static_cast<DWORD>(m.LastNameEnd - m.Table)); },
     L"import name without its end"},
    {"empty name", [](TModuleImage& m) { m.Bytes[m.FirstName] = 0; }, L"empty import name"},
};

// The imports of the module of kImports once `change` is made to it, read from bytes at the end of
// readable memory: a read past them faults.
TModuleImports ImportsOfChanged(bool is64Bit, const std::function<void(TModuleImage&)>& change) {
  TModuleImage image = MakeModule(is64Bit, kImports);
  change(image);
  const test::TBytesAtEndOfMemory bytes(image.Bytes);
  return ReadModuleImports(bytes.Bytes());
}

TEST(ModuleImports, BrokenModulesGiveTheirReason) {
  for (const bool is64Bit : {false, true}) {
    for (const TBrokenCase& c : kBrokenCases) {
      SCOPED_TRACE(std::string(c.Case) + (is64Bit ? " (64-bit)" : " (32-bit)"));
      const TModuleImports imports = ImportsOfChanged(is64Bit, c.Break);
      EXPECT_FALSE(imports.Ok);
      EXPECT_EQ(imports.Error, c.Error);
      EXPECT_TRUE(imports.Names.empty());
    }
  }
}

// In the loaded image a section's virtual size past its raw data is zeros: a name may end there,
// and so may the table; a table that starts there is an empty one. The file may go on with other
// bytes past the raw data, which are not the section's.
TEST(ModuleImports, TheLoadersZerosPastTheRawDataAreRead) {
  const auto otherBytesAfter = [](TModuleImage& m) { m.Bytes.resize(m.Table + 0x400, 0xFF); };
  struct TCase {
    const char* Case;
    std::function<void(TModuleImage&)> Change;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {"the last name's zero past the raw data",
       [&](TModuleImage& m) {
         m.PutSectionField(&IMAGE_SECTION_HEADER::SizeOfRawData, static_cast<DWORD>(m.LastNameEnd - m.Table));
         m.PutVirtualSize(0x1000);
         m.Bytes[m.LastNameEnd] = 'X';
       },
       kImports},
      {"the closing descriptor past the raw data",
       [&](TModuleImage& m) {
         // The descriptors moved to the raw data's last bytes, the closing one left out.
         const std::size_t descriptors = kImports.size() * sizeof(IMAGE_IMPORT_DESCRIPTOR);
         const std::size_t rawSize = m.Get<IMAGE_SECTION_HEADER>(m.SectionHeader).SizeOfRawData;
         std::memmove(m.Bytes.data() + m.Table + rawSize - descriptors, m.Bytes.data() + m.Table, descriptors);
         m.Put<DWORD>(m.ImportEntryField, static_cast<DWORD>(kSectionRva + rawSize - descriptors));
         m.PutVirtualSize(0x1000);
         otherBytesAfter(m);
       },
       kImports},
      {"the table in the zeros",
       [&](TModuleImage& m) {
         m.PutVirtualSize(0x4000);
         m.Put<DWORD>(m.ImportEntryField, kSectionRva + 0x300);
         otherBytesAfter(m);
       },
       {}},
      {"the table in the zeros, headers claiming the whole file",
       [&](TModuleImage& m) {
         m.PutVirtualSize(0x4000);
         m.Put<DWORD>(m.ImportEntryField, kSectionRva + 0x300);
         m.Put<DWORD>(m.HeadersSizeField, 0xFFFFFFFF);
         otherBytesAfter(m);
       },
       {}},
  };
  for (const bool is64Bit : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Case) + (is64Bit ? " (64-bit)" : " (32-bit)"));
      const TModuleImports imports = ImportsOfChanged(is64Bit, c.Change);
      ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
      EXPECT_EQ(imports.Names, c.Names);
    }
  }
}

TEST(ModuleImports, FilesThatCannotBeRead) {
  const test::TTempFolder folder;
  const TModuleImports missing = ReadModuleImportsFromFile(folder.Path() + L"Missing.bpl");
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Error.rfind(L"file cannot be opened: ", 0), 0u) << test::Ansi(missing.Error);
  EXPECT_GT(missing.Error.size(), std::wstring(L"file cannot be opened: ").size());

  // One byte over the limit, refused before a byte of it is read (the file is sparse: it takes no room).
  const std::wstring huge = folder.Path() + L"Huge.bpl";
  {
    const HANDLE file = ::CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(kMaxModuleFileSize) + 1;
    EXPECT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
  }
  const TModuleImports tooLarge = ReadModuleImportsFromFile(huge);
  EXPECT_FALSE(tooLarge.Ok);
  EXPECT_EQ(tooLarge.Error, L"file too large");

  const std::wstring made = folder.Path() + L"Made.bpl";
  const TModuleImage image = MakeModule(false, kImports);
  test::WriteBytes(made, std::string(image.Bytes.begin(), image.Bytes.end()));
  const TModuleImports read = ReadModuleImportsFromFile(made);
  ASSERT_TRUE(read.Ok) << test::Ansi(read.Error);
  EXPECT_EQ(read.Names, kImports);
}

// The names the system's own mapping of the module shows (loaded as an image resource: mapped,
// never run), to hold the reader's names against.
std::vector<std::string> ImportsAsTheSystemMapsThem(const std::wstring& path) {
  const HMODULE module =
      ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  EXPECT_NE(module, nullptr) << ::GetLastError();
  if (module == nullptr) return {};
  // The handle of a module loaded as data carries flags in its low bits.
  const auto* base = reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR(3));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const unsigned char* nt = base + dos->e_lfanew;
  const auto* fileHeader = reinterpret_cast<const IMAGE_FILE_HEADER*>(nt + sizeof(DWORD));
  const unsigned char* optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
  const IMAGE_DATA_DIRECTORY entry =
      fileHeader->Machine == IMAGE_FILE_MACHINE_I386
          ? reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(optional)->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]
          : reinterpret_cast<const IMAGE_OPTIONAL_HEADER64*>(optional)->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + entry.VirtualAddress);
       descriptor->Name != 0; ++descriptor)
    names.emplace_back(reinterpret_cast<const char*>(base + descriptor->Name));
  ::FreeLibrary(module);
  return names;
}

bool Contains(const std::vector<std::string>& names, const char* wanted) {
  for (const std::string& name : names)
    if (::lstrcmpiA(name.c_str(), wanted) == 0) return true;
  return false;
}

// The reader reads a module of either bitness, whatever its own: this build's installer, and the
// other build's.
TEST(ModuleImports, TheInstallerProgramsOfBothBitnesses) {
  const std::wstring otherBin = test::OtherBitnessBinFolder(L"KVCLInstall.exe");
  for (const bool own : {true, false}) {
    if (!own && otherBin.empty()) {
      std::printf("no %s KVCLInstall.exe beside this build: only this build's is read\n", test::kOtherBitness);
      continue;
    }
    const std::wstring program = (own ? test::BinFolder() : otherBin) + L"KVCLInstall.exe";
    SCOPED_TRACE(test::Ansi(program));
    const TModuleImports imports = ReadModuleImportsFromFile(program);
    ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
    EXPECT_EQ(imports.Is64Bit, own == test::kThisBuildIs64Bit);
    EXPECT_EQ(imports.Machine, imports.Is64Bit ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(Contains(imports.Names, "kernel32.dll"));
    EXPECT_TRUE(Contains(imports.Names, "user32.dll"));
    EXPECT_EQ(imports.Names, ImportsAsTheSystemMapsThem(program));
  }
}

TEST(ModuleImports, APackageOfTheSimulatedCompiler) {
  const test::TTempFolder folder;
  const std::wstring root = folder.Path().substr(0, folder.Path().size() - 1);
  test::WriteBytes(folder.Path() + L"Probe.dpk", "package Probe;\r\n{$DESCRIPTION 'Probe'}\r\nend.\r\n");
  ASSERT_EQ(test::RunProgram(L"\"" + test::BinFolder() + L"DCC32.EXE\" -N\"" + root + L"\" -LE\"" + root +
                             L"\" -LN\"" + root + L"\" \"" + folder.Path() + L"Probe.dpk\""),
            0);
  const std::wstring package = folder.Path() + L"Probe.bpl";
  const TModuleImports imports = ReadModuleImportsFromFile(package);
  ASSERT_TRUE(imports.Ok) << test::Ansi(imports.Error);
  EXPECT_FALSE(imports.Is64Bit);
  EXPECT_TRUE(Contains(imports.Names, "kernel32.dll"));
  EXPECT_EQ(imports.Names, ImportsAsTheSystemMapsThem(package));
}

}  // namespace
