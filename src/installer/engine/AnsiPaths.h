#pragma once
// Paths as ANSI programs read them. Delphi 6 to 2006 and their tools know a path only as text of
// the system's ANSI code page: a character that code page cannot hold reaches them as its best fit
// or as "?", and names another folder or none. Such a folder is still readable where the volume
// keeps short (8.3) names, which are plain ASCII: its short name stands in for it.
//
// Error policy: nothing here fails; a path that no form makes readable says so in its result.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Where the first character of `text` lies that the code page cannot hold exactly (no best fit, no
// default character: it must come back as it went); none when it holds them all. A pair of
// surrogates counts as one character. With UTF-8 as the code page (65001) every text is held.
std::optional<size_t> FirstCharacterNotHeld(std::wstring_view text, UINT codePage = CP_ACP);

// The character at `at` (both halves of a surrogate pair) and its code, as the installer names it:
// "Б" (U+0411).
std::wstring NamedCharacter(std::wstring_view text, size_t at);

// The system's ANSI code page, as a number to show ("1252").
std::wstring AnsiCodePageText();

// The form of a full path that an ANSI program reads as the same file or folder.
struct TAnsiPath {
  // The path itself when the code page holds it; else the path with each folder whose name the
  // code page cannot hold replaced by its short name (the other names kept, so that the path stays
  // recognisable); the path itself again when no such form exists.
  std::wstring Form;
  // Whether the code page holds Form: false when a folder the code page cannot hold has no short
  // name it holds (the volume keeps no short names) or does not exist yet (none is made before it).
  bool Readable = true;
  // Where the first character of the path lies that the code page cannot hold; for a path that
  // is not readable, the first such character of the folder that has no form; none when the code
  // page holds the path.
  std::optional<size_t> Unheld;
  // Whether that folder does not exist (so it has no short name yet).
  bool Missing = false;
};

// The readable form of `path` (a drive's or a share's path; its trailing backslash, if any, kept).
// Only the folders the code page cannot hold are looked up, each once.
TAnsiPath AnsiPathOf(const std::wstring& path);

// The system's short-name lookup, replaceable so that tests can give a volume that keeps no short
// names, which Wine cannot be made to be. None: GetShortPathNameW.
using TShortPathFunction = DWORD (*)(const wchar_t* longPath, wchar_t* shortPath, DWORD size);
void SetShortPathFunction(TShortPathFunction function);
