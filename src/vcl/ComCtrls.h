#pragma once
// The common controls the forms use: a rich edit that holds a log of coloured lines, and a tree
// view with item and state images. Both are the system's own windows (superclassed), so the
// keyboard, a screen reader and other programs see real ones.

#include "Controls.h"
#include "ImgList.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace vcl {

// Rich edit

// The rich edit took no more text (out of memory or resources). A log may drop the line and go on.
class ERichEditOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// How some text is drawn.
struct TTextAttributes {
  TColor Color;
  TFontStyles Style;
};

class TRichEdit;

// The lines of a rich edit, read back from the control.
class TRichEditLines {
public:
  int Count() const;
  std::wstring Strings(int index) const;
  std::wstring operator[](int index) const { return Strings(index); }

private:
  friend class TRichEdit;
  explicit TRichEditLines(TRichEdit& edit) : edit_(edit) {}
  TRichEdit& edit_;
};

// A log of lines, each in its own colour and style, that the user reads but does not edit. A line
// longer than the control is wide wraps onto further rows; the newest stays scrolled into view. A burst of appended lines is drawn once, when
// the messages waiting have been handled: the control does not redraw for every line. The lines
// live in the window: a new window (Clear, another parent) starts empty.
class TRichEdit : public TWinControl {
public:
  VCL_CLASS_NAME(TRichEdit)
  explicit TRichEdit(TComponent* owner);
  // Throws EInvalidOperation when the system's rich edit library cannot be loaded, as making a
  // rich edit's window then would: a program can find it out before it shows anything.
  static void CheckLibrary();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Adds a line at the end, in the control's font (a line break inside `text` starts another
  // line). Throws ERichEditOutOfResources when the control refuses it, and then holds no part of it.
  void AppendLine(const std::wstring& text);
  // Formats the text of the last AppendLine (not the break before it): `style` of fsBold,
  // fsItalic, fsUnderline, fsStrikeOut; `color`, or clNone to leave the colour as it is. After a
  // refused line, or none, it formats nothing.
  void FormatLastLine(TFontStyles style, TColor color);
  // Empties the log (a fresh window: deleting thousands of formatted lines takes seconds).
  void Clear();

  TRichEditLines& Lines() { return lines_; }
  // How character `column` of line `line` is drawn.
  TTextAttributes CharAttributes(int line, int column);

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;

private:
  friend class TRichEditLines;
  // Holds the drawing back until the messages waiting now have been handled.
  void SuspendRedrawForBatch();
  void EndBatch();
  void SetDefaultFormat();
  void SelectRange(int start, int end);
  // The end of the text, where the next line goes.
  int TextEnd();
  [[noreturn]] void LineIndexError(int index) const;

  TRichEditLines lines_{*this};
  bool readOnly_ = true;
  static constexpr int kNoLine = -1;
  std::vector<int> lineStarts_;  // position of each line's first character
  int lastAppendStart_ = kNoLine;
  bool insertFormatDirty_ = false;  // the text at the end is formatted: the next line must not inherit it
  bool batching_ = false;
};

// Tree view

class TTreeNodes;
class TTreeView;

// One item of a tree view. Its owner (the tree's Items) keeps it; the window shows it.
class TTreeNode {
public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeView& TreeView() const;
  const std::wstring& Text() const { return text_; }
  void SetText(const std::wstring& text);
  // Indexes into the tree's Images: shown normally, and while the node is selected (-1: none).
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int index);
  // Index into the tree's StateImages, 1 to 15 (image 0 is never drawn), or -1: none.
  int StateIndex() const;
  void SetStateIndex(int index);

  TTreeNode* Parent() const { return parent_; }
  // 0 for a top-level node.
  int Level() const;
  int Count() const { return static_cast<int>(children_.size()); }
  bool HasChildren() const { return !children_.empty(); }
  TTreeNode* Item(int index) const;
  // The place among its parent's children.
  int Index() const;
  // The place in tree order (each node followed by its children), from 0.
  int AbsoluteIndex() const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in tree order, or none.
  TTreeNode* GetNext() const;

  bool Expanded() const;
  void SetExpanded(bool expanded);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool selected);

  HTREEITEM ItemId() const { return item_; }
  void* Data = nullptr;

