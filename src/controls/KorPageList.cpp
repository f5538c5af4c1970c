// The page list and its pages: page order and visibility, the switch between pages with its focus
// rules, and what the designer sees.

#include "KorPageList.h"

#include "vcl/Forms.h"

#include <windowsx.h>

#include <algorithm>

using namespace vcl;

namespace {

// Gives the focus to the first focusable child of `container` in tab order, tab stops first.
void SelectFirst(TCustomForm& form, TWinControl& container) {
  TWinControl* control = container.FindNextControl(nullptr, true, true, false);
  if (control == nullptr) control = container.FindNextControl(nullptr, true, false, false);
  if (control != nullptr) form.SetActiveControl(control);
}

// DrawText placement of the design-time caption, by TKorShowDesignCaption.
constexpr UINT kCaptionPlacement[] = {
    DT_LEFT | DT_TOP,        // sdcNone (not drawn)
    DT_LEFT | DT_TOP,        // sdcTopLeft
    DT_CENTER | DT_TOP,      // sdcTopCenter
    DT_RIGHT | DT_TOP,       // sdcTopRight
    DT_LEFT | DT_VCENTER,    // sdcLeftCenter
    DT_CENTER | DT_VCENTER,  // sdcCenter
    DT_RIGHT | DT_VCENTER,   // sdcRightCenter
    DT_LEFT | DT_BOTTOM,     // sdcBottomLeft
    DT_CENTER | DT_BOTTOM,   // sdcBottomCenter
    DT_RIGHT | DT_BOTTOM,    // sdcBottomRight
    DT_LEFT | DT_TOP,        // sdcRunTime
};

}  // namespace

// TKorCustomPage

TKorCustomPage::TKorCustomPage(TComponent* owner) : TCustomControl(owner) {
  SetAlign(alClient);
  ControlStyle |= csAcceptsControls | csOpaque | csNoDesignVisible;
  SetVisible(false);
  DoubleBuffered = true;
}

TKorCustomPage::~TKorCustomPage() = default;

// A page going away leaves its list first, while it is still whole.
void TKorCustomPage::BeforeDestroy() {
  if (pageList_ != nullptr) {
    const bool ownerGoing = (Owner() != nullptr && Owner()->IsDestroying()) ||
                            (pageList_->Owner() != nullptr && pageList_->Owner()->IsDestroying());
    if (ownerGoing) pageList_->DropPage(this);
    else pageList_->RemovePage(this);
  }
  TCustomControl::BeforeDestroy();
}

void TKorCustomPage::SetBorderLines(TBorderLines lines) {
  if (lines == borderLines_) return;
  borderLines_ = lines;
  Invalidate();
}

void TKorCustomPage::SetBorderLinesColor(TColor color) {
  if (color == borderLinesColor_) return;
  borderLinesColor_ = color;
  Invalidate();
}

int TKorCustomPage::GetPageIndex() const {
  if (pageList_ == nullptr) return storedIndex_;
  return pageList_->IndexOfPage(this);
}

void TKorCustomPage::SetPageIndex(int value) {
  const int current = GetPageIndex();
  if (value == current) return;
  if (pageList_ != nullptr && current >= 0 && value >= 0 && value < pageList_->GetPageCount())
    pageList_->MovePage(current, value);
  storedIndex_ = value;
}

void TKorCustomPage::SetPageList(TKorCustomPageList* list) {
  if (list == pageList_) return;
  if (pageList_ != nullptr) pageList_->RemovePage(this);
  pageList_ = list;
  SetParent(list);
  if (list != nullptr) list->InsertPage(this);
}

void TKorCustomPage::ReadState(TWinControl* parent) {
  if (auto* list = dynamic_cast<TKorCustomPageList*>(parent)) SetPageList(list);
  SetParent(parent);
}

void TKorCustomPage::DoShow() {
  if (OnShow) OnShow(this);
}

void TKorCustomPage::DoHide() {
  if (OnHide) OnHide(this);
}

void TKorCustomPage::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.ClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// Children keep clear of the border lines.
void TKorCustomPage::AlignControls(TControl* control, TRect& rect) {
  if (borderLines_ & blTop) ++rect.top;
  if (borderLines_ & blBottom) --rect.bottom;
  if (borderLines_ & blLeft) ++rect.left;
  if (borderLines_ & blRight) --rect.right;
  TCustomControl::AlignControls(control, rect);
}

