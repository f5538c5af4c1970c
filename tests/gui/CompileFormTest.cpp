// The compile dialog on a real window: its layout, what it shows while lines come in, its end
// states, and the modal wait that only OK ends.

#include "CompileUnit.h"
#include "GuiSupport.h"
#include "RealInput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace vcl;
namespace input = test::input;

namespace {

class CompileForm : public testing::Test {
protected:
  CompileForm() : form(new TCompileForm(Application)) {}
  ~CompileForm() override { TComponent::Free(form); }

  // A control's place in the dialog's client area.
  static TRect PlaceInForm(const TControl& control) {
    TRect place = control.BoundsRect();
    for (const TControl* parent = control.Parent(); parent != nullptr && parent->Parent() != nullptr;
         parent = parent->Parent())
      ::OffsetRect(&place, parent->Left(), parent->Top());
    return place;
  }

  TCompileForm* form;
};

TEST_F(CompileForm, EveryControlHasItsPlaceAndText) {
  EXPECT_EQ(form->Caption(), L"Compiling");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->BorderIcons, 0);
  EXPECT_EQ(form->ClientWidth(), 361);
  EXPECT_EQ(form->ClientHeight(), 165);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->Font().Name(), L"MS Sans Serif");
  EXPECT_EQ(form->Font().Height(), -11);
  EXPECT_EQ(form->Position, poScreenCenter);

  struct TCase {
    const TControl* Control;
    TRect Bounds;  // in the panel, the button in the form
  };
  const TCase boxes[] = {
      {form->PanelClient, Bounds(8, 5, 345, 124)},     {form->BevelProject, Bounds(10, 6, 324, 19)},
      {form->BevelStatus, Bounds(10, 30, 324, 19)},    {form->BevelCurrentLine, Bounds(10, 54, 160, 19)},
      {form->BevelTotalLines, Bounds(174, 54, 160, 19)}, {form->BevelHints, Bounds(10, 78, 105, 19)},
      {form->BevelWarnings, Bounds(120, 78, 105, 19)}, {form->BevelErrors, Bounds(230, 78, 104, 19)},
      {form->LblProject, Bounds(64, 9, 265, 13)},      {form->BtnOk, Bounds(144, 134, 75, 25)},
  };
  for (const TCase& c : boxes) {
    SCOPED_TRACE(test::Ansi(c.Control->Name()));
    EXPECT_TRUE(c.Control->BoundsRect() == c.Bounds);
  }
  EXPECT_EQ(form->BtnOk->Parent(), form);
  EXPECT_EQ(form->LblErrorReason->Parent(), form->PanelClient);

  struct TLabelCase {
    const TLabel* Label;
    int Left;   // the left edge, or the right edge of a right-aligned number
    int Top;
    const wchar_t* Text;
  };
  const TLabelCase labels[] = {
      {form->LblProjectCaption, 14, 9, L"Project:"},     {form->LblProject, 64, 9, L"Project filename"},
      {form->LblStatusCaption, 14, 33, L"Done:"},        {form->LblStatus, 110, 33, L"There are errors."},
      {form->LblCurrentLineCaption, 14, 57, L"Current line:"}, {form->LblCurrentLine, 164, 57, L"0"},
      {form->LblTotalLinesCaption, 178, 57, L"Total lines:"}, {form->LblTotalLines, 328, 57, L"0"},
      {form->LblHintsCaption, 14, 81, L"Hints:"},        {form->LblHints, 110, 81, L"0"},
      {form->LblWarningsCaption, 124, 81, L"Warnings:"}, {form->LblWarnings, 219, 81, L"0"},
      {form->LblErrorsCaption, 234, 81, L"Errors:"},     {form->LblErrors, 328, 81, L"0"},
      {form->LblErrorReason, 8, 104, L"LblErrorReason"},
  };
  for (const TLabelCase& c : labels) {
    SCOPED_TRACE(test::Ansi(c.Label->Name()));
    const bool number = c.Label->Alignment() == taRightJustify;
    EXPECT_EQ(number ? c.Label->Left() + c.Label->Width() : c.Label->Left(), c.Left);
    EXPECT_EQ(c.Label->Top(), c.Top);
    EXPECT_EQ(c.Label->Caption(), c.Text);
  }
  EXPECT_FALSE(form->LblProject->AutoSize());
  EXPECT_TRUE(form->LblProject->Transparent());
  EXPECT_EQ(form->LblStatus->Font().Color(), clWindowText);
  EXPECT_EQ(form->LblErrorReason->Font().Color(), clRed);
  EXPECT_FALSE(form->LblErrorReason->Visible());
  EXPECT_EQ(form->BtnOk->Caption(), L"OK");
  EXPECT_TRUE(form->BtnOk->Default());
  EXPECT_FALSE(form->BtnOk->Enabled());
  EXPECT_FALSE(form->Visible());
}

