// The rich-text log, on the newest rich edit the system has and drawn once per burst of lines; and
// the tree view, whose nodes outlive its window.

#include "ComCtrls.h"

#include "Forms.h"
#include "OwnedHandle.h"

#include <richedit.h>

#include <algorithm>
#include <utility>

namespace vcl {

// Rich edit

namespace {

// Posted when a burst of lines begins; handled once the messages before it are done.
constexpr UINT CM_LOGBATCHDONE = CM_BASE + 0x80;

// The rich edit library, loaded from the system folder once for the program's life: the newest
// (msftedit), else riched20. Its window class is the one a rich edit builds on.
class TRichEditLibrary {
public:
  // The first candidate that loads wins, so msftedit is tried before riched20. When neither loads,
  // className_ stays null, and TRichEdit::CheckLibrary turns that into an exception.
  TRichEditLibrary() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // The returned length counts the characters written only when it is below MAX_PATH. A larger
    // value is the buffer size needed, and taking that many characters would read past the array.
    const std::wstring system(folder, length < MAX_PATH ? length : 0);
    constexpr std::pair<const wchar_t*, const wchar_t*> kCandidates[] = {{L"msftedit.dll", L"RICHEDIT50W"},
                                                                         {L"riched20.dll", L"RichEdit20W"}};
    for (const auto& [file, windowClass] : kCandidates) {
      TModuleHandle module(::LoadLibraryW((system + L"\\" + file).c_str()));
      if (module) {
        // The module is kept because the window class lives in the library: unloading it would
        // take the class away from the windows built on it.
        module_ = std::move(module);
        className_ = windowClass;
        return;
      }
    }
  }
  const wchar_t* ClassName() const { return className_; }

private:
  TModuleHandle module_;
  const wchar_t* className_ = nullptr;
};

const wchar_t* RichEditClassName() {
  // Built at the first call and kept, so a failed load is remembered too and is not tried again.
  static const TRichEditLibrary library;
  return library.ClassName();
}

DWORD EffectsOf(TFontStyles style) {
  DWORD effects = 0;
  if (style & fsBold) effects |= CFE_BOLD;
  if (style & fsItalic) effects |= CFE_ITALIC;
  if (style & fsUnderline) effects |= CFE_UNDERLINE;
  if (style & fsStrikeOut) effects |= CFE_STRIKEOUT;
  return effects;
}

// The reverse of EffectsOf, for formats read back from the control. Effects other than these four
// are dropped.
TFontStyles StyleOf(DWORD effects) {
  TFontStyles style = 0;
  if (effects & CFE_BOLD) style |= fsBold;
  if (effects & CFE_ITALIC) style |= fsItalic;
  if (effects & CFE_UNDERLINE) style |= fsUnderline;
  if (effects & CFE_STRIKEOUT) style |= fsStrikeOut;
  return style;
}

// A character format of a style and, unless clNone, a colour.
CHARFORMAT2W FormatOf(TFontStyles style, TColor color) {
  // dwMask names what the control is to take from the format. The four style bits are always in
  // it, so a style that is absent is switched off and not left as it was. Without CFM_COLOR the
  // text keeps the colour it has.
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  format.dwEffects = EffectsOf(style);
  if (color != clNone) {
    format.dwMask |= CFM_COLOR;
    format.crTextColor = ColorToRGB(color);
  }
  return format;
}

// Line breaks of any kind become the rich edit's own (one CR); `starts` gets the offset of each
// line's first character.
std::wstring WithParagraphBreaks(const std::wstring& text, std::wstring prefix, std::vector<int>& starts) {
  // The prefix counts in the offsets. With the prefix "\r", the text "a\r\nb" becomes "\ra\rb" and
  // `starts` gets 1 and 3. An empty text still gives one start, and a break at the very end adds
  // an empty last line.
  std::wstring result = std::move(prefix);
  result.reserve(result.size() + text.size());
  starts.push_back(static_cast<int>(result.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c != L'\r' && c != L'\n') {
      result += c;
      continue;
    }
    // CR followed by LF is one break, so the LF is skipped. LF followed by CR counts as two.
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    result += L'\r';
    starts.push_back(static_cast<int>(result.size()));
  }
  return result;
}

}  // namespace

