// Components: ownership, names, removal notifications and loading; string lists.

#include "GuiSupport.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Records what it hears; `Seen` names the class each removed component had when it was told.
class TListener : public TComponent {
public:
  using TComponent::TComponent;
  VCL_CLASS_NAME(TListener)
  std::vector<std::wstring> Seen;
  std::vector<std::wstring>* LoadedOrder = nullptr;

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) Seen.push_back(component->ClassName());
  }
  void Loaded() override {
    EXPECT_TRUE(IsLoading());
    TComponent::Loaded();
    if (LoadedOrder != nullptr) LoadedOrder->push_back(Name());
  }
};

class TSpecial : public TComponent {
public:
  using TComponent::TComponent;
  VCL_CLASS_NAME(TSpecial)
};

TEST(Components, OwnerFreesWhatItOwnsAndSiblingsHearOfEachRemovalWithItsRealType) {
  TUniqueComponent<TComponent> owner(new TComponent(nullptr));
  auto* listener = new TListener(owner.get());
  auto* special = new TSpecial(owner.get());
  new TSpecial(owner.get());
  EXPECT_EQ(owner->ComponentCount(), 3);

  TComponent::Free(special);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(listener->Seen, std::vector<std::wstring>{L"TSpecial"});

  owner.reset();  // frees the rest, last created first, telling the others while they are whole
}

TEST(Components, NamesAreUniqueAmongTheOwnersComponentsIgnoringCase) {
  TUniqueComponent<TComponent> owner(new TComponent(nullptr));
  auto* first = new TComponent(owner.get());
  first->SetName(L"Page1");
  auto* second = new TComponent(owner.get());
  EXPECT_THROW(second->SetName(L"PAGE1"), EComponentError);
  EXPECT_THROW(second->SetName(L"1Page"), EComponentError);
  second->SetName(L"Page2");
  EXPECT_EQ(owner->FindComponent(L"page2"), second);
  EXPECT_EQ(owner->FindComponent(L"Page3"), nullptr);
}

TEST(Components, FreeNotificationReachesComponentsOfOtherOwners) {
  TUniqueComponent<TComponent> ownerA(new TComponent(nullptr));
  TUniqueComponent<TComponent> ownerB(new TComponent(nullptr));
  auto* listener = new TListener(ownerA.get());
  auto* watched = new TSpecial(ownerB.get());
  listener->FreeNotification(watched);
  TComponent::Free(watched);
  EXPECT_EQ(listener->Seen, std::vector<std::wstring>{L"TSpecial"});
}

TEST(Components, LoadingEndsWithLoadedOnEveryComponentInCreationOrder) {
  std::vector<std::wstring> order;
  TUniqueComponent<TListener> owner(new TListener(nullptr));
  owner->SetName(L"Owner");
  owner->LoadedOrder = &order;
  owner->BeginLoading();
  for (const wchar_t* name : {L"A", L"B", L"C"}) {
    auto* child = new TListener(owner.get());
    child->SetName(name);
    child->LoadedOrder = &order;
    EXPECT_TRUE(child->IsLoading()) << "made while its owner loads";
  }
  owner->EndLoading();
  EXPECT_EQ(order, (std::vector<std::wstring>{L"A", L"B", L"C", L"Owner"}));
  EXPECT_FALSE(owner->IsLoading());
}

TEST(Components, AssigningUnrelatedKindsIsAnError) {
  TStringList list;
  TComponent component(nullptr);
  EXPECT_THROW(list.Assign(component), EConvertError);
}

TEST(StringList, SortedListInsertsInOrderAndHandlesDuplicatesAsAsked) {
  TStringList list;
  list.SetSorted(true);
  list.Duplicates = dupAccept;
  for (const wchar_t* text : {L"delta", L"Alpha", L"charlie", L"alpha", L"Bravo"}) list.Add(text);
  // An equal string (ignoring case) goes in front of the one already there.
  EXPECT_EQ(list.ToVector(), (std::vector<std::wstring>{L"alpha", L"Alpha", L"Bravo", L"charlie", L"delta"}));
  list.Duplicates = dupIgnore;
  list.Add(L"BRAVO");
  EXPECT_EQ(list.Count(), 5);
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add(L"Delta"), EListError);
  EXPECT_THROW(list.Insert(0, L"x"), EListError);
  EXPECT_THROW(list.Strings(5), EListError);
}

TEST(StringList, ChangeEventsFramePerChangeOrPerUpdate) {
  TStringList list;
  std::vector<std::string> events;
  list.OnChanging = [&](TObject*) { events.push_back("changing"); };
  list.OnChange = [&](TObject*) { events.push_back("change"); };
  list.Add(L"a");
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));
  events.clear();
  list.BeginUpdate();
  list.Add(L"b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));
}

}  // namespace
