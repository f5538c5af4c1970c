// The tests' scratch places and recorders: registry keys and folders removed afterwards, programs
// started and read, the simulated machine and golden files.

#include "TestSupport.h"

#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace test {

namespace {

std::wstring UniqueName() {
  GUID guid{};
  ::CoCreateGuid(&guid);
  wchar_t text[40] = {};
  ::StringFromGUID2(guid, text, 40);
  return std::wstring(text).substr(1, 36);
}

}  // namespace

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

namespace {

// The entries below `folder` + `relative`, as FolderTree gives them, unsorted; with `details`, a
// file's size and last write time after its path.
void CollectTree(const std::wstring& folder, const std::wstring& relative, bool details,
                 std::vector<std::wstring>& paths) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = ::FindFirstFileW((folder + relative + L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      paths.push_back(relative + name + L"\\");
      CollectTree(folder, relative + name + L"\\", details, paths);
    } else if (details) {
      paths.push_back(relative + name + L" " + std::to_wstring(entry.nFileSizeLow) + L" " +
                      std::to_wstring(entry.ftLastWriteTime.dwLowDateTime));
    } else {
      paths.push_back(relative + name);
    }
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

std::vector<std::wstring> SortedTree(const std::wstring& folder, bool details) {
  std::vector<std::wstring> paths;
  CollectTree(folder, L"", details, paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::vector<std::wstring> FolderTree(const std::wstring& folder) { return SortedTree(folder, false); }

std::vector<std::wstring> FolderSnapshot(const std::wstring& folder) { return SortedTree(folder, true); }

namespace {

HKEY CreateKey(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  const LONG status =
      ::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  EXPECT_EQ(status, ERROR_SUCCESS) << "cannot create scratch key";
  return opened;
}

void SetValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
              DWORD size) {
  HKEY opened = CreateKey(root, key);
  ASSERT_EQ(::RegSetValueExW(opened, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  ::RegCloseKey(opened);
}

}  // namespace

std::optional<std::wstring> KeyValue(HKEY root, const std::wstring& key, const std::wstring& name) {
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.resize(::wcsnlen(value.c_str(), value.size()));
  return value;
}

std::map<std::wstring, std::wstring> KeyValues(HKEY root, const std::wstring& key) {
  std::map<std::wstring, std::wstring> values;
  vcl::TRegKeyHandle opened;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[1024] = {};
    DWORD length = 1024;
    if (::RegEnumValueW(opened.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values[name] = KeyValue(root, key, name).value_or(L"(not a string)");
  }
  return values;
}

TScratchRegistryKey::TScratchRegistryKey() : path_(L"Software\\KVCLTests\\" + UniqueName()) {
  root_ = CreateKey(HKEY_CURRENT_USER, path_);
}

TScratchRegistryKey::~TScratchRegistryKey() {
  if (root_ != nullptr) ::RegCloseKey(root_);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
}

void TScratchRegistryKey::SetString(const std::wstring& key, const std::wstring& name,
                                    const std::wstring& value) const {
  SetValue(root_, key, name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void TScratchRegistryKey::SetDword(const std::wstring& key, const std::wstring& name, DWORD value) const {
  SetValue(root_, key, name, REG_DWORD, &value, sizeof value);
}

void TScratchRegistryKey::SetBinary(const std::wstring& key, const std::wstring& name,
                                    const std::string& bytes) const {
  SetValue(root_, key, name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

TTempFolder::TTempFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  path_ = std::wstring(temp) + L"kvcl-" + UniqueName().substr(0, 8) + L"\\";
  ::CreateDirectoryW(path_.c_str(), nullptr);
  if (name != L"kvcl") path_ = Make(name);
  EXPECT_TRUE(vcl::DirectoryExists(path_)) << "cannot create the scratch folder";
}

TTempFolder::~TTempFolder() {
  // Remove from the outer scratch folder, which holds the named one.
  const size_t cut = path_.find(L"\\", path_.find(L"kvcl-"));
  RemoveTree(path_.substr(0, cut + 1));
}

std::wstring TTempFolder::Make(const std::wstring& relative) const {
  std::wstring path = path_;
  for (size_t start = 0; start < relative.size();) {
    size_t end = relative.find(L'\\', start);
    if (end == std::wstring::npos) end = relative.size();
    path += relative.substr(start, end - start) + L"\\";
    ::CreateDirectoryW(path.c_str(), nullptr);
    start = end + 1;
  }
  return path;
}

TScopedEnvironment::TScopedEnvironment(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
  const DWORD needed = ::GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
  if (needed > 0) {
    std::wstring before(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name_.c_str(), before.data(), needed);
    if (length < needed) before_ = before.substr(0, length);
  }
  ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

TScopedEnvironment::~TScopedEnvironment() {
  ::SetEnvironmentVariableW(name_.c_str(), before_ ? before_->c_str() : nullptr);
}

void TRecordingHost::ProcessMessages() {
  ++Pumps;
  Events.push_back(L"pump");
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void TRecordingHost::ShowErrorBox(const std::wstring& text) {
  ErrorBoxes.push_back(text);
  Events.push_back(L"box: " + text);
}

void TRecordingHost::LogLine(const std::wstring& text) {
  Log.push_back(text);
  Events.push_back(L"log: " + text);
}

void TRecordingHost::StepProgress() {
  ++ProgressSteps;
  Events.push_back(L"step");
}

TDeniedRegistryKey::TDeniedRegistryKey(HKEY root, const std::wstring& key, DWORD allowed) {
  EXPECT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, WRITE_DAC | READ_CONTROL, nullptr, &key_, nullptr),
            ERROR_SUCCESS);
  SECURITY_DESCRIPTOR descriptor;
  alignas(DWORD) BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof everyone;
  EXPECT_TRUE(::CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize));
  alignas(DWORD) BYTE list[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
  auto* acl = reinterpret_cast<ACL*>(list);
  ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ::InitializeAcl(acl, sizeof list, ACL_REVISION);
  if (allowed != 0) {
    EXPECT_TRUE(::AddAccessAllowedAce(acl, ACL_REVISION, allowed, everyone));
  }
  ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
  EXPECT_EQ(::RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
}

TDeniedRegistryKey::~TDeniedRegistryKey() {
  // No access list at all: everyone may open it again, and the scratch key can be removed.
  SECURITY_DESCRIPTOR descriptor;
  ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ::SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
  ::RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor);
  ::RegCloseKey(key_);
}

bool StartProcess(const std::wstring& commandLine, bool inheritHandles, const std::wstring& folder,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& info, DWORD flags) {
  for (int attempt = 1;; ++attempt) {
    std::wstring command = commandLine;  // the system may write into it
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &info))
      return true;
    if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) return false;
    ::Sleep(100);
  }
}

int RunProgram(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  if (!StartProcess(commandLine, false, L"", startup, info)) {
    ADD_FAILURE() << "cannot start " << Ansi(commandLine) << ": error " << ::GetLastError();
    return -1;
  }
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  std::wstring text(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), static_cast<int>(text.size()));
  return text;
}

TStartedProgram::TStartedProgram(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!StartProcess(commandLine, false, L"", startup, info)) {
    ADD_FAILURE() << "cannot start " << Ansi(commandLine) << ": error " << ::GetLastError();
    return;
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

TStartedProgram::~TStartedProgram() {
  if (process_ == nullptr) return;
  if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) Kill();
  ::CloseHandle(process_);
}

long TStartedProgram::WaitForExit(DWORD milliseconds) const {
  if (process_ == nullptr || ::WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return static_cast<long>(code);
}

void TStartedProgram::Kill() const {
  if (process_ == nullptr) return;
  ::TerminateProcess(process_, 99);
  ::WaitForSingleObject(process_, 10000);
}

int RunProgramReadingOutput(const std::wstring& commandLine, std::string& output) {
  output.clear();
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    ADD_FAILURE() << "no pipe: error " << ::GetLastError();
    return -1;
  }
  const vcl::TKernelHandle reader(readEnd);
  vcl::TKernelHandle writer(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = SW_HIDE;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION info{};
  if (!StartProcess(commandLine, true, L"", startup, info)) {
    ADD_FAILURE() << "cannot start " << Ansi(commandLine) << ": error " << ::GetLastError();
    return -1;
  }
  const vcl::TKernelHandle process(info.hProcess), thread(info.hThread);
  // Only the child holds the write end now: the reads end at the broken pipe when it ends.
  writer.Reset();
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  return static_cast<int>(code);
}

TSimulatedMachine::TSimulatedMachine(const std::vector<std::wstring>& ides, const std::wstring& registerOptions) {
  // A folder argument leaves out its last backslash, which would escape the closing quote.
  const auto quoted = [](const std::wstring& folder) { return L"\"" + folder.substr(0, folder.size() - 1) + L"\""; };
  libraryDir_ = folder_.Make(L"Biblioth\u00e8que KVCL");
  // Tests running at the same time would share, and remove, each other's runtime packages in the
  // prefix's one system folder.
  systemDir_ = folder_.Make(L"System");
  const std::wstring idesim = L"\"" + BinFolder() + L"IDESIM.EXE\"";
  EXPECT_EQ(RunProgram(idesim + L" library " + quoted(libraryDir_)), 0);
  std::wstring command = idesim + L" register --root-base " + quoted(folder_.Make(L"Borland")) +
                         L" --registry-base \"" + registry_.Path() + L"\" --machine-base \"" + registry_.Path() +
                         L"\\Machine\" --projects-dir " +
                         quoted(folder_.Make(L"Projects")) + L" --system-dir " + quoted(systemDir_) + L" " +
                         registerOptions;
  for (const std::wstring& ide : ides) command += L" " + ide;
  EXPECT_EQ(RunProgram(command), 0);
  ::RegCreateKeyExW(registry_.Root(), L"Machine", 0, nullptr, 0, KEY_READ, nullptr, machineKeys_.Receive(), nullptr);
}

TLoadEnvironment TSimulatedMachine::Machine() const {
  TLoadEnvironment machine = TLoadEnvironment::OfThisMachine();
  machine.System32 = systemDir_.substr(0, systemDir_.size() - 1);
  machine.MachineRoot = registry_.Root();
  return machine;
}

TUnattendedEnvironment TSimulatedMachine::Unattended(std::function<void(const std::wstring&)> output) const {
  TUnattendedEnvironment environment;
  environment.LibraryDir = libraryDir_;
  environment.Detection.Root = registry_.Root();
  const std::wstring documents = folder_.Path() + L"Documents";
  environment.Detection.DocumentsFolder = [documents] { return documents; };
  environment.IsDelphiRunning = [] { return false; };
  environment.Output = std::move(output);
  environment.Machine = Machine();
  return environment;
}

std::unique_ptr<TDelphiCompilers> TSimulatedMachine::Detect() const {
  TDetectionSources sources;
  sources.Root = registry_.Root();
  sources.MachineRoot = machineKeys_.Get();
  const std::wstring documents = folder_.Path() + L"Documents";
  sources.DocumentsFolder = [documents] { return documents; };
  return std::make_unique<TDelphiCompilers>(sources);
}

TDelphiCompiler TSimulatedMachine::Ide(int version) const {
  const std::unique_ptr<TDelphiCompilers> compilers = Detect();
  for (int i = 0; i < compilers->Count(); ++i)
    if (compilers->Items(i).Version == version) return compilers->Items(i);
  ADD_FAILURE() << "no simulated IDE of version " << version;
  return {};
}

std::wstring BinFolder() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return vcl::ExtractFilePath(path);
}

std::wstring OtherBitnessBinFolder(const std::wstring& program) {
  std::wstring folder;
  if (const DWORD needed = ::GetEnvironmentVariableW(L"KVCL_OTHER_BITNESS_BIN", nullptr, 0); needed > 0) {
    folder.resize(needed);
    folder.resize(::GetEnvironmentVariableW(L"KVCL_OTHER_BITNESS_BIN", folder.data(), needed));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  } else {
    // BinFolder() is ROOT\TREE\bin\: the other build lies beside its tree.
    const std::wstring tree = vcl::ExtractFilePath(BinFolder().substr(0, BinFolder().size() - 1));
    const std::wstring root = vcl::ExtractFilePath(tree.substr(0, tree.size() - 1));
    folder = root + (kThisBuildIs64Bit ? L"build32" : L"build") + L"\\bin\\";
  }
  // Only a program of the other bitness will do: a stale tree of another kind tests nothing. Its
  // processor is read here from the file header, apart from the engine's module readers under test.
  const std::optional<std::string> bytes = ReadFileBytes(folder + program);
  if (!bytes || bytes->size() < 0x40 || bytes->compare(0, 2, "MZ") != 0) return {};
  DWORD headers = 0;
  std::memcpy(&headers, bytes->data() + 0x3C, sizeof headers);
  WORD machine = 0;
  if (headers > bytes->size() - 6 || bytes->compare(headers, 4, std::string("PE\0\0", 4)) != 0) return {};
  std::memcpy(&machine, bytes->data() + headers + 4, sizeof machine);
  return machine == (kThisBuildIs64Bit ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64) ? folder : std::wstring();
}

std::string ReadBytes(const std::wstring& path) {
  const auto bytes = ReadFileBytes(path);
  EXPECT_TRUE(bytes.has_value()) << "cannot read " << Ansi(path);
  return bytes.value_or(std::string());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << Ansi(path);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

std::string Golden(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
  std::ifstream file(std::string(KVCL_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << "missing golden file " << name;
  std::stringstream content;
  content << file.rdbuf();
  std::string text = content.str();
  for (const auto& [key, value] : values) {
    const std::string token = "${" + key + "}";
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
      text.replace(at, token.size(), value);
      at += value.size();
    }
  }
  return text;
}

std::string Ansi(const std::wstring& text) { return vcl::WideToAnsi(text); }

}  // namespace test