// A line here is a line that was appended, not a row on the screen: a long one that wraps still
// counts once.
int TRichEditLines::Count() const { return static_cast<int>(edit_.lineStarts_.size()); }

std::wstring TRichEditLines::Strings(int index) const {
  if (index < 0 || index >= Count()) edit_.LineIndexError(index);
  const auto i = static_cast<size_t>(index);
  const int start = edit_.lineStarts_[i];
  const int end = i + 1 < edit_.lineStarts_.size() ? edit_.lineStarts_[i + 1] - 1 : edit_.TextEnd();
  // One character more than the line, for the terminating null that EM_GETTEXTRANGE writes. The
  // resize below cuts the string to the count copied.
  std::wstring text(static_cast<size_t>(end - start) + 1, L'\0');
  TEXTRANGEW range{{start, end}, text.data()};
  const auto copied = ::SendMessageW(edit_.Handle(), EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
  text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
  return text;
}

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner) {
  ControlStyle &= ~static_cast<TControlStyle>(csClickEvents | csSetCaption);
  TabStop = true;
  SetColor(clWindow);
  UpdateBoundsFields(0, 0, 185, 89);
}

void TRichEdit::CheckLibrary() {
  if (RichEditClassName() == nullptr)
    throw EInvalidOperation(L"Impossible de charger la biblioth\u00e8que du contr\u00f4le d'\u00e9dition enrichie");
}

void TRichEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // Must come before the class name is used, since that name is null when no library could be
  // loaded.
  CheckLibrary();
  CreateSubClass(params, RichEditClassName());
  params.Style |= WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  // Covers the window being created; SetReadOnly switches one that already exists.
  if (readOnly_) params.Style |= ES_READONLY;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TRichEdit::CreateWindowHandleDone() {
  HWND window = Handle();
  // A log keeps no undo history and has no length limit. It wraps its lines at its width: a log
  // without a horizontal scroll bar that scrolled sideways to show one long line would hide the
  // beginning of every other line.
  ::SendMessageW(window, EM_SETUNDOLIMIT, 0, 0);
  ::SendMessageW(window, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  ::SendMessageW(window, EM_SETTARGETDEVICE, 0, 0);
  ::SendMessageW(window, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
  SetDefaultFormat();
  // The offsets describe the text of one window, so they start afresh with a new one. With no line
  // held, the next AppendLine puts no CR in front of its text.
  lineStarts_.clear();
  lastAppendStart_ = kNoLine;
  insertFormatDirty_ = false;
  batching_ = false;
}

void TRichEdit::DestroyWnd() {
  // The posted CM_LOGBATCHDONE is lost with its window. A flag left set would make
  // SuspendRedrawForBatch believe that a message is still on its way.
  batching_ = false;
  TWinControl::DestroyWnd();
}

void TRichEdit::SetDefaultFormat() {
  // Takes only the style and colour from Font(); face and size are not in the mask.
  CHARFORMAT2W format = FormatOf(Font().Style(), Font().Color());
  ::SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

void TRichEdit::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  if (HandleAllocated()) ::SendMessageW(Handle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void TRichEdit::SelectRange(int start, int end) {
  CHARRANGE range{start, end};
  ::SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

int TRichEdit::TextEnd() {
  // Counts characters in UTF-16 (code page 1200) with a break as one character, the same measure
  // as lineStarts_ and the selection offsets.
  GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<int>(::SendMessageW(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
}

// Drawing every line as it comes costs about 10 ms a line; one drawing for the whole burst, once
// the program is back in its message loop, costs next to nothing.
void TRichEdit::SuspendRedrawForBatch() {
  // One message is enough for a burst: the lines that follow find drawing already held back.
  if (batching_) return;
  HWND window = Handle();
  ::SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  // If the message cannot be posted, nothing would ever switch drawing on again, so it is switched
  // back at once and the line is simply drawn as it comes.
  batching_ = ::PostMessageW(window, CM_LOGBATCHDONE, 0, 0) != FALSE;
  if (!batching_) ::SendMessageW(window, WM_SETREDRAW, TRUE, 0);
}

void TRichEdit::EndBatch() {
  // Without a pending batch there is nothing to undo, so a message that comes late is harmless to
  // the window's drawing state.
  if (!batching_ || !HandleAllocated()) return;
  batching_ = false;
  HWND window = Handle();
  ::SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  // The control may or may not have followed its caret while its drawing was held back.
  ::SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  ::RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

void TRichEdit::AppendLine(const std::wstring& text) {
  HWND window = Handle();
  std::vector<int> starts;
  // Each line but the first brings the CR that separates it from the one before. The text
  // therefore never ends with a break added here, and the last line ends at TextEnd.
  const std::wstring inserted = WithParagraphBreaks(text, lineStarts_.empty() ? L"" : L"\r", starts);
  SuspendRedrawForBatch();
  SelectRange(-1, -1);
  // The selection is read back to learn the real offset at which the text goes in; the length
  // check and the new line starts are both counted from it.
  CHARRANGE before{};
  ::SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&before));
  if (insertFormatDirty_) {
    // Text typed at the end takes the format of the character before it: the last line's.
    CHARFORMAT2W format = FormatOf(Font().Style(), Font().Color());
    ::SendMessageW(window, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    insertFormatDirty_ = false;
  }
  ::SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(inserted.c_str()));
  CHARRANGE after{};
  ::SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&after));
  // The caret must have moved by exactly the inserted length. If the text went in at 10 and has 4
  // characters, the caret must be at 14; less means that the control ran out of room.
  const int end = before.cpMin;
  if (after.cpMin != end + static_cast<int>(inserted.size())) {
    // What part of the line went in comes out again, so the lines held stay whole.
    if (after.cpMin > end) {
      SelectRange(end, after.cpMin);
      ::SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    }
    // Keeps a later FormatLastLine from restyling an earlier line in place of the one that failed.
    // lineStarts_ has not been touched yet, so it still matches the text.
    lastAppendStart_ = kNoLine;
    throw ERichEditOutOfResources(L"Ressources insuffisantes pour ajouter une ligne au journal");
  }
  // The starts were relative to the inserted string and become offsets in the whole text. With the
  // insertion at 10 and starts 1 and 3, lines begin at 11 and 13.
  for (const int start : starts) lineStarts_.push_back(end + start);
  // The first start lies after the leading CR, so FormatLastLine leaves the previous line's break
  // alone.
  lastAppendStart_ = end + starts.front();
}

void TRichEdit::FormatLastLine(TFontStyles style, TColor color) {
  // Nothing has been appended since the window was made or the log cleared, or the last append
  // failed.
  if (lastAppendStart_ == kNoLine) return;
  SuspendRedrawForBatch();
  const int end = TextEnd();
  // Runs from the start of the last append to the end of the text. A text with several breaks is
  // therefore formatted as a whole, not just its final line.
  SelectRange(lastAppendStart_, end);
  CHARFORMAT2W format = FormatOf(style, color);
  ::SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SelectRange(end, end);
  // The next text would inherit this format, so AppendLine must first put the font's own back.
  insertFormatDirty_ = true;
}

void TRichEdit::Clear() {
  // The text goes with the old window. The resets below repeat those of CreateWindowHandleDone, so
  // the log counts as empty whether or not a new window was made.
  RecreateWnd();
  lineStarts_.clear();
  lastAppendStart_ = kNoLine;
  insertFormatDirty_ = false;
}

TTextAttributes TRichEdit::CharAttributes(int line, int column) {
  // Checks the line index as well, which makes the lineStarts_ access below valid. The column is
  // then checked against the line's text without its break.
  const std::wstring text = lines_.Strings(line);
  if (column < 0 || column >= static_cast<int>(text.size()))
    throw EListError(L"Index de caract\u00e8re hors limites (" + std::to_wstring(column) + L")");
  HWND window = Handle();
  // A character's format can only be read through the selection, so the current one is saved here
  // and restored after the query.
  CHARRANGE saved{};
  ::SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  const int position = lineStarts_[static_cast<size_t>(line)] + column;
  // Exactly one character is selected, so the answer cannot be a mix of several formats.
  SelectRange(position, position + 1);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  ::SendMessageW(window, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  ::SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  // With automatic colour crTextColor means nothing, and the control draws in the system's window
  // text colour.
  const TColor color = (format.dwEffects & CFE_AUTOCOLOR) ? ::GetSysColor(COLOR_WINDOWTEXT) : format.crTextColor;
  return TTextAttributes{color, StyleOf(format.dwEffects)};
}

void TRichEdit::LineIndexError(int index) const {
  throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
}

void TRichEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // When the end is put off, batching_ stays set, so lines added meanwhile post no second
    // message.
    case CM_LOGBATCHDONE:
      // Between repaints the batch goes on: ending it costs nearly as much as drawing the lines,
      // and nothing would be drawn before the next repaint anyway.
      if (Application != nullptr && Application->BetweenRepaints())
        Application->PostAtNextRepaint(Handle(), CM_LOGBATCHDONE);
      else
        EndBatch();
      break;
    case WM_GETDLGCODE:
      // The inherited answer is needed first, because the flags are taken out of it.
      TWinControl::Dispatch(message);
      // A log the user cannot edit lets Tab move on and Enter reach the form's default button.
      if (readOnly_) message.Result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
      break;
    default:
      TWinControl::Dispatch(message);
      break;
  }
}

void TRichEdit::CMColorChanged(TMessage& message) {
  TWinControl::CMColorChanged(message);
  if (HandleAllocated())
    ::SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
}

void TRichEdit::CMFontChanged(TMessage& message) {
  TWinControl::CMFontChanged(message);
  if (HandleAllocated()) SetDefaultFormat();
}

// Tree view

namespace {

constexpr int kMaxStateIndex = 15;  // four bits of TVIS_STATEIMAGEMASK

// The cast lets const queries, such as TTreeNodes::GetNode and TTreeView::Selected, send messages
// to the window.
LRESULT SendTree(const TTreeView& tree, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(const_cast<TTreeView&>(tree).Handle(), msg, wParam, lParam);
}

}  // namespace

TTreeNode::TTreeNode(TTreeNodes& owner, TTreeNode* parent, std::wstring text)
    : owner_(owner), parent_(parent), text_(std::move(text)) {}

TTreeView& TTreeNode::TreeView() const { return owner_.Owner(); }

// The list that owns this node: its parent's children or, for a top-level node, the roots.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
  return parent_ != nullptr ? parent_->children_ : owner_.roots_;
}

void TTreeNode::UpdateItem(UINT mask) {
  // Without a window item the stored fields are enough: InsertIntoWindow hands them over when the
  // item is made.
  if (item_ == nullptr || !TreeView().HandleAllocated()) return;
  TVITEMW item{};
  item.hItem = item_;
  // All the fields are filled in below, but the control takes only those that the mask names.
  item.mask = mask;
  item.pszText = const_cast<wchar_t*>(text_.c_str());
  item.iImage = imageIndex_;
  item.iSelectedImage = selectedIndex_;
  item.stateMask = TVIS_STATEIMAGEMASK;
  // A stored index of -1 becomes 0, which is the control's value for no state image.
  item.state = INDEXTOSTATEIMAGEMASK(std::max(stateIndex_, 0));
  SendTree(TreeView(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::wstring& text) {
  text_ = text;
  UpdateItem(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(int index) {
  imageIndex_ = index;
  UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int index) {
  selectedIndex_ = index;
  UpdateItem(TVIF_SELECTEDIMAGE);
}

int TTreeNode::StateIndex() const {
  if (item_ == nullptr || !TreeView().HandleAllocated()) return stateIndex_;
  const auto state = static_cast<UINT>(
      SendTree(TreeView(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_STATEIMAGEMASK));
  // The state image index sits in bits 12 to 15, so a state of 0x3000 gives 3. Zero means no image
  // and is reported as -1.
  const int index = static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
  return index == 0 ? -1 : index;
}

void TTreeNode::SetStateIndex(int index) {
  // Index 16 would no longer fit in the four bits, so it is refused before anything is stored.
  if (index > kMaxStateIndex)
    throw EListError(L"Index d'image d'\u00e9tat hors limites (" + std::to_wstring(index) + L")");
  // Zero and negative values all mean no image and are stored as -1, which is also what StateIndex
  // reports for them.
  stateIndex_ = index <= 0 ? -1 : index;
  UpdateItem(TVIF_STATE);
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* node = parent_; node != nullptr; node = node->parent_) ++level;
  return level;
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  return children_[static_cast<size_t>(index)].get();
}

// A linear search of the sibling list. No position is stored, so inserting and deleting have
// nothing to renumber.
int TTreeNode::Index() const {
  const auto& siblings = Siblings();
  const auto found = std::find_if(siblings.begin(), siblings.end(), [this](const auto& node) { return node.get() == this; });
  return static_cast<int>(found - siblings.begin());
}

int TTreeNode::AbsoluteIndex() const {
  int index = 0;
  // Counts in the order of GetNext, as TTreeNodes::Item does, so Item(node->AbsoluteIndex()) gives
  // the node back. The node must belong to this tree, or the walk runs off the end.
  for (const TTreeNode* node = owner_.GetFirstNode(); node != this; node = node->GetNext()) ++index;
  return index;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = Siblings();
  const auto next = static_cast<size_t>(Index()) + 1;
  return next < siblings.size() ? siblings[next].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int index = Index();
  return index > 0 ? Siblings()[static_cast<size_t>(index) - 1].get() : nullptr;
}

// The next node in display order with every branch open: the first child, else the next sibling,
// else the next sibling of the nearest ancestor that has one. After the last node it returns null,
// which ends the walks in Count and DestroyWnd.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front().get();
  for (const TTreeNode* node = this; node != nullptr; node = node->parent_)
    if (TTreeNode* sibling = node->GetNextSibling()) return sibling;
  return nullptr;
}

bool TTreeNode::Expanded() const {
  // While the item exists the window is asked, since the user can open and close branches there.
  // expanded_ serves only when there is no window.
  if (item_ == nullptr || !TreeView().HandleAllocated()) return expanded_;
  return (SendTree(TreeView(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void TTreeNode::SetExpanded(bool expanded) {
  // Stored even without a window, so that InsertAllIntoWindow can open the branch later.
  expanded_ = expanded;
  if (item_ != nullptr && TreeView().HandleAllocated())
    SendTree(TreeView(), TVM_EXPAND, expanded ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
}

void TTreeNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (auto& child : children_) child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse)
    for (auto& child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const { return TreeView().Selected() == this; }

void TTreeNode::SetSelected(bool selected) {
  if (selected) TreeView().SetSelected(this);
  else if (Selected()) TreeView().SetSelected(nullptr);
}

int TTreeNodes::Count() const {
  int count = 0;
  for (const TTreeNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) ++count;
  return count;
}

TTreeNode* TTreeNodes::Item(int index) const {
  // A negative index starts with no node and one past the end runs out of nodes, so both end in
  // the exception below.
  TTreeNode* node = index >= 0 ? GetFirstNode() : nullptr;
  for (int i = 0; node != nullptr && i < index; ++i) node = node->GetNext();
  if (node == nullptr) throw EListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::wstring& text) {
  // `sibling` only tells the level: the new node goes last among its siblings, not next to it.
  // Without one it becomes a top-level node.
  return Insert(sibling != nullptr ? sibling->parent_ : nullptr, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::wstring& text) { return Insert(parent, text); }

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, const std::wstring& text) {
  auto& siblings = parent != nullptr ? parent->children_ : roots_;
  // The nodes are held by pointer, so their addresses stay the same when the vector grows. The
  // window items rely on this, as each keeps its node's address in lParam.
  siblings.push_back(std::unique_ptr<TTreeNode>(new TTreeNode(*this, parent, text)));
  TTreeNode& node = *siblings.back();
  try {
    // A parent that has no item yet cannot take a child in the window; the child then waits for
    // InsertAllIntoWindow.
    if (owner_.HandleAllocated() && (parent == nullptr || parent->item_ != nullptr)) InsertIntoWindow(node);
  } catch (...) {
    // The new node is the last one, so removing it puts the list back as it was when the window
    // refuses the item.
    siblings.pop_back();
    throw;
  }
  return &node;
}

void TTreeNodes::InsertIntoWindow(TTreeNode& node) {
  TVINSERTSTRUCTW insert{};
  // The parent's item must exist by now, which is why parents go in before their children.
  insert.hParent = node.parent_ != nullptr ? node.parent_->item_ : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(node.text_.c_str());
  insert.item.iImage = node.imageIndex_;
  insert.item.iSelectedImage = node.selectedIndex_;
  insert.item.stateMask = TVIS_STATEIMAGEMASK;
  insert.item.state = INDEXTOSTATEIMAGEMASK(std::max(node.stateIndex_, 0));
  // The way back from an item to its node, used by GetNode and by the notifications in CNNotify.
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  node.item_ = reinterpret_cast<HTREEITEM>(SendTree(owner_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  if (node.item_ == nullptr)
    throw EInvalidOperation(L"Impossible d'ins\u00e9rer l'\u00e9l\u00e9ment \u00ab " + node.text_ + L" \u00bb");
}

void TTreeNodes::InsertAllIntoWindow(std::vector<std::unique_ptr<TTreeNode>>& nodes) {
  for (auto& node : nodes) {
    InsertIntoWindow(*node);
    InsertAllIntoWindow(node->children_);
    // Comes after the children, because the control cannot open an item that has none.
    if (node->expanded_) node->SetExpanded(true);
  }
}

void TTreeNodes::ForgetWindowItems(std::vector<std::unique_ptr<TTreeNode>>& nodes) {
  for (auto& node : nodes) {
    // The handles die with the window. Once they are null, the node methods fall back on their
    // stored fields.
    node->item_ = nullptr;
    ForgetWindowItems(node->children_);
  }
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (node == nullptr) return;
  // Walks up from the saved selection, so it is dropped both when it is the node itself and when
  // it lies anywhere below it.
  for (const TTreeNode* n = owner_.savedSelection_; n != nullptr; n = n->parent_)
    if (n == node) owner_.savedSelection_ = nullptr;
  // The window lets go of the item (and may select another) while the node is still whole.
  if (node->item_ != nullptr && owner_.HandleAllocated())
    SendTree(owner_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
  // Erasing the entry destroys the node and, with it, everything below it; `node` must not be used
  // afterwards.
  auto& siblings = node->Siblings();
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; }));
}

void TTreeNodes::Clear() {
  owner_.savedSelection_ = nullptr;
  // The window is emptied first, while the nodes its items point to still exist, since the control
  // may send notifications as it deletes.
  if (owner_.HandleAllocated()) SendTree(owner_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  roots_.clear();
}

void TTreeNodes::BeginUpdate() {
  // Calls nest, and only the outermost one switches drawing off.
  if (updateCount_++ == 0 && owner_.HandleAllocated()) SendTree(owner_, WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  // The zero test comes before the decrement, so an EndUpdate without its BeginUpdate changes
  // nothing and the count never goes negative.
  if (updateCount_ == 0 || --updateCount_ > 0 || !owner_.HandleAllocated()) return;
  SendTree(owner_, WM_SETREDRAW, TRUE, 0);
  owner_.Invalidate();
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM item) const {
  if (item == nullptr || !owner_.HandleAllocated()) return nullptr;
  TVITEMW query{};
  query.mask = TVIF_HANDLE | TVIF_PARAM;
  query.hItem = item;
  // A failed query would leave lParam at zero; either way the caller gets null for an item the
  // window does not know.
  if (!SendTree(owner_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query))) return nullptr;
  return reinterpret_cast<TTreeNode*>(query.lParam);
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner) {
  // The tree makes its own clicks (and eats the release in its drag detection).
  ControlStyle &= ~static_cast<TControlStyle>(csClickEvents | csSetCaption);
  TabStop = true;
  SetColor(clWindow);
  UpdateBoundsFields(0, 0, 121, 97);
}

TTreeView::~TTreeView() = default;

void TTreeView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The common controls class is registered once, at the first tree created, and before
  // CreateSubClass asks for it.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TREEVIEW_CLASSES};
    return ::InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)registered;
  CreateSubClass(params, WC_TREEVIEWW);
  params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
  if (!readOnly_) params.Style |= TVS_EDITLABELS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TTreeView::SetIndent(int indent) {
  if (indent == indent_) return;
  indent_ = indent;
  if (HandleAllocated() && indent_ > 0) ::SendMessageW(Handle(), TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
}

void TTreeView::SetBorderWidth(int width) {
  // Negative widths count as zero, so WMNCCalcSize can only shrink the client area.
  width = std::max(width, 0);
  if (width == borderWidth_) return;
  borderWidth_ = width;
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, which is where the new width takes
  // effect; position and size stay as they are.
  if (HandleAllocated())
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTreeView::CreateWindowHandleDone() {
  ApplyBackgroundColor();
  HWND window = Handle();
  // An indent that is not positive is not sent, and the control keeps its own.
  if (indent_ > 0) ::SendMessageW(window, TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
  if (images_ != nullptr)
    ::SendMessageW(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_->Handle()));
  if (stateImages_ != nullptr)
    ::SendMessageW(window, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages_->Handle()));
  // The selection comes after this step because selecting needs the node's item, which exists only
  // now.
  items_.InsertAllIntoWindow(items_.roots_);
  if (savedSelection_ != nullptr) {
    // The saved value is cleared as it is used: while there is a window, the window alone holds
    // the selection.
    TTreeNode* selection = std::exchange(savedSelection_, nullptr);
    SetSelected(selection);
  }
}

// The nodes keep what the window knew of them (expanded, selected) for the next window.
void TTreeView::DestroyWnd() {
  // Must run before the window is destroyed, as Expanded and Selected ask it. The item handles are
  // forgotten only afterwards.
  for (TTreeNode* node = items_.GetFirstNode(); node != nullptr; node = node->GetNext())
    node->expanded_ = node->Expanded();
  savedSelection_ = Selected();
  TWinControl::DestroyWnd();
  items_.ForgetWindowItems(items_.roots_);
}

TTreeNode* TTreeView::Selected() const {
  // Without a window this is the selection waiting for the next one, set by SetSelected or kept by
  // DestroyWnd.
  if (!HandleAllocated()) return savedSelection_;
  return items_.GetNode(reinterpret_cast<HTREEITEM>(SendTree(*this, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TTreeView::SetSelected(TTreeNode* node) {
  if (!HandleAllocated()) {
    savedSelection_ = node;
    return;
  }
  // A null item clears the selection.
  SendTree(*this, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node != nullptr ? node->item_ : nullptr));
}

void TTreeView::SetImageList(TImageList*& field, TImageList* images, WPARAM which) {
  if (images == field) return;
  field = images;
  // Asks to be told when the list is destroyed, so that Notification can clear the pointer here
  // and in the window.
  if (images != nullptr) images->FreeNotification(this);
  if (HandleAllocated())
    ::SendMessageW(Handle(), TVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images != nullptr ? images->Handle() : nullptr));
}

void TTreeView::SetImages(TImageList* images) { SetImageList(images_, images, TVSIL_NORMAL); }

// TVS_CHECKBOXES is not used: under Wine it leaves the tree without a state image list.
void TTreeView::SetStateImages(TImageList* images) { SetImageList(stateImages_, images, TVSIL_STATE); }

void TTreeView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // Both fields are tested, since one list may serve as both. Going through the setters also takes
  // the list out of the window.
  if (component == images_) SetImages(nullptr);
  if (component == stateImages_) SetStateImages(nullptr);
}

void TTreeView::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  if (!HandleAllocated()) return;
  // The style bit is changed on the live window, so the items need not be built again.
  auto style = static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_STYLE));
  style = readOnly ? style & ~static_cast<DWORD>(TVS_EDITLABELS) : style | TVS_EDITLABELS;
  ::SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(style));
}

THitTests TTreeView::GetHitTestInfoAt(int x, int y) {
  TVHITTESTINFO info{};
  info.pt = POINT{x, y};
  ::SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  constexpr std::pair<UINT, THitTest> kFlags[] = {
      {TVHT_ABOVE, htAbove},           {TVHT_BELOW, htBelow},
      {TVHT_NOWHERE, htNowhere},       {TVHT_ONITEMBUTTON, htOnButton},
      {TVHT_ONITEMICON, htOnIcon},     {TVHT_ONITEMINDENT, htOnIndent},
      {TVHT_ONITEMLABEL, htOnLabel},   {TVHT_ONITEMRIGHT, htOnRight},
      {TVHT_ONITEMSTATEICON, htOnStateIcon}, {TVHT_TOLEFT, htToLeft},
      {TVHT_TORIGHT, htToRight}};
  THitTests result = 0;
  for (const auto& [flag, test] : kFlags)
    if (info.flags & flag) result |= test;
  // TVHT_ONITEM combines the icon, label and state icon bits. A point on the label gives htOnLabel
  // and htOnItem, while one on the button gives htOnButton alone.
  if (info.flags & TVHT_ONITEM) result |= htOnItem;
  return result;
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) {
  TVHITTESTINFO info{};
  info.pt = POINT{x, y};
  // When no item is hit, the message returns null and so does GetNode.
  return items_.GetNode(reinterpret_cast<HTREEITEM>(::SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))));
}

void TTreeView::FullExpand() {
  for (auto& node : items_.roots_) node->Expand(true);
}

void TTreeView::FullCollapse() {
  for (auto& node : items_.roots_) node->Collapse(true);
}

void TTreeView::ApplyBackgroundColor() {
  if (!HandleAllocated()) return;
  // -1: the system's window colour, following it when the user changes it.
  const LPARAM color = Color() == clWindow ? -1 : static_cast<LPARAM>(ColorToRGB(Color()));
  ::SendMessageW(Handle(), TVM_SETBKCOLOR, 0, color);
}

void TTreeView::CMColorChanged(TMessage& message) {
  TWinControl::CMColorChanged(message);
  // The inherited handling does not reach the control's own background colour, which has to be set
  // by message.
  ApplyBackgroundColor();
}

void TTreeView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // The messages listed here do not go on to TWinControl::Dispatch; their handlers do the whole
    // work.
    case CN_NOTIFY: CNNotify(message); break;
    case WM_NCCALCSIZE: WMNCCalcSize(message); break;
    case WM_NCPAINT: WMNCPaint(message); break;
    default: TWinControl::Dispatch(message); break;
  }
}

// The margin lies inside the edge and the scroll bars the system keeps for itself.
void TTreeView::WMNCCalcSize(TMessage& message) {
  // The system first takes off the edge and the scroll bars; the margin is then cut from what
  // remains.
  DefaultHandler(message);
  if (borderWidth_ == 0) return;
  // With a nonzero WParam, LParam points to an NCCALCSIZE_PARAMS whose first rectangle is the one
  // to change; otherwise it points to a plain RECT.
  RECT& client = message.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0]
                                : *reinterpret_cast<RECT*>(message.LParam);
  // Each side stops at the opposite one, so the rectangle never turns inside out. With a width of
  // 10 and a margin of 8, left becomes 8 and right, which would be 2, is held at 8.
  client.left = std::min(client.left + borderWidth_, client.right);
  client.top = std::min(client.top + borderWidth_, client.bottom);
  client.right = std::max(client.right - borderWidth_, client.left);
  client.bottom = std::max(client.bottom - borderWidth_, client.top);
}

void TTreeView::WMNCPaint(TMessage& message) {
  DefaultHandler(message);
  if (borderWidth_ == 0) return;
  HWND window = Handle();
  RECT outer{};
  ::GetWindowRect(window, &outer);
  // The window DC counts from the window's top left corner, so the client rectangle is moved into
  // those coordinates. With the window at (100, 50) and the client origin at (106, 56) it starts
  // at (6, 6), and a margin of 4 starts at (2, 2).
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  RECT client{};
  ::GetClientRect(window, &client);
  ::OffsetRect(&client, origin.x - outer.left, origin.y - outer.top);
  RECT margin = client;
  ::InflateRect(&margin, borderWidth_, borderWidth_);
  const TWindowDC dc(window, TWindowDC::waWhole);
  if (dc.Get() == nullptr) return;
  ::ExcludeClipRect(dc.Get(), client.left, client.top, client.right, client.bottom);
  // The client area has been cut out of the clipping region, so the fill colours only the margin
  // around it and leaves the items alone.
  const TGdiObject<HBRUSH> brush(::CreateSolidBrush(ColorToRGB(Color())));
  ::FillRect(dc.Get(), &margin, brush.Get());
  message.Result = 0;
}

void TTreeView::CNNotify(TMessage& message) {
  const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
  switch (header->code) {
    case TVN_SELCHANGEDW:
      // lParam is the node's address set by InsertIntoWindow, or null when nothing is selected any
      // more, so a handler must expect null.
      if (OnChange) OnChange(this, reinterpret_cast<TTreeNode*>(reinterpret_cast<const NMTREEVIEWW*>(header)->itemNew.lParam));
      break;
    case TVN_ENDLABELEDITW: {
      const auto* edit = reinterpret_cast<const NMTVDISPINFOW*>(header);
      // The text is null when the user cancelled the edit; the node then keeps its text.
      if (edit->item.pszText != nullptr && !readOnly_) {
        // Written straight to the field and not through SetText, because the control updates its
        // own item once the result is TRUE.
        if (auto* node = reinterpret_cast<TTreeNode*>(edit->item.lParam)) node->text_ = edit->item.pszText;
        message.Result = TRUE;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace vcl
