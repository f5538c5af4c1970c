// The package tree: the 18 groups with their components, the tree's filling, and the check and
// radio toggle of a node.

#include "PackageTree.h"

using namespace vcl;

const std::vector<TPackageGroup>& PackageGroups() {
  static const std::vector<TPackageGroup> groups = {
      {L"Kor Application",
       {L"KorApplication", L"KorAppEvents", L"KorAppInstance", L"KorAppSettings", L"KorTrayIcon", L"KorSplashScreen",
        L"KorSingleInstance"}},
      {L"Kor Bars - Panels",
       {L"KorPageList", L"KorSimplePanel", L"KorHeaderPanel", L"KorStatusBar", L"KorToolBar", L"KorGradientPanel",
        L"KorSplitter", L"KorCollapsePanel", L"KorScrollPanel", L"KorCaptionBar", L"KorTabBar", L"KorSideBar",
        L"KorProgressPanel", L"KorGlassPanel", L"KorOutlookBar", L"KorButtonBar"}},
      {L"Kor Boxs - Lists - Trees", {L"KorModernGroupBox", L"KorCheckListBox", L"KorTreeList"}},
      {L"Kor Buttons", {L"KorImageButton"}},
      {L"Kor Charts", {L"KorChart"}},
      {L"Kor Date - Time", {L"KorCalendar", L"KorDatePicker", L"KorClock"}},
      {L"Kor Developers Tools", {L"KorLogger", L"KorProfiler", L"KorInspector"}},
      {L"Kor Display", {L"KorLed", L"KorSevenSegment"}},
      {L"Kor Docks", {L"KorDockManager", L"KorDockPanel", L"KorDockTabSet", L"KorDockSite", L"KorDockCaption"}},
      {L"Kor Forms", {L"KorFormStorage", L"KorAlertForm"}},
      {L"Kor Graphics", {L"KorPaintBox"}},
      {L"Kor HID", {L"KorJoystick", L"KorKeyboardHook"}},
      {L"Kor Labels", {L"KorIconLabel", L"KorHeaderLabel", L"KorLinkLabel", L"KorShadowLabel"}},
      {L"Kor Non-Visual", {L"KorStringList", L"KorTimer", L"KorIniStorage", L"KorClipboardWatcher", L"KorFileWatcher"}},
      {L"Kor PDF Report",
       {L"KorPDFReport", L"KorPDFPage", L"KorPDFText", L"KorPDFImage", L"KorPDFTable", L"KorPDFLine", L"KorPDFShape",
        L"KorPDFFont", L"KorPDFHeader", L"KorPDFFooter", L"KorPDFBarcode", L"KorPDFExporter"}},
      {L"Kor RBag",
       {L"KorRBRadioButton", L"KorRBStyleManager", L"KorRBCheckBox", L"KorRBButton", L"KorRBPanel", L"KorRBSplitter",
        L"KorRBGroupBox"}},
      {L"Kor Sliders", {L"KorSlider", L"KorTrackBar"}},
      {L"Kor VISTA Look",
       {L"KorVISTAProgressBar", L"KorVISTAButton", L"KorVISTAPanel", L"KorVISTAEdit", L"KorVISTAComboBox",
        L"KorVISTAGroupBox", L"KorVISTALabel"}},
  };
  return groups;
}

void FillPackageTree(TTreeView& tree) {
  TTreeNodes& items = tree.Items();
  items.BeginUpdate();
  for (const TPackageGroup& group : PackageGroups()) {
    TTreeNode* node = items.Add(nullptr, group.Caption);
    node->SetImageIndex(0);
    node->SetSelectedIndex(0);
    node->SetStateIndex(kStateChecked);
    for (const wchar_t* component : group.Components) {
      TTreeNode* child = items.AddChild(node, component);
      child->SetImageIndex(1);
      child->SetSelectedIndex(1);
      child->SetStateIndex(-1);
    }
    node->Collapse(false);
  }
  items.EndUpdate();
}

void ToggleNodeState(TTreeNode* node, int unchecked, int checked, int radioOff, int radioOn) {
  if (node == nullptr) return;
  const int state = node->StateIndex();
  if (state == unchecked) {
    node->SetStateIndex(checked);
  } else if (state == checked) {
    node->SetStateIndex(unchecked);
  } else if (state == radioOff) {
    // Its siblings: the children of its parent, or the top-level nodes.
    TTreeNode* parent = node->Parent();
    TTreeNode* sibling = parent != nullptr ? parent->GetFirstChild() : node->TreeView().Items().GetFirstNode();
    for (; sibling != nullptr; sibling = sibling->GetNextSibling()) {
      const int siblingState = sibling->StateIndex();
      if (siblingState == radioOff || siblingState == radioOn) sibling->SetStateIndex(radioOff);
    }
    node->SetStateIndex(radioOn);
  }
}
