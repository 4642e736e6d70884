// Forms (top-level windows with their events), the main menu and the application's message loop.
#include "forms.h"

#include <commctrl.h>

// Runs top-level windows and the message loop that feeds them. TApplication takes each message,
// and Dispatch offers it to the root form's shortcuts, its mnemonics and the dialog keys before
// normal delivery. Enter, Esc and menu choices come back to the form's WndProc as WM_COMMAND and
// become button clicks or item handlers. ShowModal runs a nested loop on the same queue until
// ModalResult is set, and the shared Application object passes the end of the program on to the
// outer loop.
TApplication Application;

namespace {
constexpr UINT kFirstMenuId = 1000;  // above IDOK/IDCANCEL, which the dialog keys send
}

// --- Menus -----------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TMenuItem* parent, const std::wstring& caption) : Caption(caption) {
  if (parent) parent->Items.push_back(this);
}

TMainMenu::TMainMenu() = default;

TMainMenu::~TMainMenu() {
  // Destroying a window also destroys the menu attached to it, so the handle may already be dead
  // here.
  if (menu_ && !IsMenu(menu_)) menu_ = nullptr;
  if (menu_) DestroyMenu(menu_);
}

TMenuItem* TMainMenu::Add(TMenuItem* parent, const std::wstring& caption) {
  all_.push_back(std::make_unique<TMenuItem>(parent, caption));
  TMenuItem* item = all_.back().get();
  item->Id = kFirstMenuId + static_cast<UINT>(all_.size());
  if (!parent) top_.push_back(item);
  return item;
}

HMENU TMainMenu::Handle() {
  if (menu_) return menu_;
  menu_ = CreateMenu();
  for (TMenuItem* top : top_) {
    HMENU popup = CreatePopupMenu();
    for (TMenuItem* item : top->Items) AppendMenuW(popup, MF_STRING, item->Id, item->Caption.c_str());
    AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), top->Caption.c_str());
  }
  return menu_;
}

TMenuItem* TMainMenu::Find(UINT id) const {
  for (const auto& item : all_)
    if (item->Id == id) return item.get();
  return nullptr;
}

// --- TForm -----------------------------------------------------------------------------------------

TForm::TForm(TForm* owner, TBorderStyle border, unsigned icons) : TWinControl(nullptr), owner_(owner) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  DWORD ex = 0;
  if (border == bsDialog) {
    style |= WS_POPUP | WS_SYSMENU | DS_MODALFRAME;
    ex |= WS_EX_DLGMODALFRAME;
  } else {
    style |= WS_OVERLAPPED | WS_THICKFRAME;
    if (icons & biSystemMenu) style |= WS_SYSMENU;
    if (icons & biMinimize) style |= WS_MINIMIZEBOX;
    if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
  }
  CreateContainer(style, ex, nullptr, L"");
  if (owner) SetWindowLongPtrW(handle_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner->Handle()));
}

TForm::~TForm() {
  if (Application.MainForm() == this) Application.SetMainForm(nullptr);
}

void TForm::SetClientSize(int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE)), GetMenu(handle_) != nullptr,
                     static_cast<DWORD>(GetWindowLongW(handle_, GWL_EXSTYLE)));
  SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  ::SetMenu(handle_, menu ? menu->Handle() : nullptr);
}

void TForm::Show() {
  if (!shown_) {
    // Set before the handler runs, so a Show from inside OnShow does not fire it again. Later
    // calls skip the handler.
    shown_ = true;
    if (OnShow) OnShow(this);
  }
  ShowWindow(handle_, SW_SHOW);
  UpdateWindow(handle_);
  Resized();  // the first display lays out as a size change does
}

int TForm::ShowModal() {
  HWND owner = owner_ ? owner_->Handle() : nullptr;
  // The disabled owner takes no mouse or keyboard input, which is what makes the form modal.
  if (owner) EnableWindow(owner, FALSE);
  modal_ = true;
  ModalResult = mrNone;
  Show();
  while (ModalResult == mrNone && Application.ProcessMessage()) {
  }
  // The owner is enabled before this form is hidden; otherwise Windows would find it disabled and
  // might activate another program's window.
  if (owner) EnableWindow(owner, TRUE);
  ShowWindow(handle_, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  modal_ = false;
  // The loop can also end because the application quits, with no result set; that counts as a
  // cancel.
  int result = ModalResult != mrNone ? ModalResult : mrCancel;
  if (Application.Terminated()) PostQuitMessage(0);  // the outer loop must see the end as well
  return result;
}

// OnCloseQuery can refuse first, then OnClose can still choose caNone to keep the form open.
// Without handlers, the main form ends the program and others are hidden.
void TForm::Close() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  if (!can_close) return;
  bool main = Application.MainForm() == this;
  TCloseAction action = main ? caFree : caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (modal_) {
    // A modal form only gets a result here, and one already set is kept. ShowModal then leaves its
    // loop and does the hiding.
    if (ModalResult == mrNone) ModalResult = mrCancel;
    return;
  }
  if (main) {
    DestroyWindow(handle_);
    Application.Terminate();
  } else {
    ShowWindow(handle_, SW_HIDE);
  }
}

