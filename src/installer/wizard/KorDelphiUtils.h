#pragma once
// The running-IDE test made before the wizard opens: installing into an open IDE would have it
// overwrite the registry settings the installer writes when it closes.

#include "vcl/Classes.h"

class TKorDelphiUtils : public vcl::TComponent {
public:
  VCL_CLASS_NAME(TKorDelphiUtils)
  explicit TKorDelphiUtils(vcl::TComponent* owner = nullptr) : vcl::TComponent(owner) {}

  // True when a main window of a Delphi IDE is open on this desktop.
  bool IsDelphiRunning() const;
};
