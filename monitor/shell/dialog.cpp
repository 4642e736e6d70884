#include "dialog.h"

#include <prsht.h>

HWND ActiveDialog = nullptr;

namespace {

INT_PTR CALLBACK RouteDialogMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteMessage(handle, message, wParam, lParam);
}

}  // namespace

// --- DialogBase ------------------------------------------------------------------------------------

bool DialogBase::OnInitDialog() { return true; }
bool DialogBase::OnOk() {
  End(1);
  return true;
}
bool DialogBase::OnCancel() {
  End(0);
  return true;
}
bool DialogBase::OnYes() { return OnOk(); }
bool DialogBase::OnNo() { return OnCancel(); }
void DialogBase::OnHelp() {}
void DialogBase::OnSetActive() {}
void DialogBase::OnKillActive() {}
int DialogBase::HelpContextFor(int) { return 0; }
void DialogBase::ShowContextHelp(int) {}
bool DialogBase::OnCommand(int, int) { return false; }

HWND DialogBase::Item(int id) const { return GetDlgItem(hwnd, id); }

LRESULT DialogBase::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendDlgItemMessageA(hwnd, id, message, wParam, lParam);
}

void DialogBase::EnableItem(int id, bool enable) const { EnableWindow(Item(id), enable ? TRUE : FALSE); }

LRESULT DialogBase::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (code == 0 && id <= IDHELP) {
        switch (id) {
          case IDOK:
            return OnOk() ? TRUE : FALSE;
          case IDCANCEL:
          case IDABORT:
            return OnCancel() ? TRUE : FALSE;
          case IDYES:
            return OnYes() ? TRUE : FALSE;
          case IDNO:
            return OnNo() ? TRUE : FALSE;
          case IDHELP:
            OnHelp();
            return 0;
          default:
            break;  // 0, 4, 5 and 8 are ordinary commands
        }
      }
      return OnCommand(id, code) ? TRUE : FALSE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return 0;
      switch (header->code) {
        case PSN_SETACTIVE:
          OnSetActive();
          break;
        case PSN_KILLACTIVE:
          OnKillActive();
          break;
        case PSN_APPLY:
          OnOk();
          break;
        case PSN_RESET:
          OnCancel();
          break;
        case PSN_HELP:
          OnHelp();
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (!info) return 0;
      if (int context = HelpContextFor(info->iCtrlId)) ShowContextHelp(context);
      return 0;
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_NCDESTROY:
      Unlink();
      return 0;
    default:
      return ColorDispatch(message, wParam, lParam);
  }
}

// --- ModalDialog -----------------------------------------------------------------------------------

INT_PTR ModalDialog::Open(HWND parentWindow, int templateId) {
  result = 0;
  CreatingWindow = this;
  parent = parentWindow;
  if (Unicode())
    DialogBoxParamW(Module(), MAKEINTRESOURCEW(templateId), parentWindow, RouteDialogMessage, 0);
  else
    DialogBoxParamA(Module(), MAKEINTRESOURCEA(templateId), parentWindow, RouteDialogMessage, 0);
  // A template that failed to load sends no message; nothing may stay waiting to bind.
  if (CreatingWindow == this) CreatingWindow = nullptr;
  return result;
}

void ModalDialog::End(int r) {
  EndDialog(hwnd, r);
  result = static_cast<signed char>(r);
}

// --- UnModalDialog ---------------------------------------------------------------------------------

LRESULT UnModalDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) {
    ActiveDialog = nullptr;
    if (LOWORD(wParam) != WA_INACTIVE) ActiveDialog = hwnd;
  } else if (message == WM_NCDESTROY && ActiveDialog == hwnd) {
    // A dialog destroyed while active must not leave the loop feeding a dead handle.
    ActiveDialog = nullptr;
  }
  return DialogBase::WndProc(message, wParam, lParam);
}

INT_PTR UnModalDialog::Open(HWND parentWindow, int templateId) {
  result = 0;
  CreatingWindow = this;
  parent = parentWindow;
  HWND created = Unicode()
                     ? CreateDialogParamW(Module(), MAKEINTRESOURCEW(templateId), parentWindow, RouteDialogMessage, 0)
                     : CreateDialogParamA(Module(), MAKEINTRESOURCEA(templateId), parentWindow, RouteDialogMessage, 0);
  if (CreatingWindow == this) CreatingWindow = nullptr;
  return created ? TRUE : FALSE;
}

void UnModalDialog::End(int r) {
  result = static_cast<signed char>(r);
  DestroyWindow(hwnd);
  SetFocus(parent);
}