void TKorCustomPage::Paint() {
  const TRect rect = ClientRect();
  if (DoBeforePaint(Canvas(), rect)) DoPaint(Canvas(), rect);
  DoAfterPaint(Canvas(), rect);
}

bool TKorCustomPage::DoBeforePaint(TCanvas& canvas, const TRect& rect) {
  bool defaultDraw = true;
  if (OnBeforePaint) OnBeforePaint(this, canvas, rect, defaultDraw);
  return defaultDraw;
}

void TKorCustomPage::DoAfterPaint(TCanvas& canvas, const TRect& rect) {
  if (OnAfterPaint) OnAfterPaint(this, canvas, rect);
}

void TKorCustomPage::DoPaint(TCanvas& canvas, const TRect& rect) {
  canvas.Font().Assign(Font());
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(Color());
  // The canvas keeps its pen between paints: the design-time frame must not leave it dotted.
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetColor(borderLinesColor_);
  if (borderLines_ & blTop) {
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
  }
  if (borderLines_ & blBottom) {
    canvas.MoveTo(rect.left, rect.bottom - 1);
    canvas.LineTo(rect.right, rect.bottom - 1);
  }
  if (borderLines_ & blLeft) {
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.left, rect.bottom);
  }
  if (borderLines_ & blRight) {
    canvas.MoveTo(rect.right - 1, rect.top);
    canvas.LineTo(rect.right - 1, rect.bottom);
  }
  if (IsDesigning()) {
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(rect);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    if (pageList_ != nullptr && pageList_->ShowDesignCaption() != sdcNone) DrawDesignCaption(canvas, rect);
  }
  if (OnPaint) OnPaint(this, canvas, rect);
}

// Shows the designer which page this is: its caption, or its name when it has none.
void TKorCustomPage::DrawDesignCaption(TCanvas& canvas, const TRect& rect) {
  const std::wstring text = Caption().empty() ? Name() : Caption();
  TRect area = rect;
  ::InflateRect(&area, -4, -4);
  const UINT flags = DT_SINGLELINE | kCaptionPlacement[pageList_->ShowDesignCaption()];
  const auto draw = [&] {
    ::DrawTextW(canvas.Handle(), text.c_str(), static_cast<int>(text.size()), &area, flags);
  };
  if (Enabled()) {
    draw();
    return;
  }
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clHighlightText);
  draw();
  ::OffsetRect(&area, -1, -1);
  canvas.Font().SetColor(clGrayText);
  draw();
}

// TKorCustomPageList

TKorCustomPageList::TKorCustomPageList(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  UpdateBoundsFields(Left(), Top(), 300, 200);
}

TKorCustomPageList::~TKorCustomPageList() = default;

// The pages outlive the list (their owner frees them): they must not call back into it.
void TKorCustomPageList::BeforeDestroy() {
  ForgetPages();
  TCustomControl::BeforeDestroy();
}

void TKorCustomPageList::ForgetPages() {
  for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) (*page)->pageList_ = nullptr;
  pages_.clear();
  hiddenPages_.clear();
  activePage_ = nullptr;
}

// A hidden page that goes away is no longer kept aside.
void TKorCustomPageList::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove)
    hiddenPages_.erase(std::remove(hiddenPages_.begin(), hiddenPages_.end(), component), hiddenPages_.end());
}