// Keys pressed with Alt arrive as WM_SYSKEYDOWN, hence both messages. A handled key is dropped by
// Dispatch before translation, so it produces no character either.
bool TForm::IsShortCut(const MSG& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || !OnShortCut) return false;
  bool handled = false;
  OnShortCut(static_cast<WORD>(msg.wParam), handled);
  return handled;
}

void TForm::AddTool(TControl* control) {
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  }
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = handle_;
  ti.uId = reinterpret_cast<UINT_PTR>(control->Handle());
  ti.lpszText = const_cast<wchar_t*>(control->Hint().c_str());
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tooltip_, TTM_ACTIVATE, ShowHint, 0);
}

namespace {

// The letter CAPTION marks with "&" (upper case by the platform's rules), or 0; "&&" is a plain "&".
wchar_t MnemonicOf(const std::wstring& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    wchar_t letter = caption[i + 1];
    CharUpperBuffW(&letter, 1);
    return letter;
  }
  return 0;
}

bool Usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

}  // namespace

bool TForm::ClickMnemonic(wchar_t letter) {
  wchar_t wanted = MnemonicOf(std::wstring(L"&") + letter);
  if (!wanted) return false;
  std::vector<TWinControl*> pending{this};
  while (!pending.empty()) {
    TWinControl* w = pending.back();
    pending.pop_back();
    if (w != this && !Usable(w->Handle())) continue;
    for (TControl* c : w->Children()) {
      if (auto* sub = dynamic_cast<TWinControl*>(c)) {
        pending.push_back(sub);
        continue;
      }
      if (!Usable(c->Handle()) || MnemonicOf(c->Text()) != wanted) continue;
      if (auto* b = dynamic_cast<TButton*>(c)) {
        b->SetFocus();
        b->Click();
        return true;
      }
      if (auto* s = dynamic_cast<TSpeedButton*>(c)) {
        s->SetFocus();
        s->Click();
        return true;
      }
    }
  }
  return false;
}

void TForm::ClickButton(bool default_button) {
  // Enter and Esc reach the form as IDOK and IDCANCEL; the default or cancel button answers them.
  std::vector<TWinControl*> pending{this};
  while (!pending.empty()) {
    TWinControl* w = pending.back();
    pending.pop_back();
    for (TControl* c : w->Children()) {
      if (auto* b = dynamic_cast<TButton*>(c)) {
        if ((default_button ? b->Default() : b->Cancel) && b->Enabled() && b->Visible()) {
          b->Click();
          return;
        }
      } else if (auto* s = dynamic_cast<TSpeedButton*>(c)) {
        if ((default_button ? s->Default : s->Cancel) && s->Enabled() && s->Visible()) {
          s->Click();
          return;
        }
      } else if (auto* sub = dynamic_cast<TWinControl*>(c)) {
        pending.push_back(sub);
      }
    }
  }
}

void TForm::Resized() {
  if (OnResize) OnResize(this);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      // A zero lp means a menu or a dialog key; notifications from controls go on to the base
      // class.
      if (lp == 0) {
        UINT id = LOWORD(wp);
        // Control ids start at 100, so no control made here owns these two. The message ends here
        // even when no button answers.
        if (id == IDOK || id == IDCANCEL) {
          ClickButton(id == IDOK);
          return 0;
        }
        if (menu_)
          if (TMenuItem* item = menu_->Find(id)) {
            if (item->OnClick) item->OnClick(item);
            return 0;
          }
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(handle_, &ps);
      if (OnPaint) OnPaint(dc);
      EndPaint(handle_, &ps);
      // This runs after EndPaint, so the handler has to get its own device context if it draws.
      if (OnPaintForm) OnPaintForm(this);
      return 0;
    }
    default:
      break;
  }
  return TWinControl::WndProc(msg, wp, lp);
}

// --- TApplication ----------------------------------------------------------------------------------

void TApplication::Initialize() {
  // Registers the common control classes, so this has to run before an up-down or tooltip is
  // created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
}

static void Dispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  auto* form = dynamic_cast<TForm*>(TControl::FromHandle(root));
  if (form && form->IsShortCut(msg)) return;
  if (form && msg.message == WM_SYSCHAR && form->ClickMnemonic(static_cast<wchar_t>(msg.wParam))) return;
  if (form && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool TApplication::ProcessMessage() {
  MSG msg;
  BOOL r = GetMessageW(&msg, nullptr, 0, 0);
  if (r <= 0) {
    terminated_ = true;
    return false;
  }
  Dispatch(msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      return;
    }
    Dispatch(msg);
  }
}

void TApplication::Run() {
  if (!main_) return;
  main_->Show();
  while (ProcessMessage()) {
  }
}

void TApplication::Terminate() {
  // Only the first call posts WM_QUIT.
  if (terminated_) return;
  terminated_ = true;
  PostQuitMessage(0);
}
