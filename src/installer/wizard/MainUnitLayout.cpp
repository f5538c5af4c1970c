// The wizard window's controls and their settings, made while the window is loading, as a form
// file would make them: the left panel with the product's logo, the content panel with the six
// pages, and the footer with its two buttons.

#include "MainUnit.h"

#include "PackageTree.h"

using namespace vcl;

namespace {

constexpr TColor kInstallerBlue = 11826751;  // $00B4763F

void SetFontOf(TFont& font, const wchar_t* name, int pixels, TColor color = clWindowText, TFontStyles style = 0) {
  font.SetName(name);
  font.SetHeight(-pixels);
  font.SetColor(color);
  font.SetStyle(style);
}

template <class TControlClass>
TControlClass* Make(TComponent* owner, TWinControl* parent, const wchar_t* name, int left, int top, int width,
                    int height) {
  auto* control = new TControlClass(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

HINSTANCE Program() { return ::GetModuleHandleW(nullptr); }

// A picture of the program's resources; a bitmap's bottom-left pixel is its transparent colour.
void LoadPicture(TPicture& picture, const wchar_t* resource) {
  picture.Bitmap().LoadFromResourceName(Program(), resource);
}

// The settings every radio button of the window shares.
void ApplyRadioSettings(TKorRBRadioButton& button) {
  button.SetRadioType(rsLarge);
  TKorRBControlColors& colors = button.Colors();
  colors.SetDefaultFrom(clWhite);
  colors.SetDefaultTo(13745839);
  colors.SetOverFrom(clWhite);
  colors.SetOverTo(12489846);
  colors.SetClickedFrom(13029334);
  colors.SetClickedTo(15463415);
  colors.SetHotTrack(clBlue);
  colors.SetBorderColor(clGray);
  colors.SetTextShadow(clWhite);
  button.SetCheckColor(10906681);
  button.SetSpacing(3);
  button.SetFadeSpeed(fsVeryFast);
  button.SetHotTrack(false);
  button.SetTextShadow(false);
  button.SetShowCaption(true);
  button.SetChecked(false);
  button.SetBorderLinesColor(clGray);
}

void ApplyHeaderSettings(TKorHeaderPanel& header, const wchar_t* main, const wchar_t* sub) {
  header.SetAlign(alTop);
  header.SetColor(clWhite);
  header.SetBorderColor(clGray);
  THeaderCaptions& captions = header.HeaderCaptions();
  captions.SetMainCaption(main);
  captions.SetSubCaption(sub);
  captions.SetSubCaptionBorderSpace(20);
  SetFontOf(captions.MainFont(), L"Segoe UI", 15);
  SetFontOf(captions.SubFont(), L"Segoe UI", 12);
  THeaderImage& image = header.HeaderImage();
  image.SetHeaderStyle(hsGradient);
  image.SetGradientColor(kInstallerBlue);
  image.SetGradientSize(120);
  image.SetGlyphLeftSpace(12);
}

void ApplyHeaderLabelSettings(TKorHeaderLabel& label, const wchar_t* caption) {
  label.SetAutoSize(false);
  label.SetCaption(caption);
  label.SetTransparent(true);
  SetFontOf(label.Font(), L"Segoe UI", 19);
  TLineOptions& line = label.LineOptions();
  line.SetLineStyle(lsGradient);
  line.SetLinePosition(lpUnder);
  line.SetBorderSpace(2);
  line.SetTextLineSpace(5);
  line.SetGradientStartColor(kInstallerBlue);
  line.SetGradientEndColor(clWhite);
}

}  // namespace

void TMainForm::CreateControls() {
  SetName(L"MainForm");
  SetCaption(L"KVCL Installer");
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;
  SetColor(clBtnFace);
  SetFontOf(Font(), L"MS Sans Serif", 11);
  SetClientSize(643, 406);
  // The window is not closed while the install or the uninstall runs: they run inside it.
  OnCloseQuery = [this](TObject*, bool& canClose) { canClose = !processing_; };

  LeftPanel = Make<TKorSimplePanel>(this, this, L"LeftPanel", 0, 0, 169, 406);
  LeftPanel->SetAlign(alLeft);
  LeftPanel->SetColor(kInstallerBlue);
  LeftPanel->SetBorderColor(kInstallerBlue);
  VersionImage = Make<TImage>(this, LeftPanel, L"VersionImage", 112, 0, 64, 64);
  VersionImage->SetAutoSize(true);
  VersionImage->SetTransparent(true);
  LoadPicture(VersionImage->Picture(), L"VERSIONIMAGE");
  const auto logoLabel = [this](const wchar_t* name, int left, int top, int width, int height, const wchar_t* caption,
                                TColor color, int pixels, TFontStyles style) {
    auto* label = Make<TLabel>(this, LeftPanel, name, left, top, width, height);
    label->SetCaption(caption);
    label->SetTransparent(true);
    SetFontOf(label->Font(), L"Trebuchet MS", pixels, color, style);
    return label;
  };
  KLabel = logoLabel(L"KLabel", 8, 0, 30, 61, L"K", clWhite, 48, fsBold);
  KorLabel = logoLabel(L"KorLabel", 40, 27, 100, 27, L"orrinVCL", clWhite, 21, fsBold);
  TitleVersionLabel = logoLabel(L"TitleVersionLabel", 37, 12, 53, 22, L"Quince", 15778303, 16, fsBold | fsItalic);
  VersionLabel = logoLabel(L"VersionLabel", 101, 48, 47, 24, L"0.0.6", clWhite, 19, fsBold | fsItalic);
  DateLabel = logoLabel(L"DateLabel", 5, 384, 84, 22, L"15/09/2012", clWhite, 16, fsBold | fsItalic);

  ContentPanel = Make<TKorSimplePanel>(this, this, L"ContentPanel", 169, 0, 474, 406);
  ContentPanel->SetAlign(alClient);
  ContentPanel->SetColor(clBtnFace);
  ContentPanel->SetBorderColor(clGray);
  MainPageList = Make<TKorPageList>(this, ContentPanel, L"MainPageList", 1, 1, 472, 358);
  MainPageList->SetAlign(alClient);
  MainPageList->SetPropagateEnable(false);
  FooterPanel = Make<TKorSimplePanel>(this, ContentPanel, L"FooterPanel", 1, 359, 472, 46);
  FooterPanel->SetAlign(alBottom);
  FooterPanel->SetColor(clSilver);
  FooterPanel->SetBorderColor(clSilver);
  SeparatorPanel = Make<TKorSimplePanel>(this, FooterPanel, L"SeparatorPanel", 1, 1, 470, 1);
  SeparatorPanel->SetAlign(alTop);
  SeparatorPanel->SetColor(clWhite);
  SeparatorPanel->SetBorderColor(clWhite);
  const auto footerButton = [this](const wchar_t* name, int left, const wchar_t* caption) {
    auto* button = Make<TKorVISTAButton>(this, FooterPanel, name, left, 8, 105, 33);
    button->SetColor(scVista);
    button->SetAlignment(taCenter);
    SetFontOf(button->Font(), L"Segoe UI", 15);
    button->SetCaption(caption);
    return button;
  };
  PrevButton = footerButton(L"PrevButton", 248, L"D\u00e9sinstaller");
  PrevButton->OnClick = [this](TObject* sender) { PrevButtonClick(sender); };
  NextButton = footerButton(L"NextButton", 360, L"Installer");
  NextButton->OnClick = [this](TObject* sender) { NextButtonClick(sender); };

  CreatePages();

  OriginalPackageList = new TKorStringList(this);
  OriginalPackageList->SetName(L"OriginalPackageList");
  for (const std::wstring& name : LibraryPackageNames()) OriginalPackageList->Lines().Add(name);
  PackageList = new TKorStringList(this);
  PackageList->SetName(L"PackageList");
  PackageList->Lines().Add(kCorePackage);
}

void TMainForm::CreatePages() {
  const auto page = [this](const wchar_t* name, TColor color) {
    auto* made = new TKorStandardPage(this);
    made->SetName(name);
    made->SetPageList(MainPageList);
    made->SetBorderLinesColor(clGray);
    if (color != clNone) made->SetColor(color);
    return made;
  };
  WelcomePage = page(L"WelcomePage", clWhite);
  TaskPage = page(L"TaskPage", clSilver);
  TargetPage = page(L"TargetPage", clSilver);
  ChoosePackagePage = page(L"ChoosePackagePage", clNone);
  ProcessPage = page(L"ProcessPage", clNone);
  EndPage = page(L"EndPage", clWhite);

  WelcomeLabel = Make<TKorHeaderLabel>(this, WelcomePage, L"WelcomeLabel", 16, 16, 449, 25);
  ApplyHeaderLabelSettings(*WelcomeLabel, L"Bienvenue !");
  CommentLabel = Make<TLabel>(this, WelcomePage, L"CommentLabel", 16, 56, 441, 51);
  CommentLabel->SetWordWrap(true);
  SetFontOf(CommentLabel->Font(), L"Segoe UI", 13);
  CommentLabel->SetCaption(
      L"Bienvenue dans l'assistant d'installation de la librairie KorrinVCL. Suivez les \u00e9tapes "
      L"d'installation pour configurer convenablement la librairie, ouvrez ensuite votre version de Delphi, et "
      L"amusez-vous avec l'KVCL !");

  TaskHeader = Make<TKorHeaderPanel>(this, TaskPage, L"TaskHeader", 0, 0, 472, 57);
  ApplyHeaderSettings(*TaskHeader, L"Nouvelle Tache", L"Choisissez une nouvelle tache");
  CreateTaskRows();

  TagetHeader = Make<TKorHeaderPanel>(this, TargetPage, L"TagetHeader", 0, 0, 472, 57);
  ApplyHeaderSettings(*TagetHeader, L"Choisissez votre IDE",
                      L"Choisissez votre version de Delphi qui accueillera la KorrinVCL");
  CreateTargetBox();

  PackageHeader = Make<TKorHeaderPanel>(this, ChoosePackagePage, L"PackageHeader", 0, 0, 472, 57);
  ApplyHeaderSettings(*PackageHeader, L"Paquets et Composants",
                      L"Choisissez les paquets \u00e0 installer (et les composants correspondants)");
  CreatePackageTree();

  CreateProcessPage();

  EndLabel = Make<TKorHeaderLabel>(this, EndPage, L"EndLabel", 16, 16, 449, 25);
  ApplyHeaderLabelSettings(*EndLabel, L"Fin du process");
  MessageLabel = Make<TLabel>(this, EndPage, L"MessageLabel", 16, 56, 243, 17);
  MessageLabel->SetWordWrap(true);
  SetFontOf(MessageLabel->Font(), L"Segoe UI", 13);
  MessageLabel->SetCaption(L"L'installation a r\u00e9ussie ! Bonne utilisation...");
}

void TMainForm::CreateTaskRows() {
  struct TRow {
    TKorRBRadioButton** Button;
    const wchar_t* ButtonName;
    TKorIconLabel** Label;
    const wchar_t* LabelName;
    int Top;
    int LabelWidth;
    const wchar_t* Caption;
    const wchar_t* Icon;
    bool Enabled;
  };
  const TRow rows[] = {
      {&InstallTaskBox, L"InstallTaskBox", &InstallIconLabel, L"InstallIconLabel", 104, 206,
       L"Installer la librairie Korrin VCL", L"TASK_INSTALL", true},
      {&RebuildTaskBox, L"RebuildTaskBox", &RebuildIconLabel, L"RebuildIconLabel", 168, 281,
       L"R\u00e9parer la librairie en recompilant les paquets", L"TASK_REBUILD", false},
      {&DeleteTaskBox, L"DeleteTaskBox", &DeleteIconLabel, L"DeleteIconLabel", 232, 161, L"D\u00e9sinstaller la librairie",
       L"TASK_UNINSTALL", true},
  };
  for (const TRow& row : rows) {
    auto* button = Make<TKorRBRadioButton>(this, TaskPage, row.ButtonName, 32, row.Top, 17, 17);
    ApplyRadioSettings(*button);
    SetFontOf(button->Font(), L"Trebuchet MS", 16, clWindowText, fsBold);
    button->SetCaption(L"");
    button->SetEnabled(row.Enabled);
    *row.Button = button;
    auto* label = Make<TKorIconLabel>(this, TaskPage, row.LabelName, 56, row.Top - 8, row.LabelWidth, 33);
    SetFontOf(label->Font(), L"Segoe UI", 12);
    label->SetVerticalAlignment(vaCenter);
    label->SetCaption(row.Caption);
    LoadPicture(label->Icon(), row.Icon);
    label->SetEnabled(row.Enabled);
    *row.Label = label;
  }
  InstallIconLabel->OnClick = [this](TObject* sender) { InstallIconLabelClick(sender); };
  DeleteIconLabel->OnClick = [this](TObject* sender) { DeleteIconLabelClick(sender); };
}

void TMainForm::CreateTargetBox() {
  TargetBox = Make<TKorModernGroupBox>(this, TargetPage, L"TargetBox", 16, 80, 441, 241);
  TargetBox->SetCaption(L" IDE Cible ");
  TargetBox->SetAlignment(taLeftJustify);
  TargetBox->SetCornerSize(10);
  TargetBox->SetBorderColor(clGray);
  TargetBox->SetHighlight(false);
  TargetBox->SetHighlightColor(clGray);
  SetFontOf(TargetBox->Font(), L"Segoe UI", 15);
  struct TTarget {
    const wchar_t* Name;
    const wchar_t* Caption;
    int Left, Top, Width;
    const wchar_t* Icon;
  };
  const TTarget targets[] = {
      {L"KorRBRadioButton2", L"Delphi 6", 32, 32, 81, L"IDE_D6"},
      {L"KorRBRadioButton3", L"Delphi 7", 32, 72, 81, L"IDE_D7"},
      {L"KorRBRadioButton4", L"Delphi 2005", 32, 112, 113, L"IDE_D2005"},
      {L"KorRBRadioButton5", L"Delphi 2006", 32, 152, 113, L"IDE_D2006"},
      {L"KorRBRadioButton6", L"Delphi 2007", 32, 192, 110, L"IDE_D2007"},
      {L"KorRBRadioButton7", L"Delphi 2009", 272, 32, 110, L"IDE_D2009"},
      {L"KorRBRadioButton8", L"Delphi 2010", 272, 72, 110, L"IDE_D2010"},
      {L"KorRBRadioButton9", L"Delphi XE", 272, 112, 97, L"IDE_XE"},
      {L"KorRBRadioButton10", L"Delphi XE2", 272, 152, 105, L"IDE_XE2"},
      {L"KorRBRadioButton1", L"Delphi XE3", 272, 192, 105, L"IDE_XE3"},
  };
  int iconNumber = 1;
  for (const TTarget& target : targets) {
    auto* button = Make<TKorRBRadioButton>(this, TargetBox, target.Name, target.Left, target.Top, target.Width, 17);
    ApplyRadioSettings(*button);
    SetFontOf(button->Font(), L"Segoe UI", 15);
    button->SetCaption(target.Caption);
    button->SetEnabled(false);
    const std::wstring iconName = L"Image" + std::to_wstring(iconNumber++);
    auto* icon = Make<TImage>(this, TargetBox, iconName.c_str(), target.Left + 112, target.Top + 2, 16, 16);
    icon->SetAutoSize(true);
    icon->SetTransparent(true);
    LoadPicture(icon->Picture(), target.Icon);
  }
}

void TMainForm::CreatePackageTree() {
  TreeImageList = new TImageList(this, 16, 16);
  TreeImageList->SetName(L"TreeImageList");
  for (const wchar_t* image : {L"TREE_GROUP", L"TREE_COMPONENT"}) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(::GetModuleHandleW(nullptr), image);
    TreeImageList->AddMasked(bitmap, clDefault);
  }
  StateImageList = new TImageList(this, 15, 15);
  StateImageList->SetName(L"StateImageList");
  {
    // Entry 0 is never shown as a state: an empty, wholly transparent picture.
    TBitmap empty(15, 15, pf24bit);
    empty.Canvas().Brush().SetColor(clFuchsia);
    empty.Canvas().FillRect(Rect(0, 0, 15, 15));
    StateImageList->AddMasked(empty, clFuchsia);
  }
  for (const wchar_t* image : {L"STATE_UNCHECKED", L"STATE_CHECKED"}) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(::GetModuleHandleW(nullptr), image);
    StateImageList->AddMasked(bitmap, clDefault);
  }

