// What the demo script cannot see from outside the wizard: where its client area lies on the
// screen, which page it shows, the text of its process log, and what an install left in the IDEs'
// settings.
//
//   demo-probe client TITLE                  "window X Y W H" and "client X Y W H", screen pixels
//   demo-probe page TITLE                    the page shown (below)
//   demo-probe wait-page TITLE PAGE SECONDS  waits until PAGE shows
//   demo-probe log TITLE                     the process log's text, one line a line
//   demo-probe registration [VERSION...]     Search Path and Known Packages of each IDE (60, 70,
//                                            90, 100; all four when none is given)
//
// TITLE is the caption of the wizard's main window. A page is known by the windows it holds:
// "process" (the log), "packages" (the tree), "target" (the group box), "task" (radio buttons), and
// "text" for the welcome and the end page, which hold only windowless labels. Exit code 0 on
// success, 1 when the window, the page or the settings are not there, 2 on a wrong command line.

#include "PackageBuild.h"
#include "utilRegistry.h"
#include "vcl/CallbackError.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kMainFormClass[] = L"TMainForm";
constexpr wchar_t kLogClass[] = L"TRichEdit";
constexpr wchar_t kPageClass[] = L"TKorStandardPage";
// The wizard answers between two lines of compiler output at the latest; longer means it hangs.
constexpr UINT kAnswerTimeoutMs = 5000;

void Print(const std::wstring& text) {
  const std::string bytes = vcl::WideToUtf8(text) + '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

HWND FindMainWindow(const wchar_t* title) { return ::FindWindowW(kMainFormClass, title); }

// The window's text, asked of its own process: a rich edit keeps its text to itself, so the
// system's copy of a window's caption would not do.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             kAnswerTimeoutMs, &copied))
    return {};
  text.resize(copied < text.size() ? copied : text.size() - 1);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

struct TDescendantSearch {
  const wchar_t* ClassName;
  std::vector<HWND> Found;
  vcl::TCallbackError Error;
};

// A callback of the system's: its calling convention, which a 32-bit build tells apart from a
// lambda's; no exception leaves it.
BOOL CALLBACK CollectDescendant(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TDescendantSearch*>(data);
  return search.Error.Guard(FALSE, [&] {
    if (ClassOf(window) == search.ClassName) search.Found.push_back(window);
    return TRUE;
  });
}

// Every window inside `parent`, at any depth, of the window class `className`.
std::vector<HWND> Descendants(HWND parent, const wchar_t* className) {
  TDescendantSearch search{className, {}, {}};
  ::EnumChildWindows(parent, &CollectDescendant, reinterpret_cast<LPARAM>(&search));
  search.Error.Rethrow();
  return search.Found;
}

int PrintPlacement(const wchar_t* title) {
  const HWND window = FindMainWindow(title);
  if (window == nullptr) return 1;
  RECT outer{};
  RECT client{};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  Print(L"window " + std::to_wstring(outer.left) + L" " + std::to_wstring(outer.top) + L" " +
        std::to_wstring(outer.right - outer.left) + L" " + std::to_wstring(outer.bottom - outer.top));
  Print(L"client " + std::to_wstring(origin.x) + L" " + std::to_wstring(origin.y) + L" " +
        std::to_wstring(client.right) + L" " + std::to_wstring(client.bottom));
  return 0;
}

// The kind of the page shown, or an empty text when there is no window or no page shows.
std::wstring ShownPage(const wchar_t* title) {
  const HWND window = FindMainWindow(title);
  if (window == nullptr) return {};
  for (HWND page : Descendants(window, kPageClass)) {
    if (!::IsWindowVisible(page)) continue;
    constexpr std::pair<const wchar_t*, const wchar_t*> kKinds[] = {
        {kLogClass, L"process"}, {L"TTreeView", L"packages"}, {L"TKorModernGroupBox", L"target"},
        {L"TKorRBRadioButton", L"task"}};
    for (const auto& [windowClass, kind] : kKinds)
      if (!Descendants(page, windowClass).empty()) return kind;
    return L"text";
  }
  return {};
}

int PrintPage(const wchar_t* title) {
  const std::wstring page = ShownPage(title);
  if (page.empty()) return 1;
  Print(page);
  return 0;
}

int WaitForPage(const wchar_t* title, const std::wstring& page, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (ShownPage(title) != page) {
    if (std::chrono::steady_clock::now() > deadline) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

int PrintLog(const wchar_t* title) {
  const HWND window = FindMainWindow(title);
  if (window == nullptr) return 1;
  const std::vector<HWND> logs = Descendants(window, kLogClass);
  if (logs.empty()) return 1;
  // A rich edit ends its paragraphs with CR alone, or CR LF, depending on the version.
  const std::wstring text = TextOf(logs.front());
  std::wstring line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      Print(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) Print(line);
  return 0;
}

// The names and string data of every value of a key, in the registry's order.
std::vector<std::pair<std::wstring, std::wstring>> StringValues(const std::wstring& keyName) {
  std::vector<std::pair<std::wstring, std::wstring>> values;
  vcl::TRegKeyHandle key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[1024];
    DWORD length = 1024;
    if (::RegEnumValueW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::wstring data;
    ReadRegistryString(HKEY_CURRENT_USER, keyName, name, data);
    values.emplace_back(name, data);
  }
  return values;
}

int PrintRegistration(const std::vector<int>& versions) {
  int status = 0;
  for (int version : versions) {
    const std::optional<TIdeTags> tags = IdeTagsForVersion(version);
    if (!tags) return 2;
    const std::wstring base = tags->RegistryBaseKey;
    std::wstring searchPath;
    if (!ReadRegistryString(HKEY_CURRENT_USER, base + L"Library", L"Search Path", searchPath)) status = 1;
    Print(L"HKCU\\" + base.substr(0, base.size() - 1));
    Print(L"  Library\\Search Path = " + searchPath);
    const auto known = StringValues(base + L"Known Packages");
    Print(L"  Known Packages: " + std::to_wstring(known.size()));
    for (const auto& [file, description] : known) Print(L"    " + file + L" = " + description);
  }
  return status;
}

int Usage() {
  std::fputs("usage: demo-probe client TITLE | page TITLE | wait-page TITLE PAGE SECONDS | log TITLE |"
             " registration [VERSION...]\n",
             stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  if (command == L"client" && argc == 3) return PrintPlacement(argv[2]);
  if (command == L"page" && argc == 3) return PrintPage(argv[2]);
  if (command == L"wait-page" && argc == 5) return WaitForPage(argv[2], argv[3], std::wcstod(argv[4], nullptr));
  if (command == L"log" && argc == 3) return PrintLog(argv[2]);
  if (command == L"registration") {
    std::vector<int> versions;
    for (int i = 2; i < argc; ++i) versions.push_back(static_cast<int>(std::wcstol(argv[i], nullptr, 10)));
    if (versions.empty()) versions = {kDelphi6, kDelphi7, kDelphi2005, kDelphi2006};
    return PrintRegistration(versions);
  }
  return Usage();
}