private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeNode(TTreeNodes& owner, TTreeNode* parent, std::wstring text);
  std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;
  // Writes the fields of `mask` into the window's item.
  void UpdateItem(UINT mask);

  TTreeNodes& owner_;
  TTreeNode* parent_;
  std::vector<std::unique_ptr<TTreeNode>> children_;
  HTREEITEM item_ = nullptr;
  std::wstring text_;
  int imageIndex_ = -1;
  int selectedIndex_ = -1;
  int stateIndex_ = -1;
  bool expanded_ = false;  // kept while there is no window
};

// The nodes of a tree view, in tree order.
class TTreeNodes {
public:
  explicit TTreeNodes(TTreeView& owner) : owner_(owner) {}
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  TTreeView& Owner() const { return owner_; }
  // Every node, at every level.
  int Count() const;
  // The node at `index` in tree order; throws EListError outside them.
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
  // A node after the last of `sibling`'s siblings (a top-level node without one).
  TTreeNode* Add(TTreeNode* sibling, const std::wstring& text);
  // A node after the last child of `parent` (a top-level node without one).
  TTreeNode* AddChild(TTreeNode* parent, const std::wstring& text);
  // Removes the node and its children.
  void Delete(TTreeNode* node);
  void Clear();
  // The window is not redrawn between BeginUpdate and the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // The node shown as `item`, or none.
  TTreeNode* GetNode(HTREEITEM item) const;

private:
  friend class TTreeNode;
  friend class TTreeView;
  TTreeNode* Insert(TTreeNode* parent, const std::wstring& text);
  void InsertIntoWindow(TTreeNode& node);
  void InsertAllIntoWindow(std::vector<std::unique_ptr<TTreeNode>>& nodes);
  void ForgetWindowItems(std::vector<std::unique_ptr<TTreeNode>>& nodes);

  TTreeView& owner_;
  std::vector<std::unique_ptr<TTreeNode>> roots_;
  int updateCount_ = 0;
};

// Where a point lies on a tree view.
enum THitTest : std::uint16_t {
  htAbove = 1 << 0,
  htBelow = 1 << 1,
  htNowhere = 1 << 2,
  htOnItem = 1 << 3,  // on its icon, state icon or label
  htOnButton = 1 << 4,
  htOnIcon = 1 << 5,
  htOnIndent = 1 << 6,
  htOnLabel = 1 << 7,
  htOnRight = 1 << 8,
  htOnStateIcon = 1 << 9,
  htToLeft = 1 << 10,
  htToRight = 1 << 11,
};
using THitTests = std::uint16_t;

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

// A tree of nodes with item images and state images (the check boxes of a list to tick). Read-only
// by default: labels cannot be edited. OnMouseDown fires after the tree has selected the node
// pressed.
class TTreeView : public TWinControl {
public:
  VCL_CLASS_NAME(TTreeView)
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;

  TTreeNodes& Items() { return items_; }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  // The images the nodes' StateIndex picks.
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* images);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // How far each level is indented, in pixels; 0: the system's width.
  int Indent() const { return indent_; }
  void SetIndent(int indent);
  // A margin of the tree's colour around its items, inside its sunken edge.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);

  THitTests GetHitTestInfoAt(int x, int y);
  // The node on the row at client point (x, y), or none.
  TTreeNode* GetNodeAt(int x, int y);
  void FullExpand();
  void FullCollapse();

  // The selected node changed (also by the keyboard).
  TTVChangedEvent OnChange;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CNNotify(TMessage& message);
  void SetImageList(TImageList*& field, TImageList* images, WPARAM which);
  void ApplyBackgroundColor();
  void WMNCCalcSize(TMessage& message);
  void WMNCPaint(TMessage& message);

  TTreeNodes items_{*this};
  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  bool readOnly_ = true;
  int indent_ = 0;
  int borderWidth_ = 0;
  TTreeNode* savedSelection_ = nullptr;  // kept while the window is remade
};

}  // namespace vcl
