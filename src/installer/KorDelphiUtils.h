#pragma once
// The running-IDE test made before the wizard opens: installing into an open IDE would have it
// overwrite the registry settings the installer writes when it closes.

class TKorDelphiUtils {
public:
  // True when a main window of a Delphi IDE is open on this desktop.
  bool IsDelphiRunning() const;
};
