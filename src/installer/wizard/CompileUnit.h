#pragma once
// The compile dialog: a small window over the wizard while the package compiler runs. It shows
// the project, what is being compiled or linked, the line counters and the hint, warning and error
// counts, lets the user ask for cancellation, and at the end shows the outcome; a failed or
// cancelled compile waits, modal, for OK. The classification and the counters are those of
// TCompileProgress, which the dialog wraps.
//
// Error policy: none of its own; a failure while showing goes to the window procedure's error box.

#include "CompileProgress.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <string>

class TCompileForm : public vcl::TForm, public ICompileMonitor, private ICompileDisplay {
public:
  VCL_CLASS_NAME(TCompileForm)
  explicit TCompileForm(vcl::TComponent* owner);

  // The compile phase, as the install asks it.
  void BeginProject(const std::wstring& projectName, bool resetCounters) override;
  TCompileLineKind ClassifyLine(const std::wstring& line) override { return progress_.ClassifyLine(line); }
  void EnterLinking(const std::wstring& fileName) override { progress_.EnterLinking(fileName); }
  bool Aborted() const override { return progress_.Aborted(); }
  void EndProject(const std::wstring& failureReason) override;

  TCompileProgress& Progress() { return progress_; }
  // In front of the application's other windows, without moving or activating it, when it is
  // shown and the application is the active one.
  void RaiseToTop() override;

  vcl::TPanel* PanelClient;
  vcl::TBevel* BevelProject;
  vcl::TBevel* BevelStatus;
  vcl::TBevel* BevelCurrentLine;
  vcl::TBevel* BevelTotalLines;
  vcl::TBevel* BevelHints;
  vcl::TBevel* BevelWarnings;
  vcl::TBevel* BevelErrors;
  vcl::TLabel* LblProjectCaption;
  vcl::TLabel* LblProject;
  vcl::TLabel* LblStatusCaption;
  vcl::TLabel* LblStatus;
  vcl::TLabel* LblCurrentLineCaption;
  vcl::TLabel* LblCurrentLine;
  vcl::TLabel* LblTotalLinesCaption;
  vcl::TLabel* LblTotalLines;
  vcl::TLabel* LblHintsCaption;
  vcl::TLabel* LblHints;
  vcl::TLabel* LblWarningsCaption;
  vcl::TLabel* LblWarnings;
  vcl::TLabel* LblErrorsCaption;
  vcl::TLabel* LblErrors;
  vcl::TLabel* LblErrorReason;
  vcl::TButton* BtnOk;

  // OK closes the finished dialog; "Annuler" only asks the install to stop after this package.
  void BtnOkClick(vcl::TObject* sender);
  // The dialog closes only once OK allowed it (Tag = 1).
  void FormCloseQuery(vcl::TObject* sender, bool& canClose);

private:
  void CreateControls();
  void ShowProject(const std::wstring& name) override;
  void ShowStatus(const std::wstring& caption, const std::wstring& text, bool bold) override;
  void ShowCounters() override;
  void ShowFailureReason(const std::wstring& reason) override;
  void ProcessMessages() override;

  TCompileProgress progress_;
};

// The button texts of the French user interface.
inline constexpr wchar_t kOkCaption[] = L"OK";
inline constexpr wchar_t kCancelCaption[] = L"Annuler";

// A compile dialog owned by `owner`, centred on the main window, that is destroyed with the
// returned object: the compile phase of one install.
std::unique_ptr<ICompileMonitor> CreateCompileDialog(vcl::TComponent* owner);

// The text fitted into `maxWidth` pixels of `font` as the platform shortens paths: leading folders
// give way to "..." from the left, the file name stays.
std::wstring MinimizeName(const std::wstring& fileName, const vcl::TFont& font, int maxWidth);
