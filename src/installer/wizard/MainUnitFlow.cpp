// The wizard's flow: what the footer buttons do on each page in each task mode, the task labels,
// and the process step that runs the install or the uninstall.

#include "MainUnit.h"

using namespace vcl;

namespace {

// Pages by their index in the page list.
enum : int { kWelcome = 0, kTask = 1, kTarget = 2, kPackages = 3, kProcess = 4, kEnd = 5 };

}  // namespace

void TMainForm::ForwardTail() {
  NextButton->SetCaption(L"Suivant");
  PrevButton->SetVisible(true);
  PrevButton->SetCaption(L"Retour");
}

void TMainForm::NextButtonClick(TObject*) {
  // The process runs inside this click and lets messages through: a click meanwhile is ignored.
  if (processing_) return;
  switch (MainPageList->GetActivePageIndex()) {
    case kWelcome:
      if (TaskMode == tmFirstInstall) {
        MainPageList->SetActivePage(TargetPage);
      } else {
        MainPageList->SetActivePage(TaskPage);
        InstallTaskBox->SetChecked(true);
      }
      ForwardTail();
      break;
    case kTask:
      if (InstallTaskBox->Checked()) TaskMode = tmInstall;
      else if (RebuildTaskBox->Checked()) TaskMode = tmInstall;
      else if (DeleteTaskBox->Checked()) TaskMode = tmUninstall;
      MainPageList->SetActivePage(TargetPage);
      ForwardTail();
      break;
    case kTarget:
      if (TaskMode == tmUninstall) {
        MainPageList->SetActivePage(ProcessPage);
        NextButton->SetCaption(L"D\u00e9sinstaller");
        ProcessHeader->HeaderCaptions().SetMainCaption(L"D\u00e9marrer la d\u00e9sinstallation");
        ProcessHeader->HeaderCaptions().SetSubCaption(L"Cliquer sur d\u00e9sinstaller pour lancer le process.");
        LblInfo->SetCaption(L"D\u00e9sinstaller");
        PrevButton->SetVisible(true);
        PrevButton->SetCaption(L"Retour");
      } else {
        MainPageList->SetActivePage(ChoosePackagePage);
      }
      break;
    case kPackages:
      MainPageList->SetActivePage(ProcessPage);
      NextButton->SetCaption(L"Installer");
      break;
    case kProcess:
      RunProcess();
      break;
    case kEnd:
      Close();
      break;
    default:
      break;
  }
}

void TMainForm::RunProcess() {
  PrevButton->SetEnabled(false);
  processing_ = true;
  // The process runs inside this click: the window shows its state first.
  if (Application != nullptr) Application->ProcessMessages();
  try {
    if (TaskMode == tmUninstall) Uninstall();
    else InstallPackages();
  } catch (...) {
    // The error goes to the default error box; the wizard stays here, and a further click
    // starts the process again.
    processing_ = false;
    throw;
  }
  processing_ = false;
  MainPageList->SetActivePage(EndPage);
  if (TaskMode == tmUninstall) MessageLabel->SetCaption(L"La d\u00e9sinstallation a r\u00e9ussie ! Merci...");
  NextButton->SetCaption(L"Fermer");
  PrevButton->SetVisible(false);
}

void TMainForm::PrevButtonClick(TObject*) {
  if (processing_) return;
  switch (MainPageList->GetActivePageIndex()) {
    case kTask:
      MainPageList->SetActivePage(WelcomePage);
      if (TaskMode != tmFirstInstall) {
        NextButton->SetCaption(L"Suivant");
        PrevButton->SetVisible(false);
        TaskMode = tmInstall;
      }
      break;
    case kTarget:
      if (TaskMode == tmFirstInstall) {
        MainPageList->SetActivePage(WelcomePage);
        PrevButton->SetVisible(false);
        NextButton->SetCaption(L"Suivant");
      } else {
        MainPageList->SetActivePage(TaskPage);
      }
      break;
    case kPackages:
      MainPageList->SetActivePage(TargetPage);
      NextButton->SetCaption(L"Suivant");
      break;
    case kProcess:
      MainPageList->SetActivePage(TaskMode == tmUninstall ? TargetPage : ChoosePackagePage);
      NextButton->SetCaption(L"Suivant");
      break;
    default:
      break;
  }
}

void TMainForm::InstallIconLabelClick(TObject*) { InstallTaskBox->SetChecked(true); }

void TMainForm::DeleteIconLabelClick(TObject*) { DeleteTaskBox->SetChecked(true); }
