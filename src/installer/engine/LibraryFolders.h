#pragma once
// The library's folders beside the installer: the start-up check that the installer runs from a
// whole library (its Packages and Source folders beside it, not a program extracted alone from
// the archive), and the install's check that the chosen IDE's projects folder is there; with what
// the user is told when one is missing.
//
// Error policy: the start-up check returns what is missing; RequireProjectsFolder throws
// EMissingProjectsFolder, which stops the install before anything is written.

#include "vcl/SysUtils.h"

#include <string>
#include <vector>

// The library's folders that the install and the check need beside the installer and that are
// missing from `libraryDir` (with its trailing backslash): "Packages", "Source", in this order.
std::vector<std::wstring> MissingLibraryFolders(const std::wstring& libraryDir);

// The wizard's start-up box when folders are missing: the folder the installer runs from, that
// the library's folders must lie beside it, and to extract the whole archive and start it there.
std::wstring LibraryMissingText(const std::wstring& libraryDir, const std::vector<std::wstring>& missing);
// The same for -silent, in English, as a sentence without its capital ("the library's ...").
std::wstring LibraryMissingLine(const std::wstring& libraryDir, const std::vector<std::wstring>& missing);

// The chosen IDE's projects folder (Packages\D7\...) is not in the library. The message is the
// wizard's box; Folder and IdeName give -silent its own line.
class EMissingProjectsFolder : public vcl::Exception {
public:
  EMissingProjectsFolder(std::wstring folder, std::wstring ideName);
  const std::wstring& Folder() const { return folder_; }
  const std::wstring& IdeName() const { return ideName_; }

private:
  std::wstring folder_;
  std::wstring ideName_;
};

// Called by the install before its first file: throws EMissingProjectsFolder when `projectsDir`
// (with its trailing backslash) is not a folder.
void RequireProjectsFolder(const std::wstring& projectsDir, const std::wstring& ideName);
// The -silent line and the check's finding for a missing projects folder, in English, without
// its capital ("the library has no ...").
std::wstring MissingProjectsFolderLine(const std::wstring& projectsDir, const std::wstring& ideName);

// `text` with its first letter in capitals: a finding written as a line of its own.
std::wstring AsSentence(std::wstring text);
