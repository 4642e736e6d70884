// The control base, containers with alignment and bevels, colours and fonts.
#include <map>

#include "forms.h"
#include "handles.h"

namespace {

const wchar_t kObjProp[] = L"CorvFormsObj";
const wchar_t kContainerClass[] = L"CorvFormsWindow";
int g_next_id = 100;
// A control being created: owner-drawn list boxes ask for their item height before CreateWindow returns.
TControl* g_creating = nullptr;

void RegisterContainerClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc{};
  // A resize repaints the whole window: bevels drawn at the old edges would otherwise stay inside.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpszClassName = kContainerClass;
  RegisterClassW(&wc);
  done = true;
}

}  // namespace

COLORREF ColorToRGB(TColor c) {
  // The high bit marks a system colour whose index is the low byte: 0x8000000F asks for index 15.
  if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  return c;
}

HBRUSH ColorBrush(TColor c) {
  // System brushes belong to Windows and must not be deleted, so they stay out of the owning
  // cache.
  if (c & 0x80000000u) return GetSysColorBrush(static_cast<int>(c & 0xFF));
  static std::map<TColor, UniqueGdiObject> brushes;  // for the whole run
  // The first use of a colour inserts an empty entry, which is filled below. The map keeps
  // ownership, so callers must not delete the brush.
  UniqueGdiObject& b = brushes[c];
  if (!b) b.reset(CreateSolidBrush(c));
  return static_cast<HBRUSH>(b.get());
}

HFONT TFont::Handle() const {
  static std::map<std::wstring, UniqueGdiObject> fonts;  // for the whole run
  std::wstring key = Name + L"|" + std::to_wstring(Height) + (Bold ? L"b" : L"") + (Italic ? L"i" : L"");
  UniqueGdiObject& f = fonts[key];
  if (!f)
    f.reset(CreateFontW(Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        Name.c_str()));
  return static_cast<HFONT>(f.get());
}

// --- TControl ------------------------------------------------------------------------------------

TControl::TControl(TWinControl* parent) : parent_(parent), color_(parent ? parent->Color() : clBtnFace) {
  if (parent) {
    // The font is copied, so a later SetFont on the parent does not reach children that already
    // exist.
    font_ = parent->Font();
    parent->AddChild(this);
  }
}

TControl::~TControl() {
  if (parent_) parent_->RemoveChild(this);
  if (handle_) {
    HWND h = handle_;
    RemovePropW(h, kObjProp);
    if (original_) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    handle_ = nullptr;
    DestroyWindow(h);
  }
}

TControl* TControl::FromHandle(HWND hwnd) { return hwnd ? static_cast<TControl*>(GetPropW(hwnd, kObjProp)) : nullptr; }

TForm* TControl::ParentForm() {
  // A control whose topmost ancestor is not a form yields null.
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TForm*>(c);
}

void TControl::CreateHandle(const wchar_t* cls, DWORD style, DWORD ex_style, const wchar_t* text) {
  g_creating = this;
  handle_ = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                            parent_->Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_next_id++)),
                            GetModuleHandleW(nullptr), nullptr);
  g_creating = nullptr;
  SetPropW(handle_, kObjProp, this);
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
  Subclass();
}

void TControl::Subclass() {
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::SubclassThunk)));
}

LRESULT CALLBACK TControl::SubclassThunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TControl* self = FromHandle(hwnd);
  if (!self || !self->original_) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    WNDPROC orig = self->original_;
    RemovePropW(hwnd, kObjProp);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
    self->original_ = nullptr;
    self->handle_ = nullptr;
    return CallWindowProcW(orig, hwnd, msg, wp, lp);
  }
  LRESULT result = 0;
  if (self->SubclassProc(msg, wp, lp, result)) return result;
  return CallWindowProcW(self->original_, hwnd, msg, wp, lp);
}

