#pragma once
// What the checks that follow a registration found that will keep Delphi from loading some of the
// library's packages, and the end text that tells the user. Each check logs its own warning lines
// and gives its reason here; the end page then sends the user to the log.

#include <optional>
#include <string>

// The end text of an install whose only fault is a package folder off the IDE's PATH.
inline constexpr wchar_t kNotLoadableText[] =
    L"La librairie est enregistr\u00e9e, mais Delphi ne chargera pas certains de ses paquets tant que le dossier "
    L"indiqu\u00e9 dans le journal ne sera pas dans le PATH.";
// The end text of an install after which Delphi will not load some package for any other reason.
inline constexpr wchar_t kNotLoadedText[] =
    L"La librairie est enregistr\u00e9e, mais Delphi ne chargera pas certains de ses paquets, pour les raisons "
    L"indiqu\u00e9es dans le journal.";

class TLoadVerdict {
public:
  // A module the install built lies in the package folder, which is off the IDE's PATH: adding the
  // folder to the PATH mends it.
  void PackageFolderOffThePath() { offThePath_ = true; }
  // Any other reason, which a warning line of the log gives: a module that is nowhere, an older
  // copy, a module Delphi refuses or that cannot be read, a unit that two packages hold...
  void OtherReason() { other_ = true; }

  bool Loads() const { return !offThePath_ && !other_; }
  // The end page's text: none when Delphi will load everything, the PATH text when the package
  // folder off the PATH is the only reason, else the text that sends the user to the log.
  std::optional<std::wstring> EndText() const;

private:
  bool offThePath_ = false;
  bool other_ = false;
};
