#pragma once
// The wizard window: six pages in a page list behind two footer buttons. The user picks a task,
// a target IDE and the packages; the process page runs the install or the uninstall and the end
// page tells the outcome.
//
// The unit's files: MainUnit.cpp (start-up, task modes, target IDE, package tree),
// MainUnitLayout.cpp (the controls and their settings), MainUnitFlow.cpp (the footer buttons'
// transitions and the process step).
//
// Error policy: what escapes the install or the uninstall ends the click that ran it and is shown
// by the application's default error box; the wizard stays on the process page.

#include "DelphiCompilersUtils.h"
#include "KorHeaderLabel.h"
#include "KorHeaderPanel.h"
#include "KorIconLabel.h"
#include "KorModernGroupBox.h"
#include "KorPageList.h"
#include "KorRBRadioButton.h"
#include "KorSimplePanel.h"
#include "KorStringList.h"
#include "KorVISTAButton.h"
#include "KorVISTAProgressBar.h"
#include "PackageInstaller.h"
#include "ProcessPage.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TTaskMode : std::uint8_t { tmFirstInstall = 0, tmInstall = 1, tmUninstall = 2 };

// What the window is started with; tests give stand-ins.
struct TMainFormOptions {
  // The program's arguments after its name; none: the process's own command line.
  std::optional<std::vector<std::wstring>> Arguments;
  // Where the IDEs are looked for.
  TDetectionSources Detection;
  // The installer's folder, with a trailing backslash; empty: the running program's folder.
  std::wstring LibraryDir;
  // Where the IDE's loader looks for what the packages need; none: this machine.
  std::optional<TLoadEnvironment> Machine;
};

class TMainForm : public vcl::TForm {
public:
  VCL_CLASS_NAME(TMainForm)
  explicit TMainForm(vcl::TComponent* owner, TMainFormOptions options = {});
  ~TMainForm() override;

  std::uint8_t TaskMode = tmInstall;
  std::unique_ptr<TDelphiCompilers> Compilers;
  std::wstring LibraryDir;

  void FormCreate(vcl::TObject* sender);
  void FormDestroy(vcl::TObject* sender);
  void SetFirstInstallMode();
  void SetInstallMode();
  void SetUninstallMode();
  // The detected IDE of the checked target radio button, or none.
  const TDelphiCompiler* GetSelectedCompiler() const;

  void NextButtonClick(vcl::TObject* sender);
  void PrevButtonClick(vcl::TObject* sender);
  void InstallIconLabelClick(vcl::TObject* sender);
  void DeleteIconLabelClick(vcl::TObject* sender);
  void PackageViewMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);

  // The procedures of the process page.
  void InstallPackages();
  void Uninstall();

  // Left panel.
  TKorSimplePanel* LeftPanel;
  vcl::TImage* VersionImage;
  vcl::TLabel* KLabel;
  vcl::TLabel* KorLabel;
  vcl::TLabel* TitleVersionLabel;
  vcl::TLabel* VersionLabel;
  vcl::TLabel* DateLabel;
  // Content and footer.
  TKorSimplePanel* ContentPanel;
  TKorPageList* MainPageList;
  TKorSimplePanel* FooterPanel;
  TKorSimplePanel* SeparatorPanel;
  TKorVISTAButton* PrevButton;
  TKorVISTAButton* NextButton;
  // Pages.
  TKorStandardPage* WelcomePage;
  TKorHeaderLabel* WelcomeLabel;
  vcl::TLabel* CommentLabel;
  TKorStandardPage* TaskPage;
  TKorHeaderPanel* TaskHeader;
  TKorRBRadioButton* InstallTaskBox;
  TKorRBRadioButton* RebuildTaskBox;
  TKorRBRadioButton* DeleteTaskBox;
  TKorIconLabel* InstallIconLabel;
  TKorIconLabel* RebuildIconLabel;
  TKorIconLabel* DeleteIconLabel;
  TKorStandardPage* TargetPage;
  TKorHeaderPanel* TagetHeader;
  TKorModernGroupBox* TargetBox;
  TKorStandardPage* ChoosePackagePage;
  TKorHeaderPanel* PackageHeader;
  vcl::TTreeView* PackageView;
  TKorStandardPage* ProcessPage;
  TKorHeaderPanel* ProcessHeader;
  vcl::TLabel* LblInfo;
  TKorVISTAProgressBar* InstallProgress;
  vcl::TRichEdit* ProcessLog;
  TKorStandardPage* EndPage;
  TKorHeaderLabel* EndLabel;
  vcl::TLabel* MessageLabel;
  // Not shown.
  TKorStringList* OriginalPackageList;
  TKorStringList* PackageList;
  vcl::TImageList* TreeImageList;
  vcl::TImageList* StateImageList;

  // The target radio buttons, in the target box's child order.
  std::vector<TKorRBRadioButton*> TargetButtons() const;

private:
  // The window's controls in the loading state, with every setting of the layout.
  void CreateControls();
  void CreatePages();
  void CreateTaskRows();
  void CreateTargetBox();
  void CreatePackageTree();
  void CreateProcessPage();
  // The common tail of a forward step.
  void ForwardTail();
  // The process step: the install or the uninstall, then the end page.
  void RunProcess();
  // The package names of the layout, as the procedures take them.
  std::vector<std::wstring> OriginalPackages() const;
  std::vector<int> GroupStates() const;
  void KeepPackageList();

  TMainFormOptions options_;
  // Made once the page's controls exist.
  std::optional<TProcessPage> processPage_;
  // The procedures and what they keep between runs (the failure reason, the last log line).
  std::optional<TPackageInstaller> installer_;
  bool processing_ = false;
};
