#pragma once
// What the tests of KVCLInstall.exe itself share: its mode without a window run as a script runs
// it, and its wizard walked page by page. A failed test prints what the program wrote and showed,
// which is all there is to tell what went wrong.

#include "WizardDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

// KVCLInstall.exe -silent, its output read through a pipe. A failed test prints every run's
// arguments and output, in UTF-8 as the program writes it.
class TSilentProgramTest : public testing::Test {
protected:
  void TearDown() override;

  // The installer that Run(arguments) starts.
  virtual std::wstring InstallerPath() const = 0;
  // Runs `installer` -silent with these arguments; its exit code, and what it wrote in `output`.
  int Run(const std::wstring& installer, const std::wstring& arguments);
  int Run(const std::wstring& arguments) { return Run(InstallerPath(), arguments); }

  std::string output;   // the last run's
  std::string outputs;  // every run's, each after its arguments
};

// The wizard of a test, driven with the pointer. The fixture's TearDown prints it on a failure
// and ends it: the fixture's own members, the machine the program runs on among them, are
// destroyed before this base.
class TWizardSteps {
protected:
  // Next, and the page it leads to.
  void Next(TWizardPage expected);
  // From the welcome page of an install to the package page, the target as detected.
  void NextToThePackagePage();
  // The wizard started with `installer` and walked to its process page, only these groups (by
  // row) of the package tree left checked.
  void WalkToTheProcessPage(const std::wstring& installer, const std::vector<int>& groups);
  // OK on the box; whether the wizard's boxes were gone within 10 s.
  bool AnswerOk(const TShownBox& box);
  // The close box of the title bar: the program ends, with exit code 0.
  void CloseFromTheTitleBar();
  // The page shown, the process log line by line and the boxes' texts; nothing when the wizard
  // was not started.
  void PrintWizard() const;
  // Ends the program when it still runs.
  void EndWizard() { wizard.reset(); }

  std::optional<TWizardDriver> wizard;
};

}  // namespace test