TEST_F(CompileForm, FollowsTheLinesItClassifies) {
  form->BeginProject(L"Korrin Installer", false);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->LblProject->Caption(), L"Korrin Installer");
  EXPECT_EQ(form->LblStatusCaption->Caption(), L"Preparing...");
  EXPECT_EQ(form->LblStatus->Caption(), L"");
  EXPECT_EQ(form->BtnOk->Caption(), L"Annuler");
  EXPECT_TRUE(form->BtnOk->Enabled());

  form->ClassifyLine(L"C:\\Lib\\Source\\KorForms.pas(120)");
  EXPECT_EQ(form->LblStatusCaption->Caption(), L"Compiling:");
  EXPECT_EQ(form->LblStatus->Caption(), L"KorForms.pas");
  EXPECT_FALSE(form->LblStatus->Font().Style() & fsBold);
  form->ClassifyLine(L"C:\\Lib\\Source\\KorApp.pas(10000)");
  form->ClassifyLine(L"x.pas(1) Warning: w");
  EXPECT_EQ(form->LblCurrentLine->Caption(), L"10000");
  EXPECT_EQ(form->LblTotalLines->Caption(), L"10120");
  EXPECT_EQ(form->LblWarnings->Caption(), L"1");
  // Right-aligned numbers grow to the left.
  EXPECT_EQ(form->LblTotalLines->Left() + form->LblTotalLines->Width(), 328);
  form->EnterLinking(L"C:\\Out\\KorAppD7R.bpl");
  EXPECT_EQ(form->LblStatusCaption->Caption(), L"Linking:");
  EXPECT_EQ(form->LblStatus->Caption(), L"KorAppD7R.bpl");
  EXPECT_EQ(form->LblCurrentLine->Caption(), L"0");

  // A compile that went well returns at once and stays up, modeless, bold.
  form->EndProject(L"");
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->Modal());
  EXPECT_EQ(form->LblStatusCaption->Caption(), L"Done:");
  EXPECT_EQ(form->LblStatus->Caption(), L"There are warnings.");
  EXPECT_TRUE(form->LblStatus->Font().Style() & fsBold);
  EXPECT_TRUE(form->LblStatusCaption->Font().Style() & fsBold);
  EXPECT_FALSE(form->LblErrorReason->Visible());
  EXPECT_EQ(form->BtnOk->Caption(), L"OK");
  EXPECT_EQ(form->LblTotalLines->Caption(), L"10120");
}

TEST_F(CompileForm, ALongProjectPathGivesWayFromItsLeadingFolders) {
  form->BeginProject(L"C:\\Program Files\\Borland\\Delphi7\\Projects\\Some Deep Folder\\Korrin\\KorButtonsD7R.dpk",
                     false);
  const std::wstring shown = form->LblProject->Caption();
  EXPECT_EQ(shown.rfind(L"C:\\...\\", 0), 0u) << test::Ansi(shown);
  EXPECT_TRUE(shown.ends_with(L"\\KorButtonsD7R.dpk")) << test::Ansi(shown);
  EXPECT_EQ(MinimizeName(L"C:\\a\\b\\c.pas", form->LblProject->Font(), 1000), L"C:\\a\\b\\c.pas");
  EXPECT_EQ(MinimizeName(L"C:\\a\\b\\c.pas", form->LblProject->Font(), 1), L"c.pas");
}

