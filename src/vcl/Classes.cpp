// Components and string lists: ownership and removal notices, names and the loading state, and the
// string list's sorted inserts and change events.

#include "Classes.h"

#include <algorithm>

namespace vcl {

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& destination) const { destination.AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  const std::wstring sourceName = source != nullptr ? source->ClassName() : L"nil";
  throw EConvertError(L"Impossible d'affecter un " + sourceName + L" \u00e0 un " + ClassName());
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  BeforeDestruction();
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TComponent::Free(TComponent* component) {
  if (component == nullptr) return;
  component->BeforeDestruction();
  delete component;
}

// Runs once, while the component is whole: those who asked and the owner's components hear that
// it goes away, then what it owns is destroyed.
void TComponent::BeforeDestruction() {
  if (state_ & csDestroying) return;
  state_ |= csDestroying;
  BeforeDestroy();
  while (!freeNotifies_.empty()) {
    TComponent* listener = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& theirs = listener->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    listener->Notification(this, opRemove);
  }
  if (owner_ != nullptr) owner_->Notification(this, opRemove);
  DestroyComponents();
}

void TComponent::DestroyComponents() {
  // Last created first. The others hear of each removal while everything is still whole.
  while (!components_.empty()) {
    TComponent* component = components_.back();
    Notification(component, opRemove);
    components_.pop_back();
    component->owner_ = nullptr;
    Free(component);
  }
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw EComponentError(L"Un composant nomm\u00e9 " + component->name_ + L" existe d\u00e9j\u00e0");
  components_.push_back(component);
  component->owner_ = this;
  if (state_ & csLoading) component->state_ |= csLoading;
  if (state_ & csDesigning) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  const auto found = std::find(components_.begin(), components_.end(), component);
  if (found == components_.end()) return;
  // Everything the owner holds hears of the removal, the owner itself included.
  Notification(component, opRemove);
  components_.erase(std::find(components_.begin(), components_.end(), component));
  component->owner_ = nullptr;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& list = owner_->components_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(const std::wstring& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* component : components_)
    if (::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, component->name_.c_str(), -1, name.c_str(), -1) ==
        CSTR_EQUAL)
      return component;
  return nullptr;
}

void TComponent::SetName(const std::wstring& name) {
  if (name == name_) return;
  const bool valid = !name.empty() && (iswalpha(name[0]) || name[0] == L'_') &&
                     std::all_of(name.begin(), name.end(), [](wchar_t c) { return iswalnum(c) || c == L'_'; });
  if (!name.empty() && !valid) throw EComponentError(L"'" + name + L"' n'est pas un nom de composant correct");
  if (owner_ != nullptr) {
    const TComponent* other = owner_->FindComponent(name);
    if (other != nullptr && other != this)
      throw EComponentError(L"Un composant nomm\u00e9 " + name + L" existe d\u00e9j\u00e0");
  }
  name_ = name;
}

void TComponent::BeginLoading() {
  state_ |= csLoading;
  for (TComponent* component : components_) component->BeginLoading();
}

void TComponent::EndLoading() {
  // A Loaded step may create components: walk a snapshot.
  const std::vector<TComponent*> owned = components_;
  for (TComponent* component : owned)
    if (component->IsLoading()) component->EndLoading();
  if (IsLoading()) Loaded();
}

void TComponent::SetDesigning(bool designing) {
  SetState(csDesigning, designing);
  for (TComponent* component : components_) component->SetDesigning(designing);
}

void TComponent::Loaded() { state_ &= static_cast<TComponentState>(~csLoading); }

void TComponent::Notification(TComponent* component, TOperation operation) {
  // The owner passes removals on to everything it owns, so that references between siblings
  // are dropped.
  if (operation == opRemove && component != nullptr) {
    auto& theirs = freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), component), theirs.end());
  }
  if (operation == opRemove && component != nullptr && component->owner_ == this) {
    const std::vector<TComponent*> owned = components_;
    for (TComponent* sibling : owned)
      if (sibling != component) sibling->Notification(component, operation);
  }
}

void TComponent::SetState(TComponentState flags, bool on) {
  state_ = on ? static_cast<TComponentState>(state_ | flags) : static_cast<TComponentState>(state_ & ~flags);
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  auto& theirs = component->freeNotifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

const std::wstring& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const std::wstring& text) {
  if (index < 0 || index >= Count()) IndexError(index);
  Changing();
  items_[static_cast<size_t>(index)] = text;
  Changed();
}

int TStringList::CompareStrings(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - CSTR_EQUAL;
}

// The index where `text` is or would go in the sorted list.
int TStringList::FindSortedIndex(const std::wstring& text, bool& found) const {
  const auto at = std::lower_bound(items_.begin(), items_.end(), text,
                                   [](const std::wstring& a, const std::wstring& b) { return CompareStrings(a, b) < 0; });
  found = at != items_.end() && CompareStrings(*at, text) == 0;
  return static_cast<int>(at - items_.begin());
}

int TStringList::Add(const std::wstring& text) {
  int index = Count();
  if (sorted_) {
    bool found = false;
    index = FindSortedIndex(text, found);
    if (found && Duplicates == dupIgnore) return index;
    if (found && Duplicates == dupError) throw EListError(L"Liste de cha\u00eenes n'accepte pas les doublons");
  }
  Changing();
  items_.insert(items_.begin() + index, text);
  Changed();
  return index;
}

void TStringList::Insert(int index, const std::wstring& text) {
  if (sorted_) throw EListError(L"Op\u00e9ration non autoris\u00e9e sur une liste de cha\u00eenes tri\u00e9e");
  if (index < 0 || index > Count()) IndexError(index);
  Changing();
  items_.insert(items_.begin() + index, text);
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const std::wstring& text) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[static_cast<size_t>(i)], text) == 0) return i;
  return -1;
}

void TStringList::Sort() {
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::wstring& a, const std::wstring& b) { return CompareStrings(a, b) < 0; });
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TStringList*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  Changing();
  items_ = other->items_;
  if (sorted_) std::stable_sort(items_.begin(), items_.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStrings(a, b) < 0;
  });
  Changed();
  EndUpdate();
}

void TStringList::BeginUpdate() {
  if (updateCount_ == 0) Changing();
  ++updateCount_;
}

void TStringList::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TStringList::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (updateCount_ == 0 && OnChanging) OnChanging(this);
}

void TStringList::IndexError(int index) const {
  throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
}

}  // namespace vcl
