// Labels, static texts, the bevel, images, edits, memos, check boxes and push buttons.
#include "forms.h"
#include "handles.h"

// --- TLabel, TStaticText, TBevel -------------------------------------------------------------------

TLabel::TLabel(TWinControl* parent, const std::wstring& caption) : TControl(parent) {
  CreateHandle(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, caption.c_str());
  Fit();
}

void TLabel::SetText(const std::wstring& text) {
  TControl::SetText(text);
  Fit();
}

void TLabel::Fit() {
  if (!AutoSize) return;
  std::wstring text = Text();
  SIZE sz{};
  {
    ScopedGetDC dc(handle_);
    ScopedSelectObject font(dc.get(), font_.Handle());
    GetTextExtentPoint32W(dc.get(), text.empty() ? L" " : text.c_str(),
                          text.empty() ? 1 : static_cast<int>(text.size()), &sz);
  }
  SetWindowPos(handle_, nullptr, 0, 0, sz.cx + 1, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(handle_, nullptr, TRUE);  // the text was drawn at the old width
}

// Transparent means painted in the parent's colour. The text background and the returned brush
// must match, or the text would stand in a box of another colour.
HBRUSH TLabel::CtlColor(HDC dc) {
  SetTextColor(dc, ColorToRGB(font_.Color));
  TColor back = (Transparent && parent_) ? parent_->Color() : color_;
  SetBkColor(dc, ColorToRGB(back));
  return ColorBrush(back);
}

TStaticText::TStaticText(TWinControl* parent, const std::wstring& caption) : TLabel(parent, caption) {}

TBevel::TBevel(TWinControl* parent) : TControl(parent) { CreateHandle(L"STATIC", SS_ETCHEDHORZ, 0); }

// --- TImage ----------------------------------------------------------------------------------------

TImage::TImage(TWinControl* parent) : TWinControl(parent) { CreateContainer(0, 0, parent->Handle(), L""); }

TImage::~TImage() = default;

// The bitmap selected into its memory canvas; the selection is undone before either is freed.
struct TImage::CanvasBits {
  // The bitmap is made compatible with the screen, because a new memory DC holds a monochrome
  // bitmap and would yield another. A size of 0 is raised to 1.
  CanvasBits(HDC screen, int w, int h)
      : dc(CreateCompatibleDC(screen)),
        bitmap(CreateCompatibleBitmap(screen, w > 0 ? w : 1, h > 0 ? h : 1)),
        selection(dc.get(), bitmap.get()) {}
  // Members are destroyed in reverse order, so selection must stay last.
  UniqueMemoryDC dc;
  UniqueGdiObject bitmap;
  ScopedSelectObject selection;
};

// The canvas is made on first use and kept until the size changes; then the old picture is lost
// and a new background is filled in. Fetch the DC again after a resize, and set Transparent before
// the first call, as the fill happens only on creation.
HDC TImage::Canvas() {
  int w = Width(), h = Height();
  if (canvas_ && (w != canvas_w_ || h != canvas_h_)) canvas_.reset();
  if (!canvas_) {
    {
      ScopedGetDC screen(nullptr);
      canvas_ = std::make_unique<CanvasBits>(screen.get(), w, h);
    }
    canvas_w_ = w;
    canvas_h_ = h;
    RECT r{0, 0, w, h};
    FillRect(canvas_->dc.get(), &r, ColorBrush(Transparent && parent_ ? parent_->Color() : clWhite));
  }
  return canvas_->dc.get();
}

void TImage::Changed() { InvalidateRect(handle_, nullptr, FALSE); }

LRESULT TImage::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Claims the erase as done: WM_PAINT covers the whole client area, and erasing first would
  // flicker.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle_, &ps);
    RECT r{};
    GetClientRect(handle_, &r);
    if (canvas_)
      BitBlt(dc, 0, 0, r.right, r.bottom, canvas_->dc.get(), 0, 0, SRCCOPY);
    else
      FillRect(dc, &r, ColorBrush(parent_ ? parent_->Color() : clBtnFace));
    EndPaint(handle_, &ps);
    return 0;
  }
  return TWinControl::WndProc(msg, wp, lp);
}

