#pragma once
// The page list: a tab-less notebook. A container holds an ordered list of pages and shows one of
// them, the active page, filling it; the others are invisible. A page's index is its position in
// the list. The wizard stacks its steps as pages of one list and moves between them by setting
// the active page.
//
// Layouts are built in code as a form file would be read: while the owner is loading, pages join
// their list with ReadState in page order and the active page is set without asking OnChanging and
// without firing OnChange; Loaded activates the first page when none was set.
//
// Error policy: out-of-range indexes are refused quietly (none, the empty string, no change),
// except MovePage, which throws vcl::EListError as a list would.

#include "KorBorderLines.h"
#include "vcl/Controls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TKorCustomPageList;

// Where pages show their caption at design time.
enum TKorShowDesignCaption : std::uint8_t {
  sdcNone,
  sdcTopLeft,
  sdcTopCenter,
  sdcTopRight,
  sdcLeftCenter,
  sdcCenter,
  sdcRightCenter,
  sdcBottomLeft,
  sdcBottomCenter,
  sdcBottomRight,
  sdcRunTime,
};

using TKorPagePaintEvent = std::function<void(vcl::TObject* sender, vcl::TCanvas& canvas, const vcl::TRect& rect)>;
// DefaultDraw starts true; a handler that clears it replaces the page's own drawing.
using TKorPageCanPaintEvent =
    std::function<void(vcl::TObject* sender, vcl::TCanvas& canvas, const vcl::TRect& rect, bool& defaultDraw)>;
// AllowChange starts true; a handler that clears it refuses the switch to the page at pageIndex.
using TKorPageChangingEvent = std::function<void(vcl::TObject* sender, int pageIndex, bool& allowChange)>;

// One page: a client-aligned container, invisible until its list makes it the active page, with
// optional one-pixel lines along its edges.
class TKorCustomPage : public vcl::TCustomControl {
public:
  VCL_CLASS_NAME(TKorCustomPage)
  explicit TKorCustomPage(vcl::TComponent* owner);
  ~TKorCustomPage() override;

  TBorderLines BorderLines() const { return borderLines_; }
  void SetBorderLines(TBorderLines lines);
  vcl::TColor BorderLinesColor() const { return borderLinesColor_; }
  void SetBorderLinesColor(vcl::TColor color);

  // The list the page belongs to (also its parent), or none.
  TKorCustomPageList* PageList() const { return pageList_; }
  virtual void SetPageList(TKorCustomPageList* list);
  // The position in the list; without a list, the index remembered for when it joins one.
  virtual int GetPageIndex() const;
  virtual void SetPageIndex(int value);
  int PageIndex() const { return GetPageIndex(); }

  // Joins `parent` as reading a form file does: a page list takes the page as its next page.
  void ReadState(vcl::TWinControl* parent);

  // Fire OnShow and OnHide; the list's switching does not call them.
  virtual void DoShow();
  virtual void DoHide();

  TKorPageCanPaintEvent OnBeforePaint;
  TKorPagePaintEvent OnPaint;
  TKorPagePaintEvent OnAfterPaint;
  vcl::TNotifyEvent OnHide;
  vcl::TNotifyEvent OnShow;

protected:
  // Draws the border lines, at design time the frame and caption, then fires OnPaint.
  virtual void DoPaint(vcl::TCanvas& canvas, const vcl::TRect& rect);
  // Asks OnBeforePaint whether the page draws itself; true unless a handler said no.
  virtual bool DoBeforePaint(vcl::TCanvas& canvas, const vcl::TRect& rect);
  virtual void DoAfterPaint(vcl::TCanvas& canvas, const vcl::TRect& rect);

  void Paint() override;
  void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
  void CreateParams(vcl::TCreateParams& params) override;
  void BeforeDestroy() override;

private:
  friend class TKorCustomPageList;
  void DrawDesignCaption(vcl::TCanvas& canvas, const vcl::TRect& rect);

  TBorderLines borderLines_ = 0;
  vcl::TColor borderLinesColor_ = vcl::clGray;
  TKorCustomPageList* pageList_ = nullptr;
  int storedIndex_ = -1;
};

// The page of TKorPageList.
class TKorStandardPage : public TKorCustomPage {
public:
  VCL_CLASS_NAME(TKorStandardPage)
  using TKorCustomPage::TKorCustomPage;
};

// What AddPage makes: a page class's name and a way to create one.
struct TKorPageClass {
  const wchar_t* ClassName;
  TKorCustomPage* (*Create)(vcl::TComponent* owner);
};

