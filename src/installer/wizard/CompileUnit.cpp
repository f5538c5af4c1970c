// The compile dialog: its controls made in code, the project's path shortened to fit its label, and
// the modal wait for OK after a failed or cancelled compile.

#include "CompileUnit.h"

#include "ProcessPage.h"

#include "vcl/OwnedHandle.h"

using namespace vcl;

namespace {

constexpr wchar_t kDialogFont[] = L"MS Sans Serif";

// Removes the first folder of a folder part, leaving "...\" in its place.
void CutFirstDirectory(std::wstring& folder) {
  if (folder == L"\\") {
    folder.clear();
    return;
  }
  const bool root = !folder.empty() && folder[0] == L'\\';
  if (root) folder.erase(0, 1);
  if (!folder.empty() && folder[0] == L'.') folder.erase(0, std::min<size_t>(4, folder.size()));
  const size_t slash = folder.find(L'\\');
  folder = slash == std::wstring::npos ? std::wstring() : L"...\\" + folder.substr(slash + 1);
  if (root) folder = L"\\" + folder;
}

// The compile dialog as the install uses it: destroyed when the compile phase ends.
class TOwnedCompileDialog : public ICompileMonitor {
public:
  explicit TOwnedCompileDialog(TCompileForm* form) : form_(form) {}
  ~TOwnedCompileDialog() override { TComponent::Free(form_); }
  TOwnedCompileDialog(const TOwnedCompileDialog&) = delete;
  TOwnedCompileDialog& operator=(const TOwnedCompileDialog&) = delete;

  void BeginProject(const std::wstring& name, bool reset) override { form_->BeginProject(name, reset); }
  TCompileLineKind ClassifyLine(const std::wstring& line) override { return form_->ClassifyLine(line); }
  void EnterLinking(const std::wstring& fileName) override { form_->EnterLinking(fileName); }
  bool Aborted() const override { return form_->Aborted(); }
  void EndProject(const std::wstring& reason) override { form_->EndProject(reason); }

private:
  TCompileForm* form_;
};

}  // namespace

