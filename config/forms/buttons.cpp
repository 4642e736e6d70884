// Flat speed buttons with glyphs, grouping and a down state; the up-down control bound to an edit.
#include <cstdlib>

#include "forms.h"
#include "handles.h"

#include <commctrl.h>

TSpeedButton::TSpeedButton(TWinControl* parent, const std::wstring& caption) : TControl(parent) {
  CreateHandle(L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, caption.c_str());
}

// Group members are looked up among the parent's children, so equal GroupIndex values under
// different parents do not affect each other. OnClick is not called from here.
void TSpeedButton::SetDown(bool down) {
  if (down && GroupIndex != 0 && parent_) {
    for (TControl* c : parent_->Children()) {
      auto* other = dynamic_cast<TSpeedButton*>(c);
      if (other && other != this && other->GroupIndex == GroupIndex && other->down_) {
        other->down_ = false;
        InvalidateRect(other->handle_, nullptr, TRUE);
      }
    }
  }
  if (down_ == down) return;
  down_ = down;
  InvalidateRect(handle_, nullptr, TRUE);
}

void TSpeedButton::Click() {
  if (GroupIndex != 0) SetDown(true);  // a grouped button stays down until another of its group goes down
  if (OnClick) OnClick(this);
}

void TSpeedButton::Command(WORD code) {
  // The second press of a quick pair arrives as BN_DOUBLECLICKED; without it, fast clicking would
  // lose clicks.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) Click();
}

bool TSpeedButton::SubclassProc(UINT msg, WPARAM, LPARAM, LRESULT&) {
  if (msg == WM_MOUSEMOVE && !hot_) {
    hot_ = true;
    // WM_MOUSELEAVE comes only on request and once per request, so it is asked for each time hot_
    // turns true.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, handle_, 0};
    TrackMouseEvent(&tme);
    InvalidateRect(handle_, nullptr, FALSE);
  } else if (msg == WM_MOUSELEAVE) {
    hot_ = false;
    InvalidateRect(handle_, nullptr, FALSE);
  }
  // The native button still gets the mouse messages, which it needs to detect clicks.
  return false;
}

void TSpeedButton::DrawItem(const DRAWITEMSTRUCT& di) {
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  bool pressed = (di.itemState & ODS_SELECTED) != 0;
  bool disabled = (di.itemState & ODS_DISABLED) != 0;
  FillRect(dc, &r, ColorBrush(color_));
  if (down_) {
    // The down state shows as a lighter, sunken face.
    COLORREF base = ColorToRGB(color_);
    COLORREF light = RGB((GetRValue(base) + 255) / 2, (GetGValue(base) + 255) / 2, (GetBValue(base) + 255) / 2);
    UniqueGdiObject brush(CreateSolidBrush(light));
    FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
  }
  if (pressed || down_)
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  else if (hot_ || !Flat)
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  int shift = (pressed || down_) ? 1 : 0;

  std::wstring caption = Text();
  ScopedSelectObject font(dc, font_.Handle());
  RECT measured{0, 0, 0, 0};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
  SIZE text{measured.right, measured.bottom};
  int gw = Glyph ? GlyphSize : 0;
  RECT glyph{}, label = r;
  if (GlyphTop) {
    int total = gw + (gw ? 4 : 0) + text.cy;
    int top = r.top + (r.bottom - r.top - total) / 2;
    glyph = {r.left + (r.right - r.left - gw) / 2, top, 0, 0};
    label.top = top + gw + (gw ? 4 : 0);
    label.bottom = label.top + text.cy;
  } else {
    int total = gw + (gw ? 4 : 0) + text.cx;
    int left = r.left + (r.right - r.left - total) / 2;
    glyph = {left, r.top + (r.bottom - r.top - gw) / 2, 0, 0};
    label.left = left + gw + (gw ? 4 : 0);
    label.right = label.left + text.cx + 1;
  }
  glyph.right = glyph.left + gw;
  glyph.bottom = glyph.top + gw;
  OffsetRect(&glyph, shift, shift);
  OffsetRect(&label, shift, shift);
  if (Glyph) Glyph(dc, glyph);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ColorToRGB(font_.Color));
  UINT fmt = DT_SINGLELINE | (GlyphTop ? DT_CENTER | DT_TOP : DT_LEFT | DT_VCENTER);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label, fmt);
  if (di.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    SetTextColor(dc, ColorToRGB(clBlack));
    DrawFocusRect(dc, &focus);
  }
}

// --- TUpDown ---------------------------------------------------------------------------------------

TUpDown::TUpDown(TWinControl* parent) : TControl(parent) {
  CreateHandle(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0);
}

void TUpDown::SetAssociate(TEdit* edit) {
  buddy_ = edit;
  edit->updown_ = this;
  SendMessageW(handle_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->Handle()), 0);
}

void TUpDown::SetRange(int min, int max) { SendMessageW(handle_, UDM_SETRANGE32, static_cast<WPARAM>(min), max); }

int TUpDown::Position() const { return static_cast<int>(SendMessageW(handle_, UDM_GETPOS32, 0, 0)); }

void TUpDown::SetPosition(int pos) { SendMessageW(handle_, UDM_SETPOS32, 0, pos); }

void TUpDown::SetWrap(bool wrap) {
  LONG style = GetWindowLongW(handle_, GWL_STYLE);
  SetWindowLongW(handle_, GWL_STYLE, wrap ? (style | UDS_WRAP) : (style & ~UDS_WRAP));
}

// The edit's text may have been set in code; the next step starts from it.
void TUpDown::SyncFromBuddy() {
  if (!buddy_) return;
  int min = 0, max = 0;
  SendMessageW(handle_, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
  int value = _wtoi(buddy_->Text().c_str());
  // A value outside the range stays as it is, shown and saved unchanged.
  if (value >= min && value <= max && value != Position()) SetPosition(value);
}
