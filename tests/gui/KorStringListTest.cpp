// The string list component: its owned list keeps duplicates, may be sorted, and every change of
// it is framed by one OnChanging and one OnChange of the component.

#include "GuiSupport.h"
#include "KorStringList.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

using Strings = std::vector<std::wstring>;

TStringList ListOf(const Strings& strings) {
  TStringList list;
  for (const std::wstring& s : strings) list.Add(s);
  return list;
}

TEST(KorStringList, AssignedLinesKeepEveryDuplicateAndAreSortedWhenAsked) {
  const TStringList source = ListOf({L"KorCore", L"kor", L"Bars", L"KorCore", L"bars"});
  struct Case {
    bool sorted;
    Strings expected;
  };
  const Case cases[] = {
      {false, {L"KorCore", L"kor", L"Bars", L"KorCore", L"bars"}},
      {true, {L"Bars", L"bars", L"kor", L"KorCore", L"KorCore"}},
  };
  for (const Case& c : cases) {
    TUniqueComponent<TKorStringList> strings(new TKorStringList(nullptr));
    strings->SetSorted(c.sorted);
    strings->SetLines(source);
    EXPECT_EQ(strings->Lines().ToVector(), c.expected);
    EXPECT_EQ(strings->Sorted(), c.sorted);
  }

  // Sorting later sorts what is there; adding keeps duplicates too.
  TUniqueComponent<TKorStringList> strings(new TKorStringList(nullptr));
  strings->SetLines(source);
  strings->SetSorted(true);
  strings->Lines().Add(L"KorCore");
  EXPECT_EQ(strings->Lines().ToVector(), (Strings{L"Bars", L"bars", L"kor", L"KorCore", L"KorCore", L"KorCore"}));
}

TEST(KorStringList, EveryChangeOfLinesFiresOnChangingThenOnChangeOnce) {
  TUniqueComponent<TKorStringList> strings(new TKorStringList(nullptr));
  std::vector<std::string> events;
  strings->OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, strings.get());
    events.push_back("changing");
  };
  strings->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, strings.get());
    events.push_back("change");
  };
  const std::vector<std::string> once{"changing", "change"};

  strings->Lines().Add(L"KorCore");
  EXPECT_EQ(events, once);
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { strings->SetLines(ListOf({L"b", L"a"})); },
           [&] { strings->SetSorted(true); },
           [&] { strings->SetLines(ListOf({L"d", L"c", L"c"})); },
           [&] { strings->Lines().Delete(0); },
       }) {
    events.clear();
    change();
    EXPECT_EQ(events, once);
  }
  EXPECT_EQ(strings->Lines().ToVector(), (Strings{L"c", L"d"}));
}

}  // namespace
