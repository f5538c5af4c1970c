// The wizard window in this process: its modes, the flow through its pages, its targets, the
// layout its alignments produce, the pixels of its pages, its package tree, and its process step.

#include "GuiSupport.h"
#include "MainUnit.h"
#include "PackageInstaller.h"
#include "PackageTree.h"
#include "RealInput.h"
#include "TestSupport.h"
#include "Unattended.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace vcl;
namespace input = test::input;

namespace {

constexpr wchar_t kD7[] = L"Software\\Borland\\Delphi\\7.0";
constexpr wchar_t kD2006[] = L"Software\\Borland\\BDS\\4.0";

// A wizard window over a scratch registry in which the test installs IDEs by their root folder.
class MainForm : public testing::Test {
protected:
  // The window on a simulated machine.
  TMainForm& Open(const test::TSimulatedMachine& machine) {
    return Open({}, machine.RegistryRoot(), machine.LibraryDir(), machine.Machine());
  }
  TMainForm& Open(std::vector<std::wstring> arguments = {}, HKEY registryRoot = nullptr,
                  const std::wstring& libraryDir = L"", std::optional<TLoadEnvironment> loadEnvironment = std::nullopt) {
    TMainFormOptions options;
    options.Machine = std::move(loadEnvironment);
    options.Arguments = std::move(arguments);
    options.Detection.Root = registryRoot != nullptr ? registryRoot : registry.Root();
    options.Detection.DocumentsFolder = [] { return std::wstring(L"C:\\Documents"); };
    options.LibraryDir = libraryDir.empty() ? L"C:\\Lib\\Kit\\" : libraryDir;
    form.reset();  // names are unique among the application's forms
    form.reset(new TMainForm(Application, options));
    // Centred on the screen the window would reach into the area kept for the tests that send
    // real input; tests that do so move it there.
    form->SetBounds(0, 0, form->Width(), form->Height());
    form->Show();
    test::PumpMessages();
    return *form;
  }

  // What the footer and the pages show: "page|next caption|previous button|mode".
  // Installs the buttons' group alone, on to the end page.
  void InstallTheButtons(const test::TSimulatedMachine& machine) {
    Open(machine);
    for (int i = 0; i < 3; ++i) Next();
    for (TTreeNode* node = form->PackageView->Items().GetFirstNode(); node != nullptr; node = node->GetNextSibling())
      node->SetStateIndex(node->Text() == L"Kor Buttons" ? kStateChecked : kStateUnchecked);
    Next();
    Next();
    ASSERT_EQ(State(), "5|Fermer|hidden|1");
  }
  std::string State() const {
    std::string state = std::to_string(form->MainPageList->GetActivePageIndex()) + "|" +
                        test::Ansi(form->NextButton->Caption()) + "|";
    state += form->PrevButton->Visible() ? test::Ansi(form->PrevButton->Caption()) : "hidden";
    return state + "|" + std::to_string(form->TaskMode);
  }
  void Next() { form->NextButtonClick(form->NextButton); }
  void Prev() { form->PrevButtonClick(form->PrevButton); }

