#include "history_dialog.h"

#include <memory>
#include <string>

#include "current_status.h"
#include "dialog_ids.h"
#include "engine.h"
#include "handles.h"
#include "history.h"
#include "resource_ids.h"
#include "status_words.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;  // the state line counts along with a look or a drain
constexpr int kTimeColumn = 72;    // where what happened begins, in dialog units

std::unique_ptr<HistoryDlg> Current;
bool CurrentOpen = false;

bool IsFailure(const HistoryEvent& event) {
  return event.kind == HistoryKind::kFailure || (event.kind == HistoryKind::kRestore && event.code != 0);
}

}  // namespace

bool HistoryDlg::OnInitDialog() {
  // The moment, then what happened, in a column of its own.
  const int tabs[] = {kTimeColumn};
  SendItem(IDC_HISTORY_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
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
  // The list scrolls sideways only as far as its widest row reaches, tabs expanded as it expands them.
  RECT column{0, 0, kTimeColumn, 0};
  MapDialogRect(hwnd, &column);
  int tabPixels = column.right;
  ScopedGetDC dc(list);
  ScopedSelectObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  auto add = [&](const std::string& row) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    if (dc.get()) {
      const DWORD size = GetTabbedTextExtentA(dc.get(), row.c_str(), static_cast<int>(row.size()), 1, &tabPixels);
      if (static_cast<int>(LOWORD(size)) > widest) widest = LOWORD(size);
    }
  };
  int rows = 0;
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    if (failuresOnly && !IsFailure(*event)) continue;
    add(HistoryRow(*event, today));
    ++rows;
  }
  if (rows == 0) add(ShellText(IDS_HISTORY_EMPTY));
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 4), 0);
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
