#include "history_dialog.h"

#include <memory>
#include <string>

#include "current_status.h"
#include "dialog_ids.h"
#include "engine.h"
#include "history.h"
#include "resource_ids.h"
#include "status_words.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;  // the state line counts along with a look or a drain

std::unique_ptr<HistoryDlg> Current;
bool CurrentOpen = false;

bool IsFailure(const HistoryEvent& event) {
  return event.kind == HistoryKind::kFailure || (event.kind == HistoryKind::kRestore && event.code != 0);
}

}  // namespace

bool HistoryDlg::OnInitDialog() {
  // The moment, then what happened, in a column of its own.
  const int tabs[] = {72};
  SendItem(IDC_HISTORY_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
  SendItem(IDC_HISTORY_LIST, LB_SETHORIZONTALEXTENT, 1600, 0);
  Refresh(true);
  SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
  return true;
}

bool HistoryDlg::OnCancel() {
  End(0);
  return true;
}

bool HistoryDlg::OnCommand(int id, int notifyCode) {
  if (id == IDC_HISTORY_FAILURES && notifyCode == BN_CLICKED) {
    Refresh(true);
    return true;
  }
  return UnModalDialog::OnCommand(id, notifyCode);
}

void HistoryDlg::OnDestroy() {
  KillTimer(hwnd, kRefreshTimer);
  if (Current.get() == this) CurrentOpen = false;
}

LRESULT HistoryDlg::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRefreshTimer) {
    Refresh();
    return 0;
  }
  return UnModalDialog::WndProc(message, wParam, lParam);
}

void HistoryDlg::Refresh(bool force) {
  const std::string line = StatusLine(CurrentStatus());
  char shown[1024] = "";
  GetDlgItemTextA(hwnd, IDC_HISTORY_STATE, shown, sizeof shown);
  if (line != shown) SetDlgItemTextA(hwnd, IDC_HISTORY_STATE, line.c_str());

  const std::vector<HistoryEvent> events = RecentHistory();
  const FILETIME newest = events.empty() ? FILETIME{} : events.back().when;
  if (!force && events.size() == shownEvents_ && CompareFileTime(&newest, &shownNewest_) == 0) return;
  shownEvents_ = events.size();
  shownNewest_ = newest;
  const bool failuresOnly = SendItem(IDC_HISTORY_FAILURES, BM_GETCHECK, 0, 0) == BST_CHECKED;
  HWND list = Item(IDC_HISTORY_LIST);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SYSTEMTIME today;
  GetLocalTime(&today);
  int rows = 0;
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    if (failuresOnly && !IsFailure(*event)) continue;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(HistoryRow(*event, today).c_str()));
    ++rows;
  }
  if (rows == 0) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ShellText(IDS_HISTORY_EMPTY).c_str()));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

bool ShowHistoryWindow(HWND owner) {
  if (!(CurrentOpen && Current && Current->hwnd)) {
    Current = std::make_unique<HistoryDlg>();
    CurrentOpen = true;
    if (!Current->Open(owner, IDD_HISTORY + LanguageOffset)) {
      CurrentOpen = false;
      Current.reset();
      return false;
    }
  }
  ShowWindow(Current->hwnd, SW_SHOW);
  SetForegroundWindow(Current->hwnd);
  return true;
}

HistoryDlg* OpenHistoryWindow() { return CurrentOpen ? Current.get() : nullptr; }
