// The start-up check of the library's folders beside the installer, the install's check of the
// IDE's projects folder, and their texts in the wizard's French and in -silent's English.

#include "LibraryFolders.h"

#include <cwctype>

namespace {

// Looks for folders on disk and words what is absent, in French and in English. The list from
// MissingLibraryFolders feeds LibraryMissingText or LibraryMissingLine, while
// RequireProjectsFolder throws an exception holding the French message plus the folder and IDE
// name that MissingProjectsFolderLine takes for the English one. No state is kept between calls.
constexpr const wchar_t* kNeededFolders[] = {L"Packages", L"Source"};

// A folder as a sentence names it: without its trailing backslash, but a drive's root.
std::wstring Named(std::wstring folder) {
  // The length test keeps "C:\" whole, since "C:" alone means something else, and guards back()
  // against an empty text; "C:\Lib\" becomes "C:\Lib".
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

std::vector<std::wstring> MissingLibraryFolders(const std::wstring& libraryDir) {
  std::vector<std::wstring> missing;
  // The names are appended with no separator, so "C:\Lib\" gives "C:\Lib\Source" but "C:\Lib"
  // would test "C:\LibSource".
  for (const wchar_t* folder : kNeededFolders)
    if (!vcl::DirectoryExists(libraryDir + folder)) missing.push_back(folder);
  return missing;
}

std::wstring LibraryMissingText(const std::wstring& libraryDir, const std::vector<std::wstring>& missing) {
  // Any count but one gets the wording that names both folders, so the list must not be empty, and
  // a third entry in kNeededFolders needs new wording here and in LibraryMissingLine.
  const std::wstring lacks = missing.size() == 1 ? L"n'a pas de dossier \"" + missing[0] + L"\""
                                                 : L"n'a ni dossier \"Packages\" ni dossier \"Source\"";
  return L"Les dossiers de la librairie doivent se trouver \u00e0 c\u00f4t\u00e9 du programme d'installation, or le "
         L"dossier d'o\u00f9 il est lanc\u00e9 " + lacks + L" :\r\n\r\n" + Named(libraryDir) +
         L"\r\n\r\nExtrayez toute l'archive, puis lancez l'installation depuis le dossier extrait.\r\n\r\n"
         L"Pour d\u00e9sinstaller la librairie, lancez KVCLInstall.exe -uninst.";
}

std::wstring LibraryMissingLine(const std::wstring& libraryDir, const std::vector<std::wstring>& missing) {
  const std::wstring lacks = missing.size() == 1 ? L"has no " + missing[0] + L" folder"
                                                 : L"has no Packages folder and no Source folder";
  return L"the library's folders must lie beside the installer, but the folder it runs from, " + Named(libraryDir) +
         L", " + lacks + L": extract the whole archive, then run the installer from the extracted folder";
}

// The base class is initialised before the members, so the message is built while both parameters
// still hold their text; only then are they moved.
EMissingProjectsFolder::EMissingProjectsFolder(std::wstring folder, std::wstring ideName)
    : vcl::Exception(L"La librairie n'a pas de dossier de projets pour " + ideName + L" : le dossier \"" +
                     Named(folder) + L"\" est absent. Extrayez toute l'archive, puis relancez l'installation depuis "
                     L"le dossier extrait."),
      folder_(std::move(folder)),
      ideName_(std::move(ideName)) {}

void RequireProjectsFolder(const std::wstring& projectsDir, const std::wstring& ideName) {
  if (!vcl::DirectoryExists(projectsDir)) throw EMissingProjectsFolder(projectsDir, ideName);
}

std::wstring MissingProjectsFolderLine(const std::wstring& projectsDir, const std::wstring& ideName) {
  return L"the library has no projects folder for " + ideName + L": " + Named(projectsDir) +
         L" is missing; extract the whole archive, then run the installer from the extracted folder";
}

std::wstring AsSentence(std::wstring text) {
  // The test keeps an empty text from being indexed and changed.
  if (!text.empty()) text[0] = static_cast<wchar_t>(std::towupper(text[0]));
  return text;
}