std::wstring MinimizeName(const std::wstring& fileName, const TFont& font, int maxWidth) {
  const vcl::TWindowDC screen(nullptr, vcl::TWindowDC::waClient);
  const HDC dc = screen.Get();
  const HGDIOBJ previous = ::SelectObject(dc, font.Handle());
  const auto width = [dc](const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::wstring folder = ExtractFilePath(fileName);
  const std::wstring name = ExtractFileName(fileName);
  std::wstring drive;
  if (folder.size() >= 2 && folder[1] == L':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  std::wstring result = fileName;
  while ((!folder.empty() || !drive.empty()) && width(result) > maxWidth) {
    if (folder == L"\\...\\") {
      drive.clear();
      folder = L"...\\";
    } else if (folder.empty()) {
      drive.clear();
    } else {
      CutFirstDirectory(folder);
    }
    result = drive + folder + name;
  }
  ::SelectObject(dc, previous);
  return result;
}

std::unique_ptr<ICompileMonitor> CreateCompileDialog(TComponent* owner) {
  auto* form = new TCompileForm(owner);
  form->Position = poMainFormCenter;
  return std::make_unique<TOwnedCompileDialog>(form);
}

TCompileForm::TCompileForm(TComponent* owner) : TForm(owner), progress_(*this) {
  BeginLoading();
  CreateControls();
  EndLoading();
  DoCreate();
}

void TCompileForm::CreateControls() {
  SetName(L"CompileForm");
  SetCaption(kCompilingText);
  SetBorderStyle(bsDialog);
  BorderIcons = 0;
  SetColor(clBtnFace);
  Font().SetName(kDialogFont);
  Font().SetHeight(-11);
  SetClientSize(361, 165);
  Position = poScreenCenter;
  OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };

  PanelClient = new TPanel(this);
  PanelClient->SetName(L"PanelClient");
  PanelClient->SetParent(this);
  PanelClient->SetBounds(8, 5, 345, 124);
  PanelClient->SetCaption(L"");

  const auto bevel = [this](const wchar_t* name, int left, int top, int width) {
    auto* made = new TBevel(this);
    made->SetName(name);
    made->SetParent(PanelClient);
    made->SetBounds(left, top, width, 19);
    return made;
  };
  BevelProject = bevel(L"BevelProject", 10, 6, 324);
  BevelStatus = bevel(L"BevelStatus", 10, 30, 324);
  BevelCurrentLine = bevel(L"BevelCurrentLine", 10, 54, 160);
  BevelTotalLines = bevel(L"BevelTotalLines", 174, 54, 160);
  BevelHints = bevel(L"BevelHints", 10, 78, 105);
  BevelWarnings = bevel(L"BevelWarnings", 120, 78, 105);
  BevelErrors = bevel(L"BevelErrors", 230, 78, 104);

  const auto label = [this](const wchar_t* name, int left, int top, const wchar_t* text) {
    auto* made = new TLabel(this);
    made->SetName(name);
    made->SetParent(PanelClient);
    made->SetBounds(left, top, 6, 13);
    made->SetCaption(text);
    return made;
  };
  // A number whose right edge stays put as it grows.
  const auto number = [&](const wchar_t* name, int right, int top) {
    TLabel* made = label(name, right - 6, top, L"0");
    made->SetAlignment(taRightJustify);
    return made;
  };
  LblProjectCaption = label(L"LblProjectCaption", 14, 9, L"Project:");
  LblProject = label(L"LblProject", 64, 9, L"Project filename");
  LblProject->SetAutoSize(false);
  LblProject->SetBounds(64, 9, 265, 13);
  LblProject->SetTransparent(true);
  LblStatusCaption = label(L"LblStatusCaption", 14, 33, L"Done:");
  LblStatus = label(L"LblStatus", 110, 33, L"There are errors.");
  for (TLabel* status : {LblStatusCaption, LblStatus}) {
    status->Font().SetName(kDialogFont);
    status->Font().SetHeight(-11);
    status->Font().SetColor(clWindowText);
  }
  LblCurrentLineCaption = label(L"LblCurrentLineCaption", 14, 57, L"Current line:");
  LblCurrentLine = number(L"LblCurrentLine", 164, 57);
  LblTotalLinesCaption = label(L"LblTotalLinesCaption", 178, 57, L"Total lines:");
  LblTotalLines = number(L"LblTotalLines", 328, 57);
  LblHintsCaption = label(L"LblHintsCaption", 14, 81, L"Hints:");
  LblHints = number(L"LblHints", 110, 81);
  LblWarningsCaption = label(L"LblWarningsCaption", 124, 81, L"Warnings:");
  LblWarnings = number(L"LblWarnings", 219, 81);
  LblErrorsCaption = label(L"LblErrorsCaption", 234, 81, L"Errors:");
  LblErrors = number(L"LblErrors", 328, 81);
  LblErrorReason = label(L"LblErrorReason", 8, 104, L"LblErrorReason");
  LblErrorReason->Font().SetColor(clRed);
  LblErrorReason->SetVisible(false);

  BtnOk = new TButton(this);
  BtnOk->SetName(L"BtnOk");
  BtnOk->SetParent(this);
  BtnOk->SetBounds(144, 134, 75, 25);
  BtnOk->SetCaption(kOkCaption);
  BtnOk->SetDefault(true);
  BtnOk->SetEnabled(false);
  BtnOk->TabStop = true;
  BtnOk->OnClick = [this](TObject* sender) { BtnOkClick(sender); };
}

void TCompileForm::BeginProject(const std::wstring& projectName, bool resetCounters) {
  Tag = 0;
  progress_.BeginProject(projectName, resetCounters);
  BtnOk->SetEnabled(true);
  BtnOk->SetCaption(kCancelCaption);
  if (Visible()) RaiseToTop();
  else Show();
}

void TCompileForm::EndProject(const std::wstring& failureReason) {
  const std::wstring status = progress_.EndProject(failureReason);
  BtnOk->SetCaption(kOkCaption);
  if (!failureReason.empty() || status == kAbortedText) {
    // The user sees why the install stopped before it goes on.
    Hide();
    ShowModal();
  }
}

void TCompileForm::RaiseToTop() {
  if (!Visible() || !HandleAllocated()) return;
  DWORD activeProcess = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &activeProcess);
  if (activeProcess != ::GetCurrentProcessId()) return;
  // Asked after every line of output: a dialog already above every window of the application
  // stays where it is, without a trip through the window manager.
  bool covered = false;
  for (HWND above = ::GetWindow(Handle(), GW_HWNDPREV); above != nullptr && !covered;
       above = ::GetWindow(above, GW_HWNDPREV)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(above, &owner);
    covered = owner == activeProcess && ::IsWindowVisible(above);
  }
  if (covered) ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCompileForm::BtnOkClick(TObject*) {
  if (BtnOk->Caption() == kOkCaption) {
    Tag = 1;
    Close();
  } else {
    // The running compiler goes on; the install stops after this package.
    progress_.Abort();
  }
}

void TCompileForm::FormCloseQuery(TObject*, bool& canClose) { canClose = Tag == 1; }

void TCompileForm::ShowProject(const std::wstring& name) {
  LblProject->SetCaption(MinimizeName(name, LblProject->Font(), LblProject->ClientWidth()));
}

void TCompileForm::ShowStatus(const std::wstring& caption, const std::wstring& text, bool bold) {
  for (TLabel* status : {LblStatusCaption, LblStatus}) {
    const TFontStyles styles = status->Font().Style();
    status->Font().SetStyle(bold ? (styles | fsBold) : (styles & ~fsBold));
  }
  LblStatusCaption->SetCaption(caption);
  LblStatus->SetCaption(text);
}

void TCompileForm::ShowCounters() {
  LblHints->SetCaption(std::to_wstring(progress_.HintCount()));
  LblWarnings->SetCaption(std::to_wstring(progress_.WarningCount()));
  LblErrors->SetCaption(std::to_wstring(progress_.ErrorCount()));
  LblCurrentLine->SetCaption(std::to_wstring(progress_.CurrentLine()));
  LblTotalLines->SetCaption(std::to_wstring(progress_.ShownTotalLines()));
}

void TCompileForm::ShowFailureReason(const std::wstring& reason) {
  LblErrorReason->SetCaption(reason);
  LblErrorReason->SetVisible(!reason.empty());
}

void TCompileForm::ProcessMessages() {
  if (Application != nullptr) Application->ProcessMessagesRepaintingEvery(kRepaintInterval);
}
