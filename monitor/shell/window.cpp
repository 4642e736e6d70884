#include "window.h"

#include "dialog.h"
#include "unicode_text.h"

HINSTANCE AppInstance = nullptr;
WinBase* WindowList = nullptr;
WinBase* CreatingWindow = nullptr;

HINSTANCE Module() { return AppInstance ? AppInstance : GetModuleHandleA(nullptr); }

namespace {

constexpr int kClassIconId = 100;

}  // namespace

// --- WinBase ---------------------------------------------------------------------------------------

HBRUSH WinBase::OnCtlColorBtn(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorDlg(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorListBox(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorMsgBox(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorScrollBar(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorStatic(HWND, HDC) { return nullptr; }
HBRUSH WinBase::OnCtlColorEdit(HWND, HDC) { return nullptr; }
void WinBase::OnDestroy() {}

WinBase::~WinBase() {
  // An object that goes away while still listed would leave a dangling entry for the next message.
  Unlink();
  // Otherwise the next unknown handle would be bound to a destroyed object.
  if (CreatingWindow == this) CreatingWindow = nullptr;
}

// A second call finds nothing and changes nothing, so WM_DESTROY and the destructor may both
// unlink the same object.
void WinBase::Unlink() {
  // link points at the pointer that leads to the current object, so removing the head needs no
  // case of its own.
  WinBase** link = &WindowList;
  while (*link && *link != this) link = &(*link)->next;
  if (*link) {
    *link = next;
    next = nullptr;
  }
}

LRESULT WinBase::ColorDispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  HDC dc = reinterpret_cast<HDC>(wParam);
  HBRUSH brush = nullptr;
  switch (message) {
    case WM_CTLCOLORMSGBOX:
      brush = OnCtlColorMsgBox(control, dc);
      break;
    case WM_CTLCOLOREDIT:
      brush = OnCtlColorEdit(control, dc);
      break;
    case WM_CTLCOLORLISTBOX:
      brush = OnCtlColorListBox(control, dc);
      break;
    case WM_CTLCOLORBTN:
      brush = OnCtlColorBtn(control, dc);
      break;
    case WM_CTLCOLORDLG:
      brush = OnCtlColorDlg(control, dc);
      break;
    case WM_CTLCOLORSCROLLBAR:
      brush = OnCtlColorScrollBar(control, dc);
      break;
    case WM_CTLCOLORSTATIC:
      brush = OnCtlColorStatic(control, dc);
      break;
    default:
      break;
  }
  return reinterpret_cast<LRESULT>(brush);
}

// --- Routing ---------------------------------------------------------------------------------------

LRESULT CALLBACK RouteMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list is searched first: a window that already exists can get messages while another is
  // being created, and must not be taken for the new one.
  for (WinBase* w = WindowList; w; w = w->next)
    if (w->hwnd == handle) return w->WndProc(message, wParam, lParam);
  if (WinBase* w = CreatingWindow) {
    // The first message of a new handle binds the object under construction.
    w->next = WindowList;
    // The handle is set before the dispatch because CreateWindowExA has not returned yet, and
    // handlers of the creation messages need hwnd.
    w->hwnd = handle;
    WindowList = w;
    // The slot is emptied before the dispatch, so OnCreate can create further windows, which use
    // the slot themselves.
    CreatingWindow = nullptr;
    return w->WndProc(message, wParam, lParam);
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

int LoadText(UINT id, char* buffer, int size) { return LoadStringA(Module(), id, buffer, size); }

std::string LanguageText(UINT id, int languageOffset) {
  char text[1024];  // the longest text of the table, with room to spare
  const int length = LoadText(id + static_cast<UINT>(languageOffset), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

const char kValueMarkText[] = {kValueMark, 0};

std::wstring WithValues(const std::string& formatted, std::initializer_list<std::wstring> values) {
  std::wstring text;
  std::string ansi;
  auto value = values.begin();
  for (char c : formatted) {
    if (c == kValueMark && value != values.end()) {
      text += WideFromAnsi(ansi) + *value++;
      ansi.clear();
    } else {
      ansi += c;
    }
  }
  return text + WideFromAnsi(ansi);
}

// --- Window ----------------------------------------------------------------------------------------

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

DWORD Window::Style() { return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
DWORD Window::ExStyle() { return 0; }
UINT Window::ClassStyle() { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
// A derived class has to supply a name; with null both the registration and the creation fail.
const char* Window::ClassName() { return nullptr; }
bool Window::CanClose() { return true; }
void Window::ModifyClass(WNDCLASSA&) {}
void Window::OnCreate() {}
void Window::OnPaint() {}

LRESULT Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      break;
    case WM_DESTROY:
      // OnDestroy runs while the object is still listed, so messages it causes still arrive here.
      // It must not delete the object, which Unlink and DefaultProc use afterwards.
      OnDestroy();
      Unlink();
      break;
    case WM_PAINT:
      // DefWindowProcA follows and validates what is left of the update region, so an empty
      // OnPaint does not bring WM_PAINT back endlessly.
      OnPaint();
      break;
    case WM_CLOSE:
      // Returning 0 keeps the window; otherwise DefWindowProcA destroys it.
      if (!CanClose()) return 0;
      break;
    case WM_QUERYENDSESSION:
      return CanClose() ? 1 : 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (LRESULT brush = ColorDispatch(message, wParam, lParam)) return brush;
      break;
    default:
      break;
  }
  return DefaultProc(message, wParam, lParam);
}

HWND Window::Create(HWND parentWindow, const char* title) {
  CreatingWindow = this;
  parent = parentWindow;
  WNDCLASSA wc{};
  wc.style = ClassStyle();
  wc.lpfnWndProc = RouteMessage;
  wc.hInstance = Module();
  wc.hIcon = LoadIconA(Module(), MAKEINTRESOURCEA(kClassIconId));
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = ClassName();
  // Runs last and can change the fields set above, but a new class name set here would not reach
  // CreateWindowExA, which asks ClassName again.
  ModifyClass(wc);
  RegisterClassA(&wc);  // fails harmlessly when the class exists; the old registration serves
  HWND created = CreateWindowExA(ExStyle(), ClassName(), title, Style(), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, parentWindow, nullptr, Module(), this);
  // A creation that failed before any message must not leave this object waiting to bind a stranger.
  if (CreatingWindow == this) CreatingWindow = nullptr;
  if (created) hwnd = created;
  return created;
}

// --- MainWindow ------------------------------------------------------------------------------------

DWORD MainWindow::Style() { return WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN; }
const char* MainWindow::ClassName() { return "MAIN"; }
void MainWindow::OnCommand(int) {}
void MainWindow::OnStart() {}

LRESULT MainWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      menu = LoadMenuA(Module(), MAKEINTRESOURCEA(100));
      if (menu) SetMenu(hwnd, menu);
      accel = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(100));
      OnCreate();
      return 0;
    case WM_DESTROY:
      // The main window stays listed: its end is the end of the loop.
      PostQuitMessage(0);
      // The base class does not see this message, so OnDestroy is not called for a main window.
      return 0;
    case WM_COMMAND:
      // The notification code in the high word is dropped, so OnCommand sees the same id for a
      // menu item and a control.
      OnCommand(LOWORD(wParam));
      return 0;
    default:
      return Window::WndProc(message, wParam, lParam);
  }
}

int MainWindow::Run(HWND parentWindow, const char* title) {
  if (!Create(parentWindow, title)) return 0;
  OnStart();
  MSG msg{};
  // The wide calls: a character typed into a wide dialog's control reaches it whatever the code page;
  // an ANSI window gets its messages converted as before.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (ActiveDialog && IsDialogMessageW(ActiveDialog, &msg)) continue;
    if (accel && TranslateAcceleratorW(hwnd, accel, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