  PackageView = Make<TTreeView>(this, ChoosePackagePage, L"PackageView", 0, 57, 472, 301);
  PackageView->SetAlign(alClient);
  PackageView->SetReadOnly(true);
  PackageView->SetBorderWidth(3);
  PackageView->SetIndent(19);
  PackageView->SetImages(TreeImageList);
  PackageView->SetStateImages(StateImageList);
  FillPackageTree(*PackageView);
  PackageView->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    PackageViewMouseDown(sender, button, shift, x, y);
  };
  // Space on a group ticks or clears it, as a click on its box does: what a keyboard user expects.
  PackageView->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
    if (key != VK_SPACE || shift != 0) return;
    TTreeNode* selected = PackageView->Selected();
    if (selected != nullptr && selected->Level() == 0)
      ToggleNodeState(selected, kStateUnchecked, kStateChecked, kStateRadioOff, kStateRadioOn);
    key = 0;
  };
  // Nor does the space start the tree's search by typed letters.
  PackageView->OnKeyPress = [](TObject*, wchar_t& key) {
    if (key == L' ') key = 0;
  };
}

void TMainForm::CreateProcessPage() {
  ProcessPage->SetParentFont(false);
  SetFontOf(ProcessPage->Font(), L"Arial", 12, clWindowText, fsBold);
  ProcessHeader = Make<TKorHeaderPanel>(this, ProcessPage, L"ProcessHeader", 0, 0, 472, 57);
  ApplyHeaderSettings(*ProcessHeader, L"D\u00e9marrer l'installation", L"Cliquez sur installer pour lancer le process.");
  LblInfo = Make<TLabel>(this, ProcessPage, L"LblInfo", 8, 62, 45, 17);
  SetFontOf(LblInfo->Font(), L"Segoe UI", 13, clBlack);
  LblInfo->SetCaption(L"Installer");
  InstallProgress = Make<TKorVISTAProgressBar>(this, ProcessPage, L"InstallProgress", 8, 80, 457, 17);
  InstallProgress->SetProgressStyle(psProgressBar);
  InstallProgress->SetPosition(0);
  InstallProgress->SetColor(clLime);
  InstallProgress->SetMarqueeSize(40);
  InstallProgress->SetMarqueeFade(30);
  InstallProgress->SetMarqueeSpeed(25);
  InstallProgress->SetAltMode(false);
  InstallProgress->SetPercentage(false);
  InstallProgress->SetShowPosText(false);
  ProcessLog = Make<TRichEdit>(this, ProcessPage, L"ProcessLog", 8, 104, 457, 249);
  SetFontOf(ProcessLog->Font(), L"Arial", 12, clBlack);
}