  test::TScratchRegistryKey registry;
  TUniqueComponent<TMainForm> form;
};

TEST_F(MainForm, TheFirstArgumentAloneChoosesTheTaskMode) {
  struct TCase {
    std::vector<std::wstring> Arguments;
    const char* State;
  };
  const TCase cases[] = {
      {{}, "0|Suivant|hidden|1"},
      {{L"-uninst"}, "2|Suivant|hidden|2"},
      {{L"-firstinst"}, "0|Suivant|hidden|0"},
      {{L"-UNINST"}, "0|Suivant|hidden|1"},
      {{L"-uninst", L"-firstinst"}, "2|Suivant|hidden|2"},
      {{L"install", L"-uninst"}, "0|Suivant|hidden|1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.State);
    Open(c.Arguments);
    EXPECT_EQ(State(), c.State);
    EXPECT_EQ(form->Caption(), Application->Title);
    // Only the active page shows.
    for (int i = 0; i < form->MainPageList->PageCount(); ++i)
      EXPECT_EQ(form->MainPageList->GetPage(i)->Visible(), i == form->MainPageList->GetActivePageIndex());
  }
}

// Steps: N next, P previous, I the install row's label, U the uninstall row's label; each step's
// state after it.
TEST_F(MainForm, TheFooterButtonsLeadThroughEachPath) {
  struct TCase {
    const char* Name;
    std::vector<std::wstring> Arguments;
    std::vector<std::pair<char, const char*>> Steps;
  };
  const TCase cases[] = {
      {"install",
       {},
       {{'N', "1|Suivant|Retour|1"}, {'N', "2|Suivant|Retour|1"}, {'N', "3|Suivant|Retour|1"},
        {'N', "4|Installer|Retour|1"}, {'P', "3|Suivant|Retour|1"}, {'P', "2|Suivant|Retour|1"},
        {'P', "1|Suivant|Retour|1"}, {'P', "0|Suivant|hidden|1"}}},
      {"uninstall from the task page",
       {},
       {{'N', "1|Suivant|Retour|1"}, {'U', "1|Suivant|Retour|1"}, {'N', "2|Suivant|Retour|2"},
        {'N', "4|D\xE9sinstaller|Retour|2"}, {'P', "2|Suivant|Retour|2"}, {'P', "1|Suivant|Retour|2"},
        {'P', "0|Suivant|hidden|1"}, {'N', "1|Suivant|Retour|1"}}},
      {"first install",
       {L"-firstinst"},
       {{'N', "2|Suivant|Retour|0"}, {'N', "3|Suivant|Retour|0"}, {'N', "4|Installer|Retour|0"},
        {'P', "3|Suivant|Retour|0"}, {'P', "2|Suivant|Retour|0"}, {'P', "0|Suivant|hidden|0"}}},
      {"uninstall from the command line, then back to the task page",
       {L"-uninst"},
       {{'N', "4|D\xE9sinstaller|Retour|2"}, {'P', "2|Suivant|Retour|2"}, {'P', "1|Suivant|Retour|2"},
        {'N', "2|Suivant|Retour|2"}}},
      {"uninstall chosen, then the install after all",
       {},
       {{'N', "1|Suivant|Retour|1"}, {'U', "1|Suivant|Retour|1"}, {'N', "2|Suivant|Retour|2"},
        {'P', "1|Suivant|Retour|2"}, {'I', "1|Suivant|Retour|2"}, {'N', "2|Suivant|Retour|1"},
        {'N', "3|Suivant|Retour|1"}, {'N', "4|Installer|Retour|1"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Arguments);
    int step = 0;
    for (const auto& [action, expected] : c.Steps) {
      SCOPED_TRACE("step " + std::to_string(++step));
      switch (action) {
        case 'N': Next(); break;
        case 'P': Prev(); break;
        case 'I': form->InstallIconLabel->Click(); break;
        case 'U': form->DeleteIconLabel->Click(); break;
        default: break;
      }
      EXPECT_EQ(State(), expected);
    }
  }
}

TEST_F(MainForm, StepTextsStayUntilAnotherStepChangesThem) {
  Open();
  Next();  // task page, the install row checked
  EXPECT_TRUE(form->InstallTaskBox->Checked());
  form->DeleteIconLabel->Click();
  EXPECT_TRUE(form->DeleteTaskBox->Checked());
  EXPECT_FALSE(form->InstallTaskBox->Checked());
  Next();
  Next();
  EXPECT_EQ(form->ProcessHeader->HeaderCaptions().MainCaption(), L"D\u00e9marrer la d\u00e9sinstallation");
  EXPECT_EQ(form->ProcessHeader->HeaderCaptions().SubCaption(), L"Cliquer sur d\u00e9sinstaller pour lancer le process.");
  EXPECT_EQ(form->LblInfo->Caption(), L"D\u00e9sinstaller");
  // Back to the task page, the install instead: the header keeps the uninstall's texts.
  Prev();
  Prev();
  form->InstallIconLabel->Click();
  Next();
  Next();
  Next();
  EXPECT_EQ(State(), "4|Installer|Retour|1");
  EXPECT_EQ(form->ProcessHeader->HeaderCaptions().MainCaption(), L"D\u00e9marrer la d\u00e9sinstallation");
  // The rebuild row can never be chosen.
  EXPECT_FALSE(form->RebuildTaskBox->Enabled());
  EXPECT_FALSE(form->RebuildIconLabel->Enabled());
}

TEST_F(MainForm, DetectedIdesAreEnabledAndTheOldestIsChecked) {
  registry.SetString(kD2006, L"RootDir", L"C:\\BDS\\4.0");
  registry.SetString(kD7, L"RootDir", L"C:\\Delphi7");
  Open();
  std::vector<std::string> enabled;
  std::vector<std::string> checked;
  for (const TKorRBRadioButton* button : form->TargetButtons()) {
    if (button->Enabled()) enabled.push_back(test::Ansi(button->Caption()));
    if (button->Checked()) checked.push_back(test::Ansi(button->Caption()));
  }
  EXPECT_EQ(enabled, (std::vector<std::string>{"Delphi 7", "Delphi 2006"}));
  EXPECT_EQ(checked, std::vector<std::string>{"Delphi 7"});
  ASSERT_NE(form->GetSelectedCompiler(), nullptr);
  EXPECT_EQ(form->GetSelectedCompiler()->Version, 70);
  // The target's radio buttons and the task rows have different parents: one never unchecks the other.
  Next();
  EXPECT_TRUE(form->InstallTaskBox->Checked());
  EXPECT_TRUE(form->TargetButtons()[1]->Checked());

  form->TargetButtons()[3]->SetChecked(true);
  EXPECT_EQ(form->GetSelectedCompiler()->Version, 100);
  form->TargetButtons()[3]->SetChecked(false);
  EXPECT_EQ(form->GetSelectedCompiler(), nullptr);
}

TEST_F(MainForm, NoDetectedIdeLeavesEveryTargetOff) {
  Open();
  for (const TKorRBRadioButton* button : form->TargetButtons()) {
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(button->Checked());
  }
  EXPECT_EQ(form->GetSelectedCompiler(), nullptr);
  EXPECT_EQ(form->TargetButtons().size(), 10u);
}

TEST_F(MainForm, AlignmentsGiveThePanelsAndPagesTheirPlaces) {
  Open();
  EXPECT_EQ(form->ClientWidth(), 643);
  EXPECT_EQ(form->ClientHeight(), 406);
  EXPECT_EQ(::GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_THICKFRAME, 0) << "the window cannot be resized";
  struct TCase {
    const TControl* Control;
    TRect Bounds;
  };
  const TCase cases[] = {
      {form->LeftPanel, Bounds(0, 0, 169, 406)},       {form->ContentPanel, Bounds(169, 0, 474, 406)},
      {form->MainPageList, Bounds(1, 1, 472, 358)},    {form->FooterPanel, Bounds(1, 359, 472, 46)},
      {form->SeparatorPanel, Bounds(1, 1, 470, 1)},    {form->WelcomePage, Bounds(0, 0, 472, 358)},
      {form->TaskHeader, Bounds(0, 0, 472, 57)},       {form->PackageHeader, Bounds(0, 0, 472, 57)},
      {form->PackageView, Bounds(0, 57, 472, 301)},    {form->NextButton, Bounds(360, 8, 105, 33)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Control->Name()));
    // A page is arranged when it shows.
    for (const TControl* parent = c.Control; parent != nullptr; parent = parent->Parent())
      if (auto* page = dynamic_cast<TKorStandardPage*>(const_cast<TControl*>(parent))) form->MainPageList->SetActivePage(page);
    const TRect bounds = c.Control->BoundsRect();
    EXPECT_TRUE(bounds == c.Bounds) << bounds.left << "," << bounds.top << " " << RectWidth(bounds) << "x"
                                    << RectHeight(bounds);
  }
  for (const TKorRBRadioButton* button : form->TargetButtons()) EXPECT_EQ(button->Parent(), form->TargetBox);
  for (const TControl* row : std::initializer_list<const TControl*>{
           form->InstallTaskBox, form->RebuildTaskBox, form->DeleteTaskBox, form->InstallIconLabel,
           form->DeleteIconLabel})
    EXPECT_EQ(row->Parent(), form->TaskPage);
  EXPECT_EQ(form->MainPageList->PageCount(), 6);
  EXPECT_EQ(form->PackageList->Lines().ToVector(), std::vector<std::wstring>{L"KorCore"});
  EXPECT_EQ(form->OriginalPackageList->Lines().ToVector(), LibraryPackageNames());
}

std::unique_ptr<TBitmap> Picture(TMainForm& form) { return test::PaintWindowTree(form); }

TEST_F(MainForm, PagesPaintTheirPanelsBordersAndColours) {
  registry.SetString(kD7, L"RootDir", L"C:\\Delphi7");
  Open();
  auto welcome = Picture(*form);
  EXPECT_EQ(test::ColorText(test::PixelOf(*welcome, 5, 200)), test::ColorText(0xB4763F));  // the left panel
  EXPECT_EQ(test::ColorText(test::PixelOf(*welcome, 169, 200)), test::ColorText(clGray));  // the content's border
  EXPECT_EQ(test::ColorText(test::PixelOf(*welcome, 400, 250)), test::ColorText(clWhite));  // the welcome page
  EXPECT_EQ(test::ColorText(test::PixelOf(*welcome, 200, 360)), test::ColorText(clWhite));  // the separator
  EXPECT_EQ(test::ColorText(test::PixelOf(*welcome, 200, 380)), test::ColorText(clSilver));  // the footer

  Next();
  Next();  // the target page, Delphi 7 checked
  auto target = Picture(*form);
  EXPECT_EQ(test::ColorText(test::PixelOf(*target, 400, 70)), test::ColorText(clSilver));
  // The dot of the checked button is in the check colour's blue; the unchecked one's middle is light.
  const auto middle = [&](int index) {
    const TKorRBRadioButton* button = form->TargetButtons()[static_cast<size_t>(index)];
    const TPoint point = form->ScreenToClient(button->ClientToScreen(Point(button->Diameter() / 2, 8)));
    return test::PixelOf(*target, point.x, point.y);
  };
  const TColor checked = middle(1);
  const TColor unchecked = middle(0);
  EXPECT_GT(BlueOf(checked), RedOf(checked) + 60) << test::ColorText(checked);
  EXPECT_GT(RedOf(unchecked), 200) << test::ColorText(unchecked);
}

TEST_F(MainForm, TheTreeHoldsTheGroupsCheckedAndCollapsedWithTheirComponents) {
  Open();
  TTreeView& tree = *form->PackageView;
  std::vector<std::wstring> groups;
  int components = 0;
  for (TTreeNode* node = tree.Items().GetFirstNode(); node != nullptr; node = node->GetNext()) {
    if (node->Level() == 0) {
      groups.push_back(node->Text());
      EXPECT_EQ(node->StateIndex(), kStateChecked);
      EXPECT_EQ(node->ImageIndex(), 0);
      EXPECT_FALSE(node->Expanded());
    } else {
      ++components;
      EXPECT_EQ(node->StateIndex(), -1);
      EXPECT_EQ(node->ImageIndex(), 1);
    }
  }
  ASSERT_EQ(groups.size(), 18u);
  EXPECT_EQ(groups[0], L"Kor Application");
  EXPECT_EQ(groups[14], L"Kor PDF Report");
  EXPECT_EQ(components, 7 + 16 + 3 + 1 + 1 + 3 + 3 + 2 + 5 + 2 + 1 + 2 + 4 + 5 + 12 + 7 + 2 + 7);
  EXPECT_EQ(tree.Items()[0]->Count(), 7);
  EXPECT_EQ(tree.Items()[8]->Text(), L"Kor Bars - Panels");
  EXPECT_EQ(tree.Items()[8]->Count(), 16);
}

TEST(ToggleNodeState, ChecksUnchecksAndMovesTheRadioAmongSiblings) {
  test::THostForm host;
  auto* tree = new TTreeView(&host.Form());
  tree->SetParent(&host.Form());
  TTreeNode* a = tree->Items().Add(nullptr, L"a");
  TTreeNode* b = tree->Items().Add(nullptr, L"b");
  TTreeNode* c = tree->Items().Add(nullptr, L"c");
  TTreeNode* child = tree->Items().AddChild(a, L"child");
  const auto toggle = [](TTreeNode* node) { ToggleNodeState(node, 1, 2, 3, 4); };
  a->SetStateIndex(1);
  toggle(a);
  EXPECT_EQ(a->StateIndex(), 2);
  toggle(a);
  EXPECT_EQ(a->StateIndex(), 1);
  b->SetStateIndex(4);
  c->SetStateIndex(3);
  child->SetStateIndex(4);
  toggle(c);
  EXPECT_EQ(b->StateIndex(), 3);
  EXPECT_EQ(c->StateIndex(), 4);
  EXPECT_EQ(a->StateIndex(), 1) << "not a radio node";
  EXPECT_EQ(child->StateIndex(), 4) << "not a sibling";
  toggle(c);  // radio on: nothing
  EXPECT_EQ(c->StateIndex(), 4);
  child->SetStateIndex(-1);
  toggle(child);
  EXPECT_EQ(child->StateIndex(), -1);
  toggle(nullptr);
}

// The tree with the user's mouse and keyboard.
class MainFormRealInput : public MainForm {
protected:
  void SetUp() override {
    Open();
    test::PlaceInInputArea(*form, 300, 0);
    Next();
    Next();
    Next();  // the package page
    test::DeliverInput();
  }
  // Where a node's caption is, in the tree's client area.
  RECT TextRectOf(TTreeNode* node) {
    RECT text{};
    const HTREEITEM item = node->ItemId();
    std::memcpy(&text, &item, sizeof item);  // the message takes the item in the rectangle
    ::SendMessageW(form->PackageView->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
    return text;
  }
  // A point of a node's row: its check box, or its caption.
  POINT StateIconOf(TTreeNode* node) {
    const RECT text = TextRectOf(node);
    const int y = (text.top + text.bottom) / 2;
    for (int x = text.left; x >= 0; --x)
      if (form->PackageView->GetHitTestInfoAt(x, y) & htOnStateIcon) return test::ScreenPointOf(*form->PackageView, x - 3, y);
    ADD_FAILURE() << "no check box on the row of " << test::Ansi(node->Text());
    return POINT{};
  }
  // A point of a node's picture, between its check box and its caption.
  POINT PictureOf(TTreeNode* node) {
    const RECT text = TextRectOf(node);
    const int y = (text.top + text.bottom) / 2;
    for (int x = text.left; x >= 0; --x)
      if (form->PackageView->GetHitTestInfoAt(x, y) & htOnIcon) return test::ScreenPointOf(*form->PackageView, x - 3, y);
    ADD_FAILURE() << "no picture on the row of " << test::Ansi(node->Text());
    return POINT{};
  }
  POINT CaptionOf(TTreeNode* node) {
    const RECT text = TextRectOf(node);
    return test::ScreenPointOf(*form->PackageView, text.left + 5, (text.top + text.bottom) / 2);
  }
  void Click(POINT point) {
    input::ClickAt(point);
    test::DeliverInput();
    // Two presses on one spot within the double-click time would be a double click.
    test::PumpFor(static_cast<int>(::GetDoubleClickTime()) + 50);
  }

  test::TRealInputScope realInput;
};

TEST_F(MainFormRealInput, OnlyAClickOnAGroupsBoxOrSpaceOnItTogglesIt) {
  TTreeView& tree = *form->PackageView;
  TTreeNode* docks = tree.Items().GetFirstNode();
  for (int i = 0; i < 8; ++i) docks = docks->GetNextSibling();
  ASSERT_EQ(docks->Text(), L"Kor Docks");

  Click(StateIconOf(docks));
  EXPECT_EQ(docks->StateIndex(), kStateUnchecked);
  EXPECT_EQ(tree.Selected(), docks);
  Click(StateIconOf(docks));
  EXPECT_EQ(docks->StateIndex(), kStateChecked);

  Click(CaptionOf(docks));
  EXPECT_EQ(docks->StateIndex(), kStateChecked);
  Click(PictureOf(docks));
  EXPECT_EQ(docks->StateIndex(), kStateChecked);

  docks->Expand(false);
  test::PumpMessages();
  Click(CaptionOf(docks->GetFirstChild()));
  EXPECT_EQ(docks->GetFirstChild()->StateIndex(), -1);
  EXPECT_EQ(docks->StateIndex(), kStateChecked);

  Click(CaptionOf(docks));
  input::Tap(VK_SPACE);
  test::DeliverInput();
  EXPECT_EQ(docks->StateIndex(), kStateUnchecked);
  input::Tap(VK_SPACE);
  test::DeliverInput();
  EXPECT_EQ(docks->StateIndex(), kStateChecked);
  EXPECT_EQ(::GetCapture(), nullptr);
}

// On a busy machine the pointer may be elsewhere by the time the press is handled: the press
// counts where it was made.
TEST_F(MainFormRealInput, APressOnABoxCountsWhereItWasMadeNotWhereThePointerWentSince) {
  TTreeNode* first = form->PackageView->Items().GetFirstNode();
  TTreeNode* third = first->GetNextSibling()->GetNextSibling();
  input::ClickAt(StateIconOf(third));
  input::MoveTo(CaptionOf(first));
  test::DeliverInput();
  EXPECT_EQ(third->StateIndex(), kStateUnchecked);
  EXPECT_EQ(first->StateIndex(), kStateChecked);
  EXPECT_EQ(form->PackageView->Selected(), third);
}

// The process step on a simulated machine: the install runs once, however often Next is clicked
// meanwhile, the window will not close while it runs, and the end page follows.
TEST_F(MainForm, TheProcessStepRunsTheInstallOnceAndEndsOnTheEndPage) {
  test::TSimulatedMachine machine;
  test::TTempFolder logs{L"Logs"};
  const std::wstring callLog = logs.Path() + L"calls.txt";
  const test::TScopedEnvironment logging(L"KVCL_SIM_CALL_LOG", callLog);
  const test::TScopedEnvironment slow(L"KVCL_SIM_DCC32", L"@KorCoreD7R sleep 800");
  Open(machine);
  Next();
  Next();
  Next();
  // Only one group: Kor Buttons.
  for (TTreeNode* node = form->PackageView->Items().GetFirstNode(); node != nullptr; node = node->GetNextSibling())
    node->SetStateIndex(node->Text() == L"Kor Buttons" ? kStateChecked : kStateUnchecked);
  Next();
  ASSERT_EQ(State(), "4|Installer|Retour|1");

  int clicksDuring = 0;
  bool closedDuring = false;
  TTimer user(nullptr);
  user.SetInterval(100);
  user.SetOnTimer([&](TObject*) {
    if (form->MainPageList->GetActivePageIndex() != 4) return;
    ++clicksDuring;
    Next();
    form->Close();
    closedDuring = !form->Visible();
  });
  Next();
  user.SetEnabled(false);
  EXPECT_GT(clicksDuring, 0);
  EXPECT_FALSE(closedDuring);
  EXPECT_EQ(State(), "5|Fermer|hidden|1");
  EXPECT_FALSE(form->PrevButton->Enabled());
  EXPECT_EQ(form->MessageLabel->Caption(), L"L'installation a r\u00e9ussie ! Bonne utilisation...");
  EXPECT_EQ(form->PackageList->Lines().ToVector(), (std::vector<std::wstring>{L"KorCore", L"KorButtons"}));
  const std::string calls = test::ReadBytes(callLog);
  size_t compiles = 0;
  for (size_t at = calls.find("DCC32.EXE"); at != std::string::npos; at = calls.find("DCC32.EXE", at + 1)) ++compiles;
  EXPECT_EQ(compiles, 3u);
  EXPECT_GT(form->ProcessLog->Lines().Count(), 3);
  EXPECT_EQ(form->InstallProgress->Position(), 8);

  Next();  // Fermer
  EXPECT_FALSE(form->Visible());
}

// The uninstall chosen on the task page: it runs on the process page and the end page says so.
TEST_F(MainForm, TheUninstallEndsOnTheEndPageWithItsOwnText) {
  test::TSimulatedMachine machine;
  Open(machine);
  Next();
  form->DeleteTaskBox->SetChecked(true);
  Next();
  Next();
  ASSERT_EQ(State(), "4|D\xE9sinstaller|Retour|2");
  Next();
  EXPECT_EQ(State(), "5|Fermer|hidden|2");
  EXPECT_EQ(form->MessageLabel->Caption(), L"La d\u00e9sinstallation a r\u00e9ussie ! Merci...");
  EXPECT_EQ(form->PackageList->Lines().Count(), 1 + 19) << "the uninstall did not run";
}

// A click that was waiting when the process step began is handled by the step's first pump, and
// must find the work already running.
TEST_F(MainForm, AClickWaitingWhenTheProcessBeginsStartsNoSecondRun) {
  test::TSimulatedMachine machine;
  test::TTempFolder logs{L"Logs"};
  const std::wstring callLog = logs.Path() + L"calls.txt";
  const test::TScopedEnvironment logging(L"KVCL_SIM_CALL_LOG", callLog);
  Open(machine);
  for (int i = 0; i < 3; ++i) Next();
  for (TTreeNode* node = form->PackageView->Items().GetFirstNode(); node != nullptr; node = node->GetNextSibling())
    node->SetStateIndex(kStateUnchecked);
  Next();
  ASSERT_EQ(State(), "4|Installer|Retour|1");
  ::PostMessageW(form->NextButton->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 15));
  ::PostMessageW(form->NextButton->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(50, 15));
  Next();
  EXPECT_EQ(State(), "5|Fermer|hidden|1");
  const std::string calls = test::ReadBytes(callLog);
  size_t compiles = 0;
  for (size_t at = calls.find("DCC32.EXE"); at != std::string::npos; at = calls.find("DCC32.EXE", at + 1)) ++compiles;
  EXPECT_EQ(compiles, 1u) << "the core package was built twice";
}

class MainFormEndText : public MainForm {
protected:
  // The process log holds the line, in the warning colour.
  void ExpectWarning(const std::wstring& warning) const {
    int found = -1;
    for (int i = 0; i < form->ProcessLog->Lines().Count(); ++i)
      if (form->ProcessLog->Lines()[i] == warning) found = i;
    ASSERT_GE(found, 0) << test::Ansi(warning);
    EXPECT_EQ(form->ProcessLog->CharAttributes(found, 0).Color, clMaroon);
  }
  // The end page says `expected`, shown whole: the label holds the text wrapped at its width, and
  // the page holds the label.
  void ExpectEndText(const wchar_t* expected) const {
    TLabel& text = *form->MessageLabel;
    EXPECT_EQ(text.Caption(), expected);
    RECT needed{0, 0, text.Width(), 0};
    {
      const HDC screen = ::GetDC(nullptr);
      const HGDIOBJ previous = ::SelectObject(screen, text.Font().Handle());
      ::DrawTextW(screen, text.Caption().c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
      ::SelectObject(screen, previous);
      ::ReleaseDC(nullptr, screen);
    }
    EXPECT_LE(needed.right, text.Width());
    EXPECT_LE(needed.bottom, text.Height());
    EXPECT_LE(text.Top() + text.Height(), form->EndPage->Height());
  }
};

// The package folder off the IDE's PATH: the log names, in the warning colour, the package Delphi
// will not load and the folder to add; the end page says so in full, instead of plain success.
TEST_F(MainFormEndText, PackagesDelphiWillNotLoadAreWarnedOfInTheLogAndOnTheEndPage) {
  test::TSimulatedMachine machine({L"7"}, L"--no-bpl-on-path");
  InstallTheButtons(machine);
  const std::wstring bpl = machine.Ide(70).BplDir;
  ExpectWarning(L"Warning: KorButtonsD7Dsgn.bpl needs KorButtonsD7R.bpl, which Delphi will not find: add " +
                bpl.substr(0, bpl.size() - 1) + L" to the PATH.");
  ExpectEndText(kNotLoadableText);
}

// An older copy of the core's runtime package in the 32-bit system folder, which Delphi would load
// in place of the one just built: a warning line, and the end page sends the user to the log.
TEST_F(MainFormEndText, AnOlderCopyDelphiWouldLoadIsWarnedOfAndTheEndPageSendsToTheLog) {
  test::TSimulatedMachine machine;
  // Any 32-bit module of the simulated IDE's writing serves as the copy.
  test::WriteBytes(machine.SystemDir() + L"KorCoreD7R.bpl", test::ReadBytes(machine.Ide(70).RootDir + L"\\Bin\\designide70.bpl"));
  InstallTheButtons(machine);
  // The copy holds the design IDE's units too, so a line on those may come with it.
  const std::wstring start = L"Warning: KorButtonsD7R.bpl needs KorCoreD7R.bpl: Delphi will load KorCoreD7R.bpl from " +
                             machine.SystemDir().substr(0, machine.SystemDir().size() - 1) + L" (no version, written ";
  std::wstring line;
  for (int i = 0; i < form->ProcessLog->Lines().Count() && line.empty(); ++i)
    if (form->ProcessLog->Lines()[i].rfind(start, 0) == 0) line = form->ProcessLog->Lines()[i];
  ASSERT_FALSE(line.empty()) << "no line on the older copy";
  ExpectWarning(line);
  EXPECT_TRUE(vcl::FileExists(machine.SystemDir() + L"KorCoreD7R.bpl")) << "the copy is the user's to remove";
  ExpectEndText(kNotLoadedText);
}

// An error that escapes the procedure goes to the default error box; the wizard stays where it
// is, and a further click starts the process again.
TEST_F(MainForm, AnEscapedErrorIsShownAndTheProcessPageStays) {
  Open();
  Next();
  Next();
  Next();
  Next();
  ASSERT_EQ(State(), "4|Installer|Retour|1");
  const auto clickNext = [&] {
    test::SendMouse(*form->NextButton, WM_LBUTTONDOWN, 50, 15, MK_LBUTTON);
    test::SendMouse(*form->NextButton, WM_LBUTTONUP, 50, 15);
  };
  clickNext();
  EXPECT_EQ(test::ReportedErrors(), std::vector<std::wstring>{kNoIdeForInstallText});
  EXPECT_EQ(State(), "4|Installer|Retour|1");
  EXPECT_FALSE(form->NextButton->Down()) << "the button was released after its failed click";
  EXPECT_FALSE(form->PrevButton->Enabled());
  clickNext();
  EXPECT_EQ(test::ReportedErrors().size(), 2u);
  test::ReportedErrors().clear();
}

// A library folder without its Packages folder: the default error box names the IDE's projects
// folder that is missing, in French; nothing else happens.
TEST_F(MainForm, ALibraryWithoutItsPackagesFolderNamesTheMissingFolder) {
  registry.SetString(kD7, L"RootDir", L"C:\\Delphi7");
  test::TTempFolder library{L"Empty library"};
  Open({}, nullptr, library.Path());
  for (int i = 0; i < 4; ++i) Next();
  test::SendMouse(*form->NextButton, WM_LBUTTONDOWN, 50, 15, MK_LBUTTON);
  test::SendMouse(*form->NextButton, WM_LBUTTONUP, 50, 15);
  ASSERT_EQ(test::ReportedErrors().size(), 1u);
  EXPECT_EQ(test::ReportedErrors()[0], L"La librairie n'a pas de dossier de projets pour Delphi 7 : le dossier \"" +
                                           library.Path() + L"Packages\\D7\" est absent. Extrayez toute l'archive, "
                                           L"puis relancez l'installation depuis le dossier extrait.");
  EXPECT_EQ(State(), "4|Installer|Retour|1");
  test::ReportedErrors().clear();
}

}  // namespace

namespace {

// The same install through the window and without one writes the same process log; the mode
// without a window only adds its own lines (the chosen IDE first).
TEST_F(MainForm, TheModeWithoutAWindowLogsWhatTheWizardsProcessLogShows) {
  test::TSimulatedMachine windowed;
  test::TSimulatedMachine silent;
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorButtonsD7R showcase\n@KorButtonsD7Dsgn hint");
  InstallTheButtons(windowed);
  if (HasFatalFailure()) return;
  std::vector<std::wstring> wizardLog;
  for (int i = 0; i < form->ProcessLog->Lines().Count(); ++i) wizardLog.push_back(form->ProcessLog->Lines()[i]);

  std::vector<std::wstring> lines;
  TUnattendedEnvironment environment;
  environment.LibraryDir = silent.LibraryDir();
  environment.Detection.Root = silent.RegistryRoot();
  environment.Machine = silent.Machine();
  environment.Output = [&](const std::wstring& line) { lines.push_back(line); };
  ASSERT_EQ(RunUnattended({L"install", L"-packages", L"KorButtons"}, environment), ueDone);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind(L"IDE: Delphi 7 in ", 0), 0u);
  lines.erase(lines.begin());
  EXPECT_EQ(lines, wizardLog);
}

}  // namespace