// Lets other code (a designer's page editor, say) manage a page list's pages. Components are not
// reference counted, their owner ends their life, so it has no query, add-ref and release.
class IKorPageListEditor {
public:
  virtual bool CanChange(int index) = 0;
  virtual void SetActivePageIndex(int index) = 0;
  virtual int GetPageCount() const = 0;
  virtual std::wstring GetPageCaption(int index) const = 0;
  virtual void AddPage(const std::wstring& caption) = 0;
  virtual void DeletePage(int index) = 0;
  virtual void MovePage(int curIndex, int newIndex) = 0;
  virtual void SetPageCaption(int index, const std::wstring& caption) = 0;

protected:
  virtual ~IKorPageListEditor() = default;
};

// {FED5FADA-2F6F-4501-8587-53D14CB87C6E}
inline constexpr GUID IID_IKorPageListEditor = {
    0xFED5FADA, 0x2F6F, 0x4501, {0x85, 0x87, 0x53, 0xD1, 0x4C, 0xB8, 0x7C, 0x6E}};

class TKorCustomPageList : public vcl::TCustomControl, public IKorPageListEditor {
public:
  VCL_CLASS_NAME(TKorCustomPageList)
  explicit TKorCustomPageList(vcl::TComponent* owner);
  ~TKorCustomPageList() override;

  // Whether the page at `index` may become the active page: never out of range, else OnChanging.
  bool CanChange(int index) override;
  virtual int GetActivePageIndex() const;
  void SetActivePageIndex(int index) override;
  virtual TKorCustomPage* GetPage(int index) const;
  int GetPageCount() const override;
  std::wstring GetPageCaption(int index) const override;
  void SetPageCaption(int index, const std::wstring& caption) override;
  // The class AddPage makes.
  virtual TKorPageClass GetPageClass() const;
  // Makes `page` the one page shown (see the .cpp for the order of the steps).
  virtual void SetActivePage(TKorCustomPage* page);
  // Appends a page that joins the list.
  virtual void InsertPage(TKorCustomPage* page);
  // Takes a page out of the list and activates the next one.
  virtual void RemovePage(TKorCustomPage* page);
  // Takes a page of this list out and keeps it aside; returns it, or none when refused.
  virtual TKorCustomPage* HidePage(TKorCustomPage* page);
  // Puts a free page (a hidden one, say) back, at `index` or else where it was; returns it or none.
  virtual TKorCustomPage* ShowPage(TKorCustomPage* page, int index);

  // Creates a page of GetPageClass named after its class (KorStandardPage1, 2, ...) and appends it.
  void AddPage(const std::wstring& caption) override;
  void DeletePage(int index) override;
  void MovePage(int curIndex, int newIndex) override;
  // Activates the page after the active one, the first after the last.
  void SelectNextPage();
  // The page after `page` in cyclic order that is accepted (enabled, unless acceptDisabled).
  TKorCustomPage* FindNextPage(TKorCustomPage* page, bool acceptDisabled) const;

  TKorCustomPage* ActivePage() const { return activePage_; }
  int PageCount() const { return GetPageCount(); }

  bool PropagateEnable() const { return propagateEnable_; }
  // Turning it on gives every descendant control the list's Enabled, once.
  void SetPropagateEnable(bool propagate);
  TKorShowDesignCaption ShowDesignCaption() const { return showDesignCaption_; }
  void SetShowDesignCaption(TKorShowDesignCaption placement);

  vcl::TNotifyEvent OnChange;
  TKorPageChangingEvent OnChanging;

  // What a form file stores: the pages in page order, then the other children of `root`.
  void GetChildren(const std::function<void(vcl::TComponent*)>& proc, vcl::TComponent* root) override;

protected:
  // Fires OnChange after the active page changed.
  virtual void Change();

  void Loaded() override;
  // A page brought into view becomes the active page, unless OnChanging refuses the switch.
  void ShowControl(vcl::TControl* control) override;
  // Its pages show when active: one page is visible at a time.
  bool DecidesVisibilityOf(const vcl::TControl* child) const override;
  void Paint() override;
  void CMDesignHitTest(vcl::TMessage& message) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void BeforeDestroy() override;

private:
  friend class TKorCustomPage;
  int IndexOfPage(const TKorCustomPage* page) const;
  // A page leaves while its owner is being destroyed: no switching, no events.
  void DropPage(TKorCustomPage* page);
  void ForgetPages();

  std::vector<TKorCustomPage*> pages_;
  TKorCustomPage* activePage_ = nullptr;
  bool propagateEnable_ = false;
  TKorShowDesignCaption showDesignCaption_ = sdcCenter;
  std::vector<TKorCustomPage*> hiddenPages_;
};

// The page list of forms: its pages are TKorStandardPage.
class TKorPageList : public TKorCustomPageList {
public:
  VCL_CLASS_NAME(TKorPageList)
  using TKorCustomPageList::TKorCustomPageList;
  TKorPageClass GetPageClass() const override;
};
