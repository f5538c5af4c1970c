// The simulated package modules: a PE32 image (PE32+ for a 64-bit one) laid out by hand, its DOS
// stub marked as ours, one .idata section importing one function from each module; their
// resources, added by the system's resource writer.

#include "PackageModule.h"

#include "SimCommon.h"

#include <windows.h>

#include <cctype>
#include <cstddef>
#include <cstring>

namespace sim {

namespace {

constexpr DWORD kFileAlignment = 0x200;
constexpr DWORD kSectionAlignment = 0x1000;
// The headers fit in one file block, with room for the .rsrc section header added later.
constexpr DWORD kHeadersSize = 0x200;
constexpr DWORD kNtHeadersOffset = 0x80;
constexpr DWORD kImportsRva = kSectionAlignment;
// The base a Delphi linker gives packages unless told otherwise.
constexpr DWORD kImageBase = 0x400000;

// In the DOS stub, where a real linker writes its "must be run under Win32" text.
constexpr DWORD kMarkOffset = sizeof(IMAGE_DOS_HEADER);
constexpr char kMark[] = "KVCL simulated IDE module\r\n$";
static_assert(kMarkOffset + sizeof kMark <= kNtHeadersOffset);

DWORD Aligned(DWORD value, DWORD alignment) { return (value + alignment - 1) / alignment * alignment; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The one function imported from each module: an import table needs at least one per module. The
// system DLLs' are functions they export; any package gets the same name.
std::string SymbolImportedFrom(const std::string& module) {
  if (SameName(module, "kernel32.dll")) return "GetModuleHandleA";
  if (SameName(module, "user32.dll")) return "MessageBoxA";
  if (SameName(module, "gdi32.dll")) return "GetStockObject";
  return "@System@Initialization";
}

template <class T>
void Put(std::string& bytes, size_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void PutText(std::string& bytes, size_t offset, std::string_view text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// The .idata section: the descriptors, then every lookup table, then every address table (one
// block, which the IAT directory names), then the hint/name entries and module names. Each table
// holds one import by name and its terminating zero, in entries of the module's address size.
std::string ImportSection(const std::vector<std::string>& modules, DWORD entrySize, DWORD& descriptorsSize,
                          DWORD& addressTablesRva, DWORD& addressTablesSize) {
  const DWORD count = static_cast<DWORD>(modules.size());
  const DWORD kTableSize = 2 * entrySize;
  descriptorsSize = (count + 1) * sizeof(IMAGE_IMPORT_DESCRIPTOR);
  const DWORD lookupTables = descriptorsSize;
  const DWORD addressTables = lookupTables + count * kTableSize;
  addressTablesRva = kImportsRva + addressTables;
  addressTablesSize = count * kTableSize;

  std::string names;
  std::vector<DWORD> hintNameAt(count), moduleNameAt(count);
  const DWORD namesStart = addressTables + count * kTableSize;
  for (DWORD i = 0; i < count; ++i) {
    // A hint of 0, the name and its zero, padded to an even length as the format wants.
    hintNameAt[i] = namesStart + static_cast<DWORD>(names.size());
    names += std::string(2, '\0') + SymbolImportedFrom(modules[i]) + '\0';
    if (names.size() % 2 != 0) names += '\0';
    moduleNameAt[i] = namesStart + static_cast<DWORD>(names.size());
    names += modules[i] + '\0';
    if (names.size() % 2 != 0) names += '\0';
  }

  std::string section(namesStart, '\0');
  section += names;
  for (DWORD i = 0; i < count; ++i) {
    IMAGE_IMPORT_DESCRIPTOR descriptor{};
    descriptor.OriginalFirstThunk = kImportsRva + lookupTables + i * kTableSize;
    descriptor.Name = kImportsRva + moduleNameAt[i];
    descriptor.FirstThunk = kImportsRva + addressTables + i * kTableSize;
    Put(section, i * sizeof descriptor, descriptor);
    // Before the loader binds it, an address table holds the same entries as the lookup table.
    const DWORD byName = kImportsRva + hintNameAt[i];
    Put(section, lookupTables + i * kTableSize, byName);
    Put(section, addressTables + i * kTableSize, byName);
  }
  return section;
}

void PutDword(std::string& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

// Any value would do: the sum of the name's letters, upper-cased.
char NameHash(const std::string& name) {
  unsigned sum = 0;
  for (char c : name) sum += static_cast<unsigned>(std::toupper(static_cast<unsigned char>(c)));
  return static_cast<char>(sum & 0xFF);
}

// The headers of either kind: IMAGE_NT_HEADERS32 or IMAGE_NT_HEADERS64.
template <class TNtHeaders>
std::string ModuleImageOf(const std::vector<std::string>& modules, WORD machine, WORD characteristics, WORD magic) {
  constexpr DWORD entrySize = sizeof(TNtHeaders{}.OptionalHeader.ImageBase);
  DWORD descriptorsSize = 0, addressTablesRva = 0, addressTablesSize = 0;
  const std::string imports = ImportSection(modules, entrySize, descriptorsSize, addressTablesRva, addressTablesSize);
  const DWORD rawSize = Aligned(static_cast<DWORD>(imports.size()), kFileAlignment);

  std::string image(kHeadersSize + rawSize, '\0');
  IMAGE_DOS_HEADER dos{};
  dos.e_magic = IMAGE_DOS_SIGNATURE;
  dos.e_cblp = 0x90;
  dos.e_cp = 3;
  dos.e_cparhdr = 4;
  dos.e_maxalloc = 0xFFFF;
  dos.e_sp = 0xB8;
  dos.e_lfarlc = 0x40;
  dos.e_lfanew = kNtHeadersOffset;
  Put(image, 0, dos);
  PutText(image, kMarkOffset, kMark);

  TNtHeaders nt{};
  nt.Signature = IMAGE_NT_SIGNATURE;
  nt.FileHeader.Machine = machine;
  nt.FileHeader.NumberOfSections = 1;
  nt.FileHeader.SizeOfOptionalHeader = sizeof nt.OptionalHeader;
  nt.FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL | characteristics;
  auto& optional = nt.OptionalHeader;
  optional.Magic = magic;
  optional.MajorLinkerVersion = 2;
  optional.MinorLinkerVersion = 25;
  optional.SizeOfInitializedData = rawSize;
  optional.BaseOfCode = kImportsRva;
  optional.ImageBase = kImageBase;
  optional.SectionAlignment = kSectionAlignment;
  optional.FileAlignment = kFileAlignment;
  optional.MajorOperatingSystemVersion = 4;
  optional.MajorSubsystemVersion = 4;
  optional.SizeOfImage = kImportsRva + Aligned(static_cast<DWORD>(imports.size()), kSectionAlignment);
  optional.SizeOfHeaders = kHeadersSize;
  optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
  optional.SizeOfStackReserve = 0x100000;
  optional.SizeOfStackCommit = 0x4000;
  optional.SizeOfHeapReserve = 0x100000;
  optional.SizeOfHeapCommit = 0x1000;
  optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
  optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {kImportsRva, descriptorsSize};
  optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT] = {addressTablesRva, addressTablesSize};
  Put(image, kNtHeadersOffset, nt);

  IMAGE_SECTION_HEADER section{};
  std::memcpy(section.Name, ".idata", 6);
  section.Misc.VirtualSize = static_cast<DWORD>(imports.size());
  section.VirtualAddress = kImportsRva;
  section.SizeOfRawData = rawSize;
  section.PointerToRawData = kHeadersSize;
  section.Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;
  Put(image, kNtHeadersOffset + sizeof nt, section);
  static_assert(kNtHeadersOffset + sizeof(TNtHeaders) + 2 * sizeof(IMAGE_SECTION_HEADER) <= kHeadersSize);

  PutText(image, kHeadersSize, imports);
  return image;
}

}  // namespace

std::string PackageModuleImage(const std::vector<std::string>& modules, TModuleBitness bitness) {
  if (bitness == TModuleBitness::Bits64)
    return ModuleImageOf<IMAGE_NT_HEADERS64>(modules, IMAGE_FILE_MACHINE_AMD64, IMAGE_FILE_LARGE_ADDRESS_AWARE,
                                             IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  std::string image = ModuleImageOf<IMAGE_NT_HEADERS32>(modules, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_32BIT_MACHINE,
                                                        IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  // A PE32 optional header also says where the data starts: with the imports.
  Put(image, kNtHeadersOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.BaseOfData), kImportsRva);
  return image;
}

std::string PackageInfoData(const TPackageInfoContent& info) {
  std::string bytes;
  PutDword(bytes, info.Flags);
  PutDword(bytes, static_cast<std::uint32_t>(info.Requires.size()));
  for (const std::string& name : info.Requires) bytes += NameHash(name) + name + '\0';
  PutDword(bytes, static_cast<std::uint32_t>(info.Contains.size()));
  for (const TPackageInfoUnit& unit : info.Contains)
    bytes += std::string(1, static_cast<char>(unit.Flags)) + NameHash(unit.Name) + unit.Name + '\0';
  return bytes + info.Trailer;
}

std::string DescriptionData(const std::wstring& description) {
  return std::string(reinterpret_cast<const char*>(description.c_str()), (description.size() + 1) * sizeof(wchar_t));
}

bool AddModuleResources(const std::wstring& path, const std::vector<TModuleResource>& resources) {
  if (resources.empty()) return true;
  const HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
  if (update == nullptr) return false;
  bool added = true;
  for (const TModuleResource& resource : resources) {
    const wchar_t* name = resource.Name.empty() ? MAKEINTRESOURCEW(resource.Id) : resource.Name.c_str();
    added = added && ::UpdateResourceW(update, MAKEINTRESOURCEW(resource.Type), name, resource.Language,
                                       const_cast<char*>(resource.Data.data()), static_cast<DWORD>(resource.Data.size()));
  }
  return ::EndUpdateResourceW(update, added ? FALSE : TRUE) && added;
}

std::optional<std::string> ModuleWithResources(const std::string& image, const std::vector<TModuleResource>& resources) {
  wchar_t folder[MAX_PATH] = {};
  wchar_t file[MAX_PATH] = {};
  if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"kvm", 0, file) == 0) return std::nullopt;
  std::optional<std::string> bytes;
  if (WriteFileBytes(file, image) && AddModuleResources(file, resources)) bytes = ReadFileBytes(file);
  ::DeleteFileW(file);
  return bytes;
}

bool IsSimulatedModule(std::string_view bytes) {
  return bytes.size() > kHeadersSize && bytes.substr(0, 2) == "MZ" &&
         bytes.substr(kMarkOffset, sizeof kMark - 1) == std::string_view(kMark, sizeof kMark - 1);
}

}  // namespace sim
