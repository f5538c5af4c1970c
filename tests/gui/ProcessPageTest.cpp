// The install on a form of real controls, as the wizard's process page runs it: the rich-text log
// read back line by line and character by character, the progress bar, the status label, and the
// compile dialog over the window.

#include "CommandRunner.h"
#include "CompileUnit.h"
#include "GuiSupport.h"
#include "PackageInstaller.h"
#include "ProcessPage.h"
#include "TestSupport.h"
#include "vcl/CallbackError.h"
#include "vcl/ExtCtrls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <cwchar>
#include <map>
#include <optional>
#include <thread>

using namespace vcl;

namespace {

constexpr int kButtonsGroup = 3;
using Clock = std::chrono::steady_clock;

// The process page with what a test learns of the install's use of it: when each line came.
class TWatchedProcessPage : public TProcessPage {
public:
  using TProcessPage::TProcessPage;
  void LogLine(const std::wstring& text) override {
    TProcessPage::LogLine(text);
    if (OnLine) OnLine(text);
  }
  std::function<void(const std::wstring&)> OnLine;
};

// When the messages a thread takes from its queue reached one window, by message.
class TDeliveries {
public:
  TDeliveries(HWND window, UINT message) : window_(window), message_(message) {
    instance_ = this;
    hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~TDeliveries() {
    ::UnhookWindowsHookEx(hook_);
    instance_ = nullptr;
  }
  // The first delivery at or after `since`; none when there was none.
  std::optional<Clock::time_point> FirstSince(Clock::time_point since) const {
    error_.Rethrow();
    for (const Clock::time_point at : times_)
      if (at >= since) return at;
    return std::nullopt;
  }

private:
  // A callback of the system's; no exception leaves it.
  static LRESULT CALLBACK Hook(int code, WPARAM removed, LPARAM data) {
    const MSG* message = reinterpret_cast<const MSG*>(data);
    if (code == HC_ACTION && removed == PM_REMOVE && instance_ != nullptr && message->hwnd == instance_->window_ &&
        message->message == instance_->message_)
      instance_->error_.Guard(0, [] {
        instance_->times_.push_back(Clock::now());
        return 0;
      });
    return ::CallNextHookEx(nullptr, code, removed, data);
  }
  static inline TDeliveries* instance_ = nullptr;
  HWND window_;
  UINT message_;
  HHOOK hook_;
  std::vector<Clock::time_point> times_;
  mutable vcl::TCallbackError error_;  // thrown again where the deliveries are read
};

// The CPU time this process has used so far.
std::chrono::duration<double> ProcessCpuTime() {
  FILETIME created{}, ended{}, kernel{}, user{};
  ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto ticks = [](FILETIME time) { return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
  return std::chrono::duration<double>(static_cast<double>(ticks(kernel) + ticks(user)) / 1e7);
}

// A process page on a shown form: log, bar, status and end text, with a chosen target.
class ProcessPage : public testing::Test {
protected:
  ProcessPage() {
    previousMain_ = Application->MainForm();
    Application->SetMainForm(&host.Form());
    host->SetCaption(L"Korrin Installer");
    status = AddLabel(8, 62, L"Installer");
    progress = new TKorVISTAProgressBar(&host.Form());
    progress->SetParent(&host.Form());
    progress->SetBounds(8, 80, 457, 17);
    log = new TRichEdit(&host.Form());
    log->SetParent(&host.Form());
    log->SetBounds(8, 104, 457, 249);
    log->Font().SetName(L"Arial");
    log->Font().SetHeight(-12);
    log->Font().SetColor(clBlack);
    endText = AddLabel(480, 62, L"L'installation a r\u00e9ussie !");
    groups.assign(18, 1);
    groups[kButtonsGroup] = kCheckedGroupState;
    compiler = machine.Ide(70);
    page.emplace(TProcessPage::TControls{&host.Form(), log, progress, status, endText},
                 TProcessPage::TWindow{[this] { return groups; }, [this] { return &compiler; },
                                       [this] { return machine.LibraryDir(); }, [this] { endPageShown = true; }});
    installer.emplace(*page, LibraryPackageNames(), machine.Machine());
    test::PumpMessages();
  }
  ~ProcessPage() override { Application->SetMainForm(previousMain_); }

  TLabel* AddLabel(int left, int top, const std::wstring& text) {
    auto* label = new TLabel(&host.Form());
    label->SetParent(&host.Form());
    label->SetBounds(left, top, 45, 17);
    label->SetCaption(text);
    return label;
  }

  // The compile dialog the page made, while it lives.
  TCompileForm* Dialog() {
    for (int i = 0; i < host->ComponentCount(); ++i)
      if (auto* dialog = dynamic_cast<TCompileForm*>(host->Components(i))) return dialog;
    return nullptr;
  }

  test::TSimulatedMachine machine;
  test::THostForm host;
  TLabel* status;
  TKorVISTAProgressBar* progress;
  TRichEdit* log;
  TLabel* endText;
  std::vector<int> groups;
  TDelphiCompiler compiler;
  bool endPageShown = false;
  // Made once the controls exist.
  std::optional<TWatchedProcessPage> page;
  std::optional<TPackageInstaller> installer;

private:
  TCustomForm* previousMain_;
};

TEST_F(ProcessPage, EveryLoggedLineKeepsItsWholeLookInTheRichEdit) {
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorButtonsD7R showcase");
  // The dialog, as the compile runs: centred on the window.
  std::optional<TRect> dialogPlace;
  TTimer watch(nullptr);
  watch.SetInterval(20);
  watch.SetOnTimer([&](TObject*) {
    if (TCompileForm* dialog = Dialog(); dialog != nullptr && dialog->Visible() && !dialogPlace) {
      RECT place{};
      ::GetWindowRect(dialog->Handle(), &place);
      dialogPlace = place;
    }
  });
  installer->InstallPackages();
  watch.SetEnabled(false);

  EXPECT_EQ(progress->Max(), 10);
  EXPECT_EQ(progress->Position(), 8);
  EXPECT_EQ(status->Caption(), L"Update registry...");
  EXPECT_EQ(endText->Caption(), L"L'installation a r\u00e9ussie !");
  EXPECT_TRUE(endPageShown);
  EXPECT_EQ(Dialog(), nullptr) << "the dialog is gone with the compile phase";
  ASSERT_TRUE(dialogPlace.has_value());
  RECT main{};
  ::GetWindowRect(host->Handle(), &main);
  EXPECT_NEAR((dialogPlace->left + dialogPlace->right) / 2, (main.left + main.right) / 2, 1);
  EXPECT_NEAR((dialogPlace->top + dialogPlace->bottom) / 2, (main.top + main.bottom) / 2, 1);

  // Every character of a line looks like the line's first: a line is formatted whole, and no
  // neighbour's character takes its look.
  const int count = log->Lines().Count();
  ASSERT_GT(count, 20);
  std::map<std::wstring, TTextAttributes> looks;
  for (int i = 0; i < count; ++i) {
    const std::wstring line = log->Lines()[i];
    if (line.empty()) continue;
    const TTextAttributes first = log->CharAttributes(i, 0);
    for (int c = 1; c < static_cast<int>(line.size()); ++c) {
      const TTextAttributes each = log->CharAttributes(i, c);
      ASSERT_TRUE(each.Color == first.Color && each.Style == first.Style)
          << "line " << i << " " << test::Ansi(line) << ", character " << c;
    }
    looks.emplace(line, first);
  }

  struct TCase {
    const wchar_t* Line;
    TColor Colour;
    TFontStyles Style;
  };
  const TCase cases[] = {
      {L"BRCC32> Compiling KorCoreD7R.RC...", clBlack, 0},
      {L"Making KorButtonsD7R", clGray, fsBold},
      {L"\tProject: KorButtonsD7R.dpk", clGray, 0},
      {L"\tLoaded rtl.dcp", clBlack, 0},
      {L"[Hint] KorButtonsD7R.dpk(12): Private symbol 'FCount' declared but never used", clBlack, fsBold},
      {L"KorButtonsD7R.dpk(12) Hint: Value assigned to 'I' never used", clGreen, 0},
      {L"KorButtonsD7R.dpk(14) Warnung: Vergleich ergibt immer True", clMaroon, 0},
      {L"MAKE Version 5.2  Copyright (c) 1987, 2000 Borland", clGray, fsItalic},
      {L"  Copyright (c) 1983,2002 Borland Software Corporation", clGray, fsItalic},
      {L"Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland", clGray, fsItalic},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(test::Ansi(c.Line));
    const auto found = looks.find(c.Line);
    ASSERT_NE(found, looks.end());
    EXPECT_EQ(found->second.Color, c.Colour);
    EXPECT_EQ(found->second.Style, c.Style);
  }
}

// A compile error: the dialog waits, modal, until the user has read it; then the end text.
TEST_F(ProcessPage, ACompileErrorShowsTheDialogUntilOkAndTheErrorText) {
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorButtonsD7R error");
  std::wstring statusAtWait;
  TTimer user(nullptr);
  user.SetInterval(50);
  user.SetOnTimer([&](TObject*) {
    TCompileForm* dialog = Dialog();
    if (dialog == nullptr || !dialog->Modal()) return;
    statusAtWait = dialog->LblStatus->Caption() + L"|" + dialog->LblErrorReason->Caption() + L"|" +
                   dialog->LblErrors->Caption();
    ::SendMessageW(dialog->BtnOk->Handle(), BM_CLICK, 0, 0);
  });
  installer->InstallPackages();
  user.SetEnabled(false);
  EXPECT_EQ(statusAtWait, L"Aborted.|Erreur|2");
  EXPECT_EQ(endText->Caption(), kInstallErrorText);
  EXPECT_EQ(progress->Position(), 3 + 1);  // 2N - 1 + j - 1, the second project failing
  EXPECT_TRUE(endPageShown);
  const std::wstring last = log->Lines()[log->Lines().Count() - 1];
  EXPECT_NE(last.find(L"Fatal: "), std::wstring::npos) << test::Ansi(last);
  EXPECT_EQ(log->CharAttributes(log->Lines().Count() - 1, 0).Color, clRed);
}

// A shown top-level window of a thread, by its caption.
struct TFoundWindows {
  DWORD Thread;
  const wchar_t* Caption;
  HWND Found = nullptr;
};
// A callback of the system's; nothing in it throws.
BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM data) {
  auto& wanted = *reinterpret_cast<TFoundWindows*>(data);
  wchar_t text[64] = {};
  ::GetWindowTextW(window, text, 64);
  if (::IsWindowVisible(window) && std::wcscmp(text, wanted.Caption) == 0) wanted.Found = window;
  return wanted.Found == nullptr;
}
HWND FindThreadWindow(DWORD thread, const wchar_t* caption) {
  TFoundWindows search{thread, caption};
  ::EnumThreadWindows(thread, &MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// A compiler that prints nothing for seconds (a big unit, the link, a virus scanner looking at the
// new file): the dialog answers at once all the while, and a click on "Annuler" is taken at once.
// The compiler still runs to its end; the run then ends as cancelled.
TEST_F(ProcessPage, ASilentCompilerLeavesTheDialogAnsweringAndItsCancelTakenAtOnce) {
  groups.assign(18, 1);  // the core package alone
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorCoreD7R sleep 5000");
  const std::wstring package = compiler.BplDir + L"KorCoreD7R.bpl";
  ASSERT_FALSE(FileExists(package));

  // The user, in a thread of their own: the window's thread is the one running the install.
  const DWORD windowThread = ::GetCurrentThreadId();
  std::atomic<bool> sawDialog{false};
  std::atomic<long long> slowestAnswerMs{-1}, cancelAnswerMs{-1};
  std::atomic<int> unanswered{0};
  std::thread user([&] {
    HWND dialog = nullptr;
    for (int i = 0; i < 200 && dialog == nullptr; ++i, ::Sleep(20)) dialog = FindThreadWindow(windowThread, kCompilingText);
    if (dialog == nullptr) return;
    sawDialog = true;
    const HWND cancel = ::FindWindowExW(dialog, nullptr, nullptr, L"Annuler");
    ::Sleep(500);  // the compiler has printed its banner and is silent now
    const auto ask = [&](HWND window, UINT message) {
      const auto start = Clock::now();
      DWORD_PTR result = 0;
      if (!::SendMessageTimeoutW(window, message, 0, 0, SMTO_NORMAL, 1000, &result)) ++unanswered;
      return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    long long slowest = 0;
    for (int i = 0; i < 10; ++i, ::Sleep(100)) slowest = std::max(slowest, ask(dialog, WM_NULL));
    slowestAnswerMs = slowest;
    if (cancel != nullptr) cancelAnswerMs = ask(cancel, BM_CLICK);
  });
  // Once the run has ended as cancelled, the dialog waits for OK.
  std::wstring statusAtWait;
  TTimer okClick(nullptr);
  okClick.SetInterval(50);
  okClick.SetOnTimer([&](TObject*) {
    TCompileForm* dialog = Dialog();
    if (dialog == nullptr || !dialog->Modal()) return;
    statusAtWait = dialog->LblStatus->Caption();
    ::SendMessageW(dialog->BtnOk->Handle(), BM_CLICK, 0, 0);
  });
  const auto start = Clock::now();
  installer->InstallPackages();
  const auto elapsed = Clock::now() - start;
  okClick.SetEnabled(false);
  user.join();

  ASSERT_TRUE(sawDialog);
  EXPECT_EQ(unanswered, 0);
  EXPECT_GE(slowestAnswerMs, 0);
  EXPECT_LT(slowestAnswerMs, 100) << "the dialog did not answer while the compiler was silent";
  EXPECT_GE(cancelAnswerMs, 0) << "no \"Annuler\" button";
  EXPECT_LT(cancelAnswerMs, 100) << "the click on \"Annuler\" waited for the compiler";
  EXPECT_GE(elapsed, std::chrono::milliseconds(5000)) << "the compiler was not waited for";
  EXPECT_TRUE(FileExists(package)) << "the compiler did not run to its end";
  EXPECT_EQ(statusAtWait, kAbortedText);
  EXPECT_EQ(endText->Caption(), kInstallErrorText);
}

// Lines logged just after a repaint wait for the next one, which must come even while a command
// is silent and nothing else asks for it.
TEST_F(ProcessPage, LinesLoggedBeforeACommandsSilenceAreDrawnAtOnce) {
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"silent\nsleep 1500");
  std::wstring folder = machine.LibraryDir() + L"Packages\\D7";
  Application->ProcessMessagesRepaintingEvery(std::chrono::milliseconds(0));  // a repaint now
  const TDeliveries logPaints(log->Handle(), WM_PAINT);
  const auto logged = Clock::now();
  page->LogLine(L"The line before the silence");
  page->ProcessMessages();  // a quick pass: the repaint is not due yet
  const auto start = Clock::now();
  RunAndCapture(L"\"" + compiler.CompilerPath + L"\" KorCoreD7R.dpk", folder, *page);
  ASSERT_GE(Clock::now() - start, std::chrono::milliseconds(1400)) << "the command was not silent";
  const std::optional<Clock::time_point> drawn = logPaints.FirstSince(logged);
  ASSERT_TRUE(drawn.has_value()) << "the log was never drawn";
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*drawn - logged).count(), 100)
      << "the line waited for the command to end";
}

// A compiler silent for a while: the lines of the project before it are drawn at once, and the
// window's thread sleeps through the silence, also while its windows keep asking for repaints (an
// animation), which wait for their turn instead of waking it again and again.
TEST_F(ProcessPage, TheLinesBeforeASilenceAreDrawnAtOnceAndTheSilenceWaitedForAsleep) {
  constexpr int kSilenceMs = 1500;
  const std::wstring sleep = L" sleep " + std::to_wstring(kSilenceMs);
  const test::TScopedEnvironment script(L"KVCL_SIM_DCC32", L"@KorButtonsD7R" + sleep + L"\n@KorButtonsD7Dsgn" + sleep);
  // A project's lines are logged once it has ended: its summary is the last before the next
  // project's silence.
  struct TSilence {
    Clock::time_point Start, End;
    std::chrono::duration<double> CpuAtStart{}, CpuAtEnd{};
  };
  std::vector<TSilence> silences;
  // An animation of the status label, running through the second silence.
  TTimer animation(nullptr);
  animation.SetEnabled(false);
  animation.SetInterval(15);
  animation.SetOnTimer([&](TObject*) { status->Invalidate(); });
  page->OnLine = [&](const std::wstring& text) {
    if (!silences.empty() && silences.back().End == Clock::time_point{}) {
      silences.back().End = Clock::now();
      silences.back().CpuAtEnd = ProcessCpuTime();
      animation.SetEnabled(false);
    }
    if (silences.size() == 2) return;
    // The windows repainted just before the project's last lines came (the linker's and the
    // summary): the passes that follow them before the silence are quick ones, which leave those
    // lines to the next repaint.
    if (text.find(L"Turbo Incremental Link") != std::wstring::npos)
      Application->ProcessMessagesRepaintingEvery(std::chrono::milliseconds(0));
    if (text.find(L" lines, ") == std::wstring::npos) return;
    silences.push_back({Clock::now(), {}, ProcessCpuTime(), {}});
    animation.SetEnabled(silences.size() == 2);
  };
  const TDeliveries logPaints(log->Handle(), WM_PAINT);
  installer->InstallPackages();

  ASSERT_EQ(silences.size(), 2u);
  for (size_t i = 0; i < silences.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the first silence, nothing else to draw" : "the second silence, a repaint every 15 ms");
    const TSilence& silence = silences[i];
    ASSERT_NE(silence.End, Clock::time_point{}) << "the silence did not end with a line";
    const auto wall = std::chrono::duration<double>(silence.End - silence.Start);
    ASSERT_GE(wall.count(), kSilenceMs / 1000.0 * 0.9) << "no silence there";
    const std::optional<Clock::time_point> drawn = logPaints.FirstSince(silence.Start);
    ASSERT_TRUE(drawn.has_value()) << "the log was never drawn after the lines";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*drawn - silence.Start).count(), 100)
        << "the lines waited for the compiler to speak again";
    const double cpuShare = (silence.CpuAtEnd - silence.CpuAtStart) / wall;
    EXPECT_LT(cpuShare, 0.10) << "the window's thread spun while the compiler was silent";
  }
  EXPECT_EQ(endText->Caption(), L"L'installation a r\u00e9ussie !");
}

// The wizard lets the user run the install again after an error escaped it: the bar starts from its
// beginning, not from where the last run left it.
TEST_F(ProcessPage, ASecondRunStartsTheBarFromItsBeginning) {
  groups.assign(18, 1);
  installer->InstallPackages();
  ASSERT_EQ(progress->Position(), 3);
  installer->InstallPackages();
  EXPECT_EQ(progress->Max(), 5);
  EXPECT_EQ(progress->Position(), 3);
}

}  // namespace