// "Annuler" during a compile only asks the install to stop; the status stays until the end.
TEST_F(CompileForm, CancelWhileRunningOnlySetsAborted) {
  form->BeginProject(L"Korrin Installer", false);
  form->ClassifyLine(L"C:\\Lib\\Source\\KorForms.pas(12)");
  ::SendMessageW(form->BtnOk->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(form->Aborted());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->LblStatus->Caption(), L"KorForms.pas");
  EXPECT_EQ(form->BtnOk->Caption(), L"Annuler");
  // Closing is refused while running.
  ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form->Visible());
}

// A cancel of a project that printed nothing has no failure reason, and still waits for OK.
TEST_F(CompileForm, ACancelWithoutAnyOutputStillWaitsForOk) {
  form->BeginProject(L"Korrin Installer", false);
  ::SendMessageW(form->BtnOk->Handle(), BM_CLICK, 0, 0);
  std::wstring seenWhileWaiting;
  TTimer user(nullptr);
  user.SetInterval(50);
  user.SetOnTimer([&](TObject*) {
    if (!form->Modal()) return;
    seenWhileWaiting = form->LblStatus->Caption() + L"|" + form->BtnOk->Caption();
    ::SendMessageW(form->BtnOk->Handle(), BM_CLICK, 0, 0);
  });
  form->EndProject(L"");
  user.SetEnabled(false);
  EXPECT_EQ(seenWhileWaiting, L"Aborted.|OK");
  EXPECT_FALSE(form->LblErrorReason->Visible());
  EXPECT_EQ(form->Tag, 1);
}

// The user's keys and mouse, on the desktop's one cursor.
class CompileFormRealInput : public CompileForm {};

// Whether `window` lies above `other` in the window order.
bool Above(HWND window, HWND other) {
  for (HWND higher = ::GetWindow(other, GW_HWNDPREV); higher != nullptr; higher = ::GetWindow(higher, GW_HWNDPREV))
    if (higher == window) return true;
  return false;
}

// While the application is the active one, a window of its own that came over the dialog goes
// under it again at the next line of output.
TEST_F(CompileFormRealInput, ANewLineBringsTheDialogBackOverTheApplicationsWindows) {
  form->BeginProject(L"Korrin Installer", false);
  test::THostForm other;
  ::SetForegroundWindow(other->Handle());
  ::SetWindowPos(other->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  test::PumpMessages();
  ASSERT_TRUE(Above(other->Handle(), form->Handle()));
  form->ClassifyLine(L"C:\\Lib\\Source\\KorForms.pas(12)");
  EXPECT_TRUE(Above(form->Handle(), other->Handle()));
  EXPECT_EQ(::GetForegroundWindow(), other->Handle()) << "the dialog took the focus";
}

// A failed run waits, modal, for OK: the user's Escape and Alt+F4 do not close it, OK does.
TEST_F(CompileFormRealInput, FailureWaitsForOkAndNothingElse) {
  test::TRealInputScope realInput;
  form->BeginProject(L"Korrin Installer", false);
  form->ClassifyLine(L"KorForms.pas(120) Error: Undeclared identifier: 'X'");
  // The dialog shows in the part of the screen kept for real input.
  form->Position = poDesigned;
  form->SetBounds(40, input::InputArea().top + 20, form->Width(), form->Height());

  std::vector<std::string> seen;
  TTimer user(nullptr);
  user.SetInterval(50);
  int step = 0;
  user.SetOnTimer([&](TObject*) {
    if (!form->Modal()) return;
    switch (step++) {
      case 0:
        seen.push_back(test::Ansi(form->LblStatus->Caption() + L"|" + form->LblErrorReason->Caption()) +
                       (form->LblErrorReason->Visible() ? "|shown" : "|hidden"));
        input::Tap(VK_ESCAPE);
        break;
      case 2:
        input::KeyDown(VK_MENU);
        input::Tap(VK_F4);
        input::KeyUp(VK_MENU);
        break;
      case 4:
        seen.push_back(form->Visible() ? "still up" : "closed");
        input::ClickAt(test::ScreenPointOf(*form->BtnOk, 37, 12));
        break;
      default:
        break;
    }
  });
  form->EndProject(L"Erreur");
  user.SetEnabled(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"Aborted.|Erreur|shown", "still up"}));
  EXPECT_FALSE(form->Modal());
  EXPECT_EQ(form->Tag, 1);
  EXPECT_TRUE(test::ReportedErrors().empty());
}

}  // namespace
