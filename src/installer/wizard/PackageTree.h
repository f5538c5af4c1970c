#pragma once
// The package tree of the wizard: one group node per library package (but the core) with a check
// box as its state image, the package's components below it for information.

#include "vcl/ComCtrls.h"

#include <string>
#include <vector>

// The state indexes the wizard's tree uses.
enum : int { kStateUnchecked = 1, kStateChecked = 2, kStateRadioOff = 3, kStateRadioOn = 4 };

// A group of the tree: its caption and the components shown below it.
struct TPackageGroup {
  const wchar_t* Caption;
  std::vector<const wchar_t*> Components;
};

// The 18 groups, in tree order: group k stands for the library's package k + 1.
const std::vector<TPackageGroup>& PackageGroups();

// Fills the tree: every group checked and collapsed (image 0), its components below it (image 1,
// no state image).
void FillPackageTree(vcl::TTreeView& tree);

// Turns a node's check on or off (Unchecked <-> Checked); a radio node (RadioOff) becomes the one
// RadioOn among its siblings. Any other state, or no node, is left alone.
void ToggleNodeState(vcl::TTreeNode* node, int unchecked, int checked, int radioOff, int radioOn);