int TKorCustomPageList::IndexOfPage(const TKorCustomPage* page) const {
  const auto found = std::find(pages_.begin(), pages_.end(), page);
  return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

bool TKorCustomPageList::CanChange(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  bool allowChange = true;
  if (OnChanging) OnChanging(this, index, allowChange);
  return allowChange;
}

int TKorCustomPageList::GetActivePageIndex() const {
  return activePage_ == nullptr ? -1 : IndexOfPage(activePage_);
}

void TKorCustomPageList::SetActivePageIndex(int index) {
  if (index < 0 || index >= GetPageCount()) SetActivePage(nullptr);
  else SetActivePage(GetPage(index));
}

TKorCustomPage* TKorCustomPageList::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int TKorCustomPageList::GetPageCount() const { return static_cast<int>(pages_.size()); }

std::wstring TKorCustomPageList::GetPageCaption(int index) const {
  const TKorCustomPage* page = GetPage(index);
  return page == nullptr ? std::wstring() : page->Caption();
}

void TKorCustomPageList::SetPageCaption(int index, const std::wstring& caption) {
  if (TKorCustomPage* page = GetPage(index)) page->SetCaption(caption);
}

TKorPageClass TKorCustomPageList::GetPageClass() const {
  return {L"TKorCustomPage", [](TComponent* owner) -> TKorCustomPage* { return new TKorCustomPage(owner); }};
}

// The switch. Outside loading, OnChanging may refuse it; a focused control inside the page that
// is left keeps the switch from happening when it refuses to give up the focus. A page that can no
// longer take the focus (RemovePage hid it already, or it is disabled) is left without asking its
// controls, since giving it the focus would throw; the focus then moves on as if the page had it,
// rather than staying on a control that is about to be hidden.
void TKorCustomPageList::SetActivePage(TKorCustomPage* page) {
  if (!IsLoading() && !CanChange(IndexOfPage(page))) return;
  if (pages_.empty()) activePage_ = nullptr;
  if (page == nullptr || page->pageList_ != this) return;
  TCustomForm* form = GetParentForm(this);
  bool focusStranded = false;
  if (form != nullptr && activePage_ != nullptr && activePage_->ContainsControl(form->ActiveControl())) {
    if (activePage_->CanFocus()) {
      form->SetActiveControl(activePage_);
      if (form->ActiveControl() != activePage_) return;
    } else {
      focusStranded = activePage_ != page;
    }
  }
  page->BringToFront();
  page->SetVisible(true);
  if (form != nullptr && activePage_ != nullptr && (form->ActiveControl() == activePage_ || focusStranded)) {
    if (page->CanFocus()) form->SetActiveControl(page);
    else form->SetActiveControl(this);
  }
  page->Repaint();
  if (activePage_ != nullptr && activePage_ != page) activePage_->SetVisible(false);
  if (page != activePage_) {
    activePage_ = page;
    if (!IsLoading()) Change();
  }
  if (form != nullptr && form->ActiveControl() == activePage_) SelectFirst(*form, *activePage_);
}

void TKorCustomPageList::Change() {
  if (OnChange) OnChange(this);
}

void TKorCustomPageList::InsertPage(TKorCustomPage* page) {
  if (page == nullptr || IndexOfPage(page) >= 0) return;
  pages_.push_back(page);
}

void TKorCustomPageList::RemovePage(TKorCustomPage* page) {
  if (page == nullptr) return;
  TKorCustomPage* next = FindNextPage(page, !IsDesigning());
  if (next == page) next = nullptr;
  page->SetVisible(false);
  page->pageList_ = nullptr;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  SetActivePage(next);
  if (activePage_ == page || activePage_ == nullptr) activePage_ = pages_.empty() ? nullptr : pages_.front();
}

void TKorCustomPageList::DropPage(TKorCustomPage* page) {
  page->pageList_ = nullptr;
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  if (activePage_ == page) activePage_ = pages_.empty() ? nullptr : pages_.front();
}

TKorCustomPage* TKorCustomPageList::FindNextPage(TKorCustomPage* page, bool acceptDisabled) const {
  const int count = GetPageCount();
  if (count == 0) return nullptr;
  int start = IndexOfPage(page);
  if (start < 0) start = count - 1;
  int index = start;
  do {
    index = (index + 1) % count;
    TKorCustomPage* candidate = pages_[static_cast<size_t>(index)];
    if (acceptDisabled || candidate->Enabled()) return candidate;
  } while (index != start);
  return nullptr;
}

TKorCustomPage* TKorCustomPageList::HidePage(TKorCustomPage* page) {
  if (page == nullptr || page->pageList_ != this) return nullptr;
  if (page == activePage_) {
    SelectNextPage();
    if (page == activePage_) SetActivePage(nullptr);
  }
  const int index = page->GetPageIndex();
  page->SetPageList(nullptr);
  page->storedIndex_ = index;
  hiddenPages_.push_back(page);
  // A page kept aside may be destroyed by its owner before it comes back.
  FreeNotification(page);
  return page;
}

TKorCustomPage* TKorCustomPageList::ShowPage(TKorCustomPage* page, int index) {
  if (page == nullptr || page->pageList_ != nullptr) return nullptr;
  const int stored = page->storedIndex_;
  page->SetPageList(this);
  page->SetParent(this);
  if (index >= 0) page->SetPageIndex(index);
  else if (stored >= 0) page->SetPageIndex(stored);
  const auto hidden = std::find(hiddenPages_.begin(), hiddenPages_.end(), page);
  if (hidden != hiddenPages_.end()) {
    hiddenPages_.erase(hidden);
    RemoveFreeNotification(page);
  }
  return page;
}

void TKorCustomPageList::AddPage(const std::wstring& caption) {
  const TKorPageClass pageClass = GetPageClass();
  // Without an owner of its own, the list owns the page, so that it is freed with the list.
  TComponent* pageOwner = Owner() != nullptr ? Owner() : this;
  TKorCustomPage* page = pageClass.Create(pageOwner);
  page->SetCaption(caption);
  const std::wstring base = std::wstring(pageClass.ClassName).substr(1);
  for (int number = 1;; ++number) {
    const std::wstring name = base + std::to_wstring(number);
    const bool taken = pageOwner->FindComponent(name) != nullptr ||
                       (Owner() == nullptr && Application != nullptr && Application->FindComponent(name) != nullptr);
    if (!taken) {
      page->SetName(name);
      break;
    }
  }
  page->SetPageList(this);
}

void TKorCustomPageList::DeletePage(int index) {
  if (TKorCustomPage* page = GetPage(index)) TComponent::Free(page);
}

void TKorCustomPageList::MovePage(int curIndex, int newIndex) {
  const int count = GetPageCount();
  for (int index : {curIndex, newIndex})
    if (index < 0 || index >= count)
      throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  TKorCustomPage* page = pages_[static_cast<size_t>(curIndex)];
  pages_.erase(pages_.begin() + curIndex);
  pages_.insert(pages_.begin() + newIndex, page);
}

void TKorCustomPageList::SelectNextPage() {
  const int index = GetActivePageIndex();
  const int count = GetPageCount();
  if (index < count - 1 && count > 1) SetActivePageIndex(index + 1);
  else if (count > 0) SetActivePageIndex(0);
  else SetActivePageIndex(-1);
}

void TKorCustomPageList::SetPropagateEnable(bool propagate) {
  if (propagate == propagateEnable_) return;
  propagateEnable_ = propagate;
  if (!propagate) return;
  const bool enabled = Enabled();
  const std::function<void(TWinControl&)> pass = [&](TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* control = parent.Controls(i);
      control->SetEnabled(enabled);
      if (auto* container = dynamic_cast<TWinControl*>(control)) pass(*container);
    }
  };
  pass(*this);
}

