// The status and history window: the state in one line, and below it what the monitor did (copies,
// failures with their reason, daily archives, looks, restores), newest first, optionally the failures
// only. Modeless; at most one is open. GUI thread only.
#pragma once

#include <windows.h>

#include <cstddef>

#include "dialog.h"

class HistoryDlg : public UnModalDialog {
 public:
  bool OnInitDialog() override;
  bool OnCancel() override;
  bool OnCommand(int id, int notifyCode) override;
  void OnDestroy() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Shows the state line anew, and the list when the history has grown or the filter changed.
  void Refresh(bool force = false);

 private:
  size_t shownEvents_ = static_cast<size_t>(-1);
  FILETIME shownNewest_{};
};

// Command "History": shows the open window, or opens a new one owned by owner. False when it could
// not be created.
bool ShowHistoryWindow(HWND owner);
// The open window, or null.
HistoryDlg* OpenHistoryWindow();