// --- TEdit, TMemo ----------------------------------------------------------------------------------

TEdit::TEdit(TWinControl* parent) : TEdit(parent, ES_AUTOHSCROLL) {}

TEdit::TEdit(TWinControl* parent, DWORD style) : TControl(parent) {
  color_ = clWindow;
  CreateHandle(L"EDIT", WS_TABSTOP | style, WS_EX_CLIENTEDGE);
  SendMessageW(handle_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 2));
}

bool TEdit::SubclassProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // Ctrl+A selects the whole text, in single-line edits and memos alike; its character is dropped.
  const bool ctrl_only = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
  if (msg == WM_KEYDOWN && wp == 'A' && ctrl_only) {
    SendMessageW(handle_, EM_SETSEL, 0, -1);
    result = 0;
    return true;
  }
  if (msg == WM_CHAR && wp == 1) {  // the character of Ctrl+A
    result = 0;
    return true;
  }
  if (msg != WM_SETFOCUS || !AutoSelect || (GetWindowLongW(handle_, GWL_STYLE) & ES_MULTILINE)) return false;
  result = CallOriginal(msg, wp, lp);
  SendMessageW(handle_, EM_SETSEL, 0, -1);
  return true;
}

void TEdit::SetText(const std::wstring& text) {
  if (Text() == text) return;
  ++quiet_;
  TControl::SetText(text);
  if (updown_) updown_->SyncFromBuddy();
  --quiet_;
  if (OnChange) OnChange(this);
}

void TEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  SendMessageW(handle_, EM_SETREADONLY, read_only, 0);
}

void TEdit::Command(WORD code) {
  if (code == EN_CHANGE && quiet_ == 0 && OnChange) OnChange(this);
}

HBRUSH TEdit::CtlColor(HDC dc) {
  SetTextColor(dc, ColorToRGB(font_.Color));
  SetBkColor(dc, ColorToRGB(color_));
  return ColorBrush(color_);
}

TMemo::TMemo(TWinControl* parent)
    : TEdit(parent, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL) {}

std::vector<std::wstring> TMemo::Lines() const {
  std::vector<std::wstring> lines;
  std::wstring text = Text();
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find(L'\n', start);
    size_t end = nl == std::wstring::npos ? text.size() : nl;
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::wstring::npos) break;
    start = nl + 1;
  }
  return lines;
}

void TMemo::AddLine(const std::wstring& line) {
  std::wstring text = Text();
  if (!text.empty() && text.back() != L'\n') text += L"\r\n";
  SetText(text + line + L"\r\n");
}

// --- TCheckBox, TButton ----------------------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl* parent, const std::wstring& caption) : TControl(parent) {
  CreateHandle(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, caption.c_str());
}

bool TCheckBox::Checked() const { return SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick(this);
}

void TCheckBox::Command(WORD code) {
  if (code == BN_CLICKED && OnClick) OnClick(this);
}

HBRUSH TCheckBox::CtlColor(HDC dc) {
  SetTextColor(dc, ColorToRGB(font_.Color));
  SetBkColor(dc, ColorToRGB(color_));
  return ColorBrush(color_);
}

TButton::TButton(TWinControl* parent, const std::wstring& caption) : TControl(parent) {
  CreateHandle(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, caption.c_str());
}

void TButton::SetDefault(bool is_default) {
  default_ = is_default;
  SendMessageW(handle_, BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The form's result is set before OnClick, so a handler can still change it. A button with mrNone
// leaves the form's result alone.
void TButton::Click() {
  if (ModalResult != mrNone)
    if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
  if (OnClick) OnClick(this);
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}