void TKorCustomPageList::SetShowDesignCaption(TKorShowDesignCaption placement) {
  if (placement == showDesignCaption_) return;
  showDesignCaption_ = placement;
  if (HandleAllocated() && IsDesigning())
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TKorCustomPageList::Loaded() {
  TCustomControl::Loaded();
  if (!pages_.empty() && activePage_ == nullptr) SetActivePage(pages_.front());
}

void TKorCustomPageList::ShowControl(TControl* control) {
  if (auto* page = dynamic_cast<TKorCustomPage*>(control)) SetActivePage(page);
  TCustomControl::ShowControl(control);
}

bool TKorCustomPageList::DecidesVisibilityOf(const TControl* child) const {
  const auto* page = dynamic_cast<const TKorCustomPage*>(child);
  return page != nullptr && IndexOfPage(page) >= 0;
}

// At design time an empty list shows where it is.
void TKorCustomPageList::Paint() {
  if (!IsDesigning() || !pages_.empty()) return;
  TCanvas& canvas = Canvas();
  canvas.Pen().SetStyle(psDot);
  canvas.Pen().SetColor(clBlack);
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(ClientRect());
}

// The designer lets the active page take the mouse, so its children can be picked.
void TKorCustomPageList::CMDesignHitTest(TMessage& message) {
  TCustomControl::CMDesignHitTest(message);
  if (activePage_ == nullptr) return;
  const POINT point{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  const TRect bounds = activePage_->BoundsRect();
  if (::PtInRect(&bounds, point)) message.Result = 1;
}

void TKorCustomPageList::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  const std::vector<TKorCustomPage*> pages = pages_;
  for (TKorCustomPage* page : pages) proc(page);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    const bool isPage = std::find(pages.begin(), pages.end(), control) != pages.end();
    if (!isPage && control->Owner() == root) proc(control);
  }
}

// TKorPageList

TKorPageClass TKorPageList::GetPageClass() const {
  return {L"TKorStandardPage", [](TComponent* owner) -> TKorCustomPage* { return new TKorStandardPage(owner); }};
}
