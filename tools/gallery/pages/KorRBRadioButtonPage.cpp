// The RB radio button on a clSilver panel: the wizard's target and task buttons, checked and not,
// enabled and not, the three sizes, and the options the wizard leaves off.

#include "GalleryPage.h"
#include "KorRBRadioButton.h"

using namespace vcl;

namespace {

// The settings the wizard gives every one of its radio buttons.
void ApplyWizardSettings(TKorRBRadioButton& button) {
  button.SetTextShadow(false);
  button.SetShowCaption(true);
  button.SetBorderLinesColor(clGray);
  button.SetHotTrack(false);
  button.SetFadeSpeed(fsVeryFast);
  button.SetSpacing(3);
  button.SetCheckColor(0x00A66C39);
  button.SetRadioType(rsLarge);
}

// A silver group of its own: checking is exclusive among the buttons of one parent.
TPanel* AddGroup(TComponent& owner, TWinControl& parent, int left, int top, int width, int height) {
  auto* group = new TPanel(&owner);
  group->SetParent(&parent);
  group->SetBevelOuter(bvNone);
  group->SetBounds(left, top, width, height);
  group->SetColor(clSilver);
  return group;
}

TKorRBRadioButton* AddButton(TComponent& owner, TWinControl& parent, int left, int top, int width,
                             const std::wstring& caption) {
  auto* button = new TKorRBRadioButton(&owner);
  button->SetParent(&parent);
  ApplyWizardSettings(*button);
  button->SetBounds(left, top, width, 17);
  button->SetCaption(caption);
  button->Font().SetName(L"Segoe UI");
  button->Font().SetHeight(-15);
  return button;
}

const TGalleryPageRegistrar kPage({L"RB radio button", 530, [](TComponent& owner, TCustomPanel& area) {
  auto* page = AddGroup(owner, area, 0, 0, 500, 130);

  // The wizard's IDE buttons: one group enabled, one disabled as the wizard creates them.
  auto* enabled = AddGroup(owner, *page, 8, 8, 120, 40);
  AddButton(owner, *enabled, 0, 0, 113, L"Delphi 6");
  AddButton(owner, *enabled, 0, 20, 113, L"Delphi 7")->SetChecked(true);
  auto* disabled = AddGroup(owner, *page, 136, 8, 120, 40);
  AddButton(owner, *disabled, 0, 0, 113, L"Delphi 2005")->SetEnabled(false);
  auto* disabledChecked = AddButton(owner, *disabled, 0, 20, 113, L"Delphi 2006");
  disabledChecked->SetChecked(true);
  disabledChecked->SetEnabled(false);

  // The task buttons: 17 x 17 without caption; the rebuild one disabled.
  auto* tasks = AddGroup(owner, *page, 264, 8, 80, 40);
  for (int i = 0; i < 3; ++i) {
    auto* task = AddButton(owner, *tasks, i * 24, 0, 17, L"");
    task->Font().SetName(L"Trebuchet MS");
    task->Font().SetHeight(-16);
    task->Font().SetStyle(fsBold);
    if (i == 0) task->SetChecked(true);
    if (i == 1) task->SetEnabled(false);
  }

  // The three sizes, checked and not.
  const struct {
    TRadioSize Size;
    const wchar_t* Name;
  } sizes[] = {{rsSmall, L"rsSmall"}, {rsMedium, L"rsMedium"}, {rsLarge, L"rsLarge"}};
  for (int i = 0; i < 3; ++i) {
    auto* checkedGroup = AddGroup(owner, *page, 8 + i * 160, 56, 150, 40);
    AddButton(owner, *checkedGroup, 0, 0, 150, sizes[i].Name)->SetRadioType(sizes[i].Size);
    auto* checkedButton = AddButton(owner, *checkedGroup, 0, 20, 150, std::wstring(sizes[i].Name) + L" checked");
    checkedButton->SetRadioType(sizes[i].Size);
    checkedButton->SetChecked(true);
  }

  // What the wizard leaves off: text shadow, border lines, hot tracking and a green check.
  auto* options = AddGroup(owner, *page, 8, 104, 480, 20);
  auto* shadowed = AddButton(owner, *options, 0, 0, 150, L"TextShadow");
  shadowed->SetTextShadow(true);
  shadowed->SetBorderLines(blBottom | blRight);
  auto* green = AddButton(owner, *options, 160, 0, 150, L"clGreen check");
  green->SetCheckColor(clGreen);
  green->SetChecked(true);
  auto* hot = AddButton(owner, *options, 320, 0, 150, L"HotTrack");
  hot->SetHotTrack(true);
  hot->SetBorderLines(blTop | blBottom | blLeft | blRight);
  area.SetHeight(130);
}});

}  // namespace
