// The program tests' runs without a window and walks through the wizard, and what a failed test
// prints of them.

#include "ProgramFixture.h"

#include "TestSupport.h"
#include "vcl/SysUtils.h"

#include <cstdio>

namespace test {

void TSilentProgramTest::TearDown() {
  if (HasFailure()) std::printf("%s\n", outputs.c_str());
}

int TSilentProgramTest::Run(const std::wstring& installer, const std::wstring& arguments) {
  const int code = RunProgramReadingOutput(L"\"" + installer + L"\" -silent " + arguments, output);
  outputs += "> -silent " + vcl::WideToUtf8(arguments) + "\n" + output;
  return code;
}

void TWizardSteps::Next(TWizardPage expected) {
  wizard->ClickNext();
  ASSERT_TRUE(wizard->WaitForPage(expected, 10s))
      << "expected the " << PageName(expected) << " page, the wizard shows the " << PageName(wizard->Page());
}

void TWizardSteps::NextToThePackagePage() {
  Next(TWizardPage::Task);
  Next(TWizardPage::Target);
  Next(TWizardPage::Packages);
}

void TWizardSteps::WalkToTheProcessPage(const std::wstring& installer, const std::vector<int>& groups) {
  wizard.emplace(installer);
  ASSERT_NE(wizard->Window(), nullptr);
  NextToThePackagePage();
  wizard->KeepOnlyGroups(groups);
  Next(TWizardPage::Process);
}

bool TWizardSteps::AnswerOk(const TShownBox& box) {
  wizard->ClickBoxButton(box, L"OK");
  return WaitUntil([&] { return wizard->MessageBoxes().empty(); }, 10s);
}

void TWizardSteps::CloseFromTheTitleBar() {
  wizard->ClickCloseBox();
  EXPECT_EQ(wizard->WaitForExit(30s), 0);
}

void TWizardSteps::PrintWizard() const {
  if (!wizard) return;
  std::printf("The wizard's page: %s\nIts process log:\n", PageName(wizard->Page()));
  // One line each, whatever ends them: the lone "\r" a rich edit may end one with would have the
  // lines printed over each other.
  const std::wstring log = wizard->LogText();
  size_t start = 0;
  for (size_t at = 0; at <= log.size(); ++at) {
    if (at < log.size() && log[at] != L'\r' && log[at] != L'\n') continue;
    if (at > start) std::printf("  %s\n", vcl::WideToUtf8(log.substr(start, at - start)).c_str());
    start = at + 1;
  }
  for (const TShownBox& box : wizard->MessageBoxes())
    for (const std::wstring& text : box.Texts) std::printf("  [box] %s\n", vcl::WideToUtf8(text).c_str());
}

}  // namespace test
