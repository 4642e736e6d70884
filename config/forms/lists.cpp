// List boxes with single or multiple selection, and check list boxes with an owned object per row.
#include "forms.h"

// The style and multi_ must agree, because Windows answers different messages for the two kinds of
// list and the methods below choose theirs by multi_.
TListBox::TListBox(TWinControl* parent, bool multi_select)
    : TListBox(parent, multi_select ? LBS_EXTENDEDSEL : 0, multi_select) {}

TListBox::TListBox(TWinControl* parent, DWORD style, bool multi_select) : TControl(parent), multi_(multi_select) {
  color_ = clWindow;
  // Without LBS_NOINTEGRALHEIGHT the list keeps to whole rows at every size: no row is cut in half.
  CreateHandle(L"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | style, WS_EX_CLIENTEDGE);
}

int TListBox::Count() const { return static_cast<int>(SendMessageW(handle_, LB_GETCOUNT, 0, 0)); }

std::wstring TListBox::Item(int i) const {
  LRESULT len = SendMessageW(handle_, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len < 0) return std::wstring();
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  SendMessageW(handle_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(static_cast<size_t>(len));
  return s;
}

int TListBox::Add(const std::wstring& text) {
  return static_cast<int>(SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void TListBox::Delete(int i) { SendMessageW(handle_, LB_DELETESTRING, static_cast<WPARAM>(i), 0); }

void TListBox::Clear() { SendMessageW(handle_, LB_RESETCONTENT, 0, 0); }

bool TListBox::Selected(int i) const {
  if (multi_) return SendMessageW(handle_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
  return SendMessageW(handle_, LB_GETCURSEL, 0, 0) == i;
}

void TListBox::SetSelected(int i, bool selected) {
  if (multi_)
    SendMessageW(handle_, LB_SETSEL, selected, i);
  else
    SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(selected ? i : -1), 0);
}

int TListBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(handle_, multi_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int i) {
  SendMessageW(handle_, multi_ ? LB_SETCARETINDEX : LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Windows sends LBN_SELCHANGE for user actions only, so SetSelected and SetItemIndex do not fire
// OnClick.
void TListBox::Command(WORD code) {
  if (code == LBN_SELCHANGE && OnClick) OnClick(this);
}

// --- TCheckListBox ---------------------------------------------------------------------------------

namespace {
// Shared by the hit test and the painting: a click at x = 17 toggles, one at x = 18 only selects.
// The box spans 2 to 15, inside this area.
constexpr int kCheckAreaWidth = 18;
constexpr int kCheckSize = 13;
}  // namespace

TCheckListBox::TCheckListBox(TWinControl* parent) : TListBox(parent, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, false) {
  // The list asks for its row height while it is made, before this object is complete: set it now.
  MEASUREITEMSTRUCT mi{};
  MeasureItem(mi);
  SendMessageW(handle_, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(mi.itemHeight));
}

int TCheckListBox::AddItem(const std::wstring& text, const std::wstring& object) {
  int i = Add(text);
  if (i >= 0) {
    Row row;
    row.object = object;
    rows_.insert(rows_.begin() + i, row);
  }
  return i;
}

const std::wstring& TCheckListBox::Object(int i) const {
  static const std::wstring none;
  return (i >= 0 && i < static_cast<int>(rows_.size())) ? rows_[static_cast<size_t>(i)].object : none;
}

bool TCheckListBox::Checked(int i) const {
  return i >= 0 && i < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(i)].checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
  if (i < 0 || i >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<size_t>(i)].checked = checked;
  RECT r{};
  if (SendMessageW(handle_, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    InvalidateRect(handle_, &r, FALSE);
}

void TCheckListBox::Delete(int i) {
  if (i < 0 || i >= static_cast<int>(rows_.size())) return;
  TListBox::Delete(i);
  rows_.erase(rows_.begin() + i);
}

void TCheckListBox::Clear() {
  TListBox::Clear();
  rows_.clear();
}

// The state changes before the events, so handlers read the new value.
void TCheckListBox::Toggle(int i) {
  SetChecked(i, !Checked(i));
  if (OnClickCheck) OnClickCheck(this);
  if (OnClick) OnClick(this);
}

bool TCheckListBox::SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
    int x = static_cast<short>(LOWORD(lp));
    LRESULT hit = SendMessageW(handle_, LB_ITEMFROMPOINT, 0, lp);
    result = CallOriginal(msg, wp, lp);
    if (HIWORD(hit) == 0 && x < kCheckAreaWidth) Toggle(LOWORD(hit));
    return true;
  }
  if (msg == WM_CHAR && wp == ' ') {
    int i = ItemIndex();
    if (i >= 0) Toggle(i);
    result = 0;
    return true;
  }
  return false;
}

// The height is the font's size plus 4, at least 15 so that the 13-pixel box fits: -11 gives 15,
// -16 gives 20.
void TCheckListBox::MeasureItem(MEASUREITEMSTRUCT& mi) {
  int h = (font_.Height < 0 ? -font_.Height : font_.Height) + 4;
  mi.itemHeight = static_cast<UINT>(h < 15 ? 15 : h);
}

void TCheckListBox::DrawItem(const DRAWITEMSTRUCT& di) {
  if (di.itemID == static_cast<UINT>(-1)) return;
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  FillRect(dc, &r, ColorBrush(color_));
  RECT box{r.left + 2, r.top + (r.bottom - r.top - kCheckSize) / 2, 0, 0};
  box.right = box.left + kCheckSize;
  box.bottom = box.top + kCheckSize;
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT | (Checked(static_cast<int>(di.itemID)) ? DFCS_CHECKED : 0);
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT text = r;
  text.left += kCheckAreaWidth + 2;
  bool selected = (di.itemState & ODS_SELECTED) != 0;
  std::wstring s = Item(static_cast<int>(di.itemID));
  SIZE sz{};
  GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  RECT mark{text.left - 2, r.top, text.left + sz.cx + 2, r.bottom};
  if (selected) FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColorToRGB(font_.Color));
  DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (di.itemState & ODS_FOCUS) DrawFocusRect(dc, &mark);
}
