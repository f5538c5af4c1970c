// The wizard window's start-up: the task mode from the command line, the detected IDEs and their
// target radio buttons, the selected IDE; and the package tree's clicks.

#include "MainUnit.h"

#include "NeverStartedIdes.h"
#include "PackageTree.h"
#include "vcl/SysUtils.h"

using namespace vcl;

TMainForm::TMainForm(TComponent* owner, TMainFormOptions options) : TForm(owner), options_(std::move(options)) {
  BeginLoading();
  CreateControls();
  EndLoading();
  processPage_.emplace(TProcessPage::TControls{this, ProcessLog, InstallProgress, LblInfo, MessageLabel},
                       TProcessPage::TWindow{[this] { return GroupStates(); }, [this] { return GetSelectedCompiler(); },
                                             [this] { return LibraryDir; },
                                             [this] { MainPageList->SetActivePage(EndPage); }});
  installer_.emplace(*processPage_, OriginalPackages(), options_.Machine);
  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  DoCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(TObject*) {
  SetInstallMode();
  const std::vector<std::wstring> arguments = options_.Arguments ? *options_.Arguments : CommandLineArguments();
  if (!arguments.empty()) {
    if (arguments[0] == L"-uninst") SetUninstallMode();
    else if (arguments[0] == L"-firstinst") SetFirstInstallMode();
  }
  SetCaption(Application != nullptr ? Application->Title : std::wstring());
  Compilers = std::make_unique<TDelphiCompilers>(options_.Detection);
  LibraryDir = options_.LibraryDir.empty() ? ProgramFolder() : options_.LibraryDir;
  // In list order, newest IDE first: the oldest detected one ends checked.
  for (int i = 0; i < Compilers->Count(); ++i) {
    for (TKorRBRadioButton* button : TargetButtons()) {
      if (button->Caption() != Compilers->Items(i).Name) continue;
      button->SetEnabled(true);
      button->SetChecked(true);
      break;
    }
  }
}

void TMainForm::FormDestroy(TObject*) { Compilers.reset(); }

void TMainForm::SetFirstInstallMode() {
  TaskMode = tmFirstInstall;
  PrevButton->SetVisible(false);
}

void TMainForm::SetInstallMode() {
  TaskMode = tmInstall;
  NextButton->SetCaption(L"Suivant");
  PrevButton->SetVisible(false);
}

void TMainForm::SetUninstallMode() {
  TaskMode = tmUninstall;
  MainPageList->SetActivePage(TargetPage);
  NextButton->SetCaption(L"Suivant");
  PrevButton->SetVisible(false);
}

std::vector<TKorRBRadioButton*> TMainForm::TargetButtons() const {
  std::vector<TKorRBRadioButton*> buttons;
  for (int i = 0; i < TargetBox->ControlCount(); ++i)
    if (auto* button = dynamic_cast<TKorRBRadioButton*>(TargetBox->Controls(i))) buttons.push_back(button);
  return buttons;
}

const TDelphiCompiler* TMainForm::GetSelectedCompiler() const {
  const TKorRBRadioButton* checked = nullptr;
  for (const TKorRBRadioButton* button : TargetButtons()) {
    if (button->Checked()) {
      checked = button;
      break;
    }
  }
  if (checked == nullptr || Compilers == nullptr) return nullptr;
  for (int i = 0; i < Compilers->Count(); ++i)
    if (Compilers->Items(i).Name == checked->Caption()) return &Compilers->Items(i);
  return nullptr;
}

// Any button; only a press on a node's check box toggles it. The press counts where it was made:
// on a busy machine the pointer may have moved on by the time this runs.
void TMainForm::PackageViewMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  if (!(PackageView->GetHitTestInfoAt(x, y) & htOnStateIcon)) return;
  // Not every tree view selects a node whose state icon is pressed (Wine's does not): the pressed
  // node is made the selected one, as it is in the others.
  if (TTreeNode* pressed = PackageView->GetNodeAt(x, y); pressed != nullptr && !pressed->Selected())
    PackageView->SetSelected(pressed);
  ToggleNodeState(PackageView->Selected(), kStateUnchecked, kStateChecked, kStateRadioOff, kStateRadioOn);
}

std::vector<std::wstring> TMainForm::OriginalPackages() const {
  return OriginalPackageList->Lines().ToVector();
}

std::vector<int> TMainForm::GroupStates() const {
  std::vector<int> states;
  for (TTreeNode* node = PackageView->Items().GetFirstNode(); node != nullptr; node = node->GetNext())
    if (node->Level() == 0) states.push_back(node->StateIndex());
  return states;
}

// The package list as the last procedure left it, for whoever reads the window's lists.
void TMainForm::KeepPackageList() {
  TStringList& lines = PackageList->Lines();
  lines.Clear();
  for (const std::wstring& name : installer_->PackageList()) lines.Add(name);
}

void TMainForm::InstallPackages() {
  try {
    installer_->InstallPackages();
  } catch (const ENoTargetIde& error) {
    KeepPackageList();
    // No IDE to choose may be one this user never started: the message says which, and what to do.
    throw ENoTargetIde(Compilers != nullptr ? WithNeverStartedIdes(error.Message(), *Compilers) : error.Message());
  } catch (...) {
    KeepPackageList();
    throw;
  }
  KeepPackageList();
}

void TMainForm::Uninstall() {
  try {
    installer_->Uninstall();
  } catch (...) {
    KeepPackageList();
    throw;
  }
  KeepPackageList();
}