bool TControl::SubclassProc(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT TControl::CallOriginal(UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(original_, handle_, msg, wp, lp);
}

static RECT RectInParent(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  HWND parent = (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
  if (parent) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TControl::Left() const { return RectInParent(handle_).left; }
int TControl::Top() const { return RectInParent(handle_).top; }
int TControl::Width() const {
  RECT r = RectInParent(handle_);
  return r.right - r.left;
}
int TControl::Height() const {
  RECT r = RectInParent(handle_);
  return r.bottom - r.top;
}
int TControl::ClientWidth() const {
  RECT r{};
  GetClientRect(handle_, &r);
  return r.right;
}
int TControl::ClientHeight() const {
  RECT r{};
  GetClientRect(handle_, &r);
  return r.bottom;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  MoveWindow(handle_, left, top, width, height, TRUE);
  RememberMargins();
}

// Stores the distances to the parent's right and bottom edges for Anchor. In a parent 400 wide, a
// control ending at 380 gets a right margin of 20.
void TControl::RememberMargins() {
  if (!parent_) return;
  RECT r = RectInParent(handle_);
  right_margin_ = parent_->ClientWidth() - r.right;
  bottom_margin_ = parent_->ClientHeight() - r.bottom;
}

// Applies the stored margins to a new parent size. With a margin of 20, left 300 and width 80, a
// parent growing to 500 moves a control anchored right only to left 400; one anchored left and
// right stays at 300 and widens to 180.
void TControl::Anchor(int parent_width, int parent_height) {
  if (!handle_ || align_ != alNone || (Anchors & (akRight | akBottom)) == 0) return;
  RECT r = RectInParent(handle_);
  int left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
  if (Anchors & akRight) {
    if (Anchors & akLeft)
      width = parent_width - left - right_margin_;
    else
      left = parent_width - right_margin_ - width;
  }
  if (Anchors & akBottom) {
    if (Anchors & akTop)
      height = parent_height - top - bottom_margin_;
    else
      top = parent_height - bottom_margin_ - height;
  }
  // Moves the window directly, not through SetBounds, so the margins stay as they were. Otherwise
  // a parent too small for the control would replace them for good.
  MoveWindow(handle_, left, top, width > 0 ? width : 0, height > 0 ? height : 0, TRUE);
}

bool TControl::Visible() const { return (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void TControl::SetVisible(bool visible) {
  if (visible == Visible()) return;
  ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
  // Hiding an aligned control frees its strip, and showing it takes the strip back, so the
  // siblings must move.
  if (align_ != alNone && parent_) parent_->Realign();
}

bool TControl::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
void TControl::SetEnabled(bool enabled) { EnableWindow(handle_, enabled); }
void TControl::SetFocus() { ::SetFocus(handle_); }
bool TControl::Focused() const { return GetFocus() == handle_; }

std::wstring TControl::Text() const {
  int n = GetWindowTextLengthW(handle_);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(handle_, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

void TControl::SetText(const std::wstring& text) { SetWindowTextW(handle_, text.c_str()); }

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  InvalidateRect(handle_, nullptr, TRUE);
}

void TControl::SetHint(const std::wstring& hint) {
  hint_ = hint;
  if (TForm* form = ParentForm()) form->AddTool(this);
}

HBRUSH TControl::CtlColor(HDC dc) {
  SetTextColor(dc, ColorToRGB(font_.Color));
  SetBkColor(dc, ColorToRGB(color_));
  return ColorBrush(color_);
}

// --- TWinControl -----------------------------------------------------------------------------------

TWinControl::TWinControl(TWinControl* parent) : TControl(parent) {}

TWinControl::~TWinControl() {
  // Children are not deleted here. Clearing their parent_ keeps a child that outlives the
  // container from calling RemoveChild on a dead object.
  for (TControl* c : children_) c->parent_ = nullptr;
}

void TWinControl::CreateContainer(DWORD style, DWORD ex_style, HWND parent_hwnd, const wchar_t* text) {
  RegisterContainerClass(&TWinControl::Proc);
  DWORD base = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (parent_hwnd) base |= WS_CHILD | WS_VISIBLE;
  HMENU id = parent_hwnd ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_next_id++)) : nullptr;
  handle_ = CreateWindowExW(ex_style | WS_EX_CONTROLPARENT, kContainerClass, text, base | style, CW_USEDEFAULT,
                            CW_USEDEFAULT, parent_hwnd ? 0 : CW_USEDEFAULT, parent_hwnd ? 0 : CW_USEDEFAULT,
                            parent_hwnd, id, GetModuleHandleW(nullptr), this);
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

void TWinControl::RemoveChild(TControl* child) {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i] == child) {
      children_.erase(children_.begin() + static_cast<long>(i));
      return;
    }
}

RECT TWinControl::ContentRect() const {
  RECT r{};
  GetClientRect(handle_, &r);
  // Each bevel is one pixel wide, so with both of them a client width of 100 leaves 96 for the
  // content.
  int inset = (BevelOuter != bvNone ? 1 : 0) + (BevelInner != bvNone ? 1 : 0);
  InflateRect(&r, -inset, -inset);
  return r;
}

void TWinControl::Realign() {
  if (!handle_) return;
  RECT r = ContentRect();
  // Stacking follows the order of the child list: without bevels, heights of 30 and 20 put the
  // second child at 30 and leave the rest from 50 down. Hidden ones take no space.
  for (TControl* c : children_) {
    if (c->Handle() && c->Align() == alTop) {
      if (!c->Visible()) continue;
      int h = c->Height();
      MoveWindow(c->Handle(), r.left, r.top, r.right - r.left, h, TRUE);
      r.top += h;
    }
  }
  // A second pass is needed because the remaining area is known only after the top-aligned
  // children are placed, wherever they stand in the list. Several client-aligned children get the
  // same rectangle and overlap.
  for (TControl* c : children_)
    if (c->Handle() && c->Align() == alClient)
      MoveWindow(c->Handle(), r.left, r.top, r.right - r.left, r.bottom > r.top ? r.bottom - r.top : 0, TRUE);
  // Anchors use the full client size, not the content rectangle, because RememberMargins measured
  // against it.
  int w = ClientWidth(), h = ClientHeight();
  for (TControl* c : children_) c->Anchor(w, h);
}

void TWinControl::PaintBackground(HDC dc) {
  RECT r{};
  GetClientRect(handle_, &r);
  FillRect(dc, &r, ColorBrush(color_));
  if (BevelOuter != bvNone) {
    DrawEdge(dc, &r, BevelOuter == bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&r, -1, -1);
  }
  if (BevelInner != bvNone) DrawEdge(dc, &r, BevelInner == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENINNER, BF_RECT);
}

LRESULT CALLBACK TWinControl::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<TWinControl*>(static_cast<TControl*>(cs->lpCreateParams));
    self->handle_ = hwnd;
    SetPropW(hwnd, kObjProp, static_cast<TControl*>(self));
  }
  auto* self = dynamic_cast<TWinControl*>(FromHandle(hwnd));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    RemovePropW(hwnd, kObjProp);
    self->handle_ = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->WndProc(msg, wp, lp);
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (TControl* c = FromHandle(reinterpret_cast<HWND>(lp))) {
        c->Command(HIWORD(wp));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (TControl* c = FromHandle(di->hwndItem)) {
        c->DrawItem(*di);
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      TControl* c = FromHandle(GetDlgItem(handle_, static_cast<int>(mi->CtlID)));
      if (!c) c = g_creating;
      if (c) {
        c->MeasureItem(*mi);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (TControl* c = FromHandle(reinterpret_cast<HWND>(lp)))
        if (HBRUSH b = c->CtlColor(reinterpret_cast<HDC>(wp))) return reinterpret_cast<LRESULT>(b);
      break;
    case WM_SIZE:
      Realign();
      Resized();
      return 0;
    case WM_CLOSE:
      // A multi-line edit asks its parent to close on Escape: a panel never goes, the form decides.
      if (parent_) return 0;
      break;
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wp));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(handle_, &ps);
      if (OnPaint) OnPaint(dc);
      EndPaint(handle_, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(handle_, msg, wp, lp);
}

TPanel::TPanel(TWinControl* parent) : TWinControl(parent) {
  color_ = clBtnFace;  // panels keep their own colour, whatever their parent's
  CreateContainer(0, 0, parent->Handle(), L"");
  BevelInner = bvNone;
  BevelOuter = bvRaised;
}
