// The string list component: its owned list, which accepts duplicates, passes its change notices on
// as the component's events.

#include "KorStringList.h"

using namespace vcl;

TKorStringList::TKorStringList(TComponent* owner) : TComponent(owner) {
  lines_.Duplicates = dupAccept;
  lines_.OnChange = [this](TObject*) { Change(); };
  lines_.OnChanging = [this](TObject*) { Changing(); };
}

TKorStringList::~TKorStringList() = default;

// A sorted list sorts what it is assigned, so no second sort (and no second change) is needed.
void TKorStringList::SetLines(const TStringList& lines) { lines_.Assign(lines); }

void TKorStringList::SetSorted(bool sorted) { lines_.SetSorted(sorted); }

void TKorStringList::Change() {
  if (OnChange) OnChange(this);
}

void TKorStringList::Changing() {
  if (OnChanging) OnChanging(this);
}
