// The file list dialog: shows the pending list (in record mode the record of changed files), clears
// it, and saves it to a file in record mode. Modeless; at most one is open. GUI thread only.
#pragma once

#include <windows.h>

#include <optional>

#include "dialog.h"
#include "handles.h"

class ListDlg : public UnModalDialog {
 public:
  bool OnInitDialog() override;
  bool OnCancel() override;
  void OnHelp() override;
  bool OnCommand(int id, int notifyCode) override;
  // Covers both ends of the window: Close, and the destruction with its owner.
  void OnDestroy() override;

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Rebuilds the list box from PendingFiles and sets the state of "Save..".
  void Refill();
  // A refresh asked for by another thread: refills now, or once the pause after the last refill is
  // over, so that a burst of queued files costs a few refills a second and never the whole GUI thread.
  void ServeRefreshRequest();
  // Shows one entry unless IsExcluded rejects it, widening the horizontal extent when needed.
  void AddLine(const char* path);
  // Writes the shown lines in order, each ended by CR LF; false when the file cannot be created.
  bool SaveLines(const char* fileName) const;

  // The dialog's DC with the list's font selected, for measuring lines; held while the dialog is open.
  std::optional<ScopedGetDC> dc;
  int maxExtent = 0;    // widest line so far, in pixels
  int scrollWidth = 0;  // width of a vertical scroll bar

 private:
  void Save();
  void DeleteList();
  std::optional<ScopedSelectObject> listFont;  // given back before the DC
  ULONGLONG nextRefillAt = 0;                  // GetTickCount64 before which a requested refill waits
  bool refillTimerSet = false;
};

// Command "File list": shows the open dialog, or opens a new one owned by `owner`. False when a new
// dialog could not be created (nothing then stays registered as open).
bool ShowFileListDialog(HWND owner);
// The open file list dialog, or null.
ListDlg* OpenFileListDialog();
// Refills the open file list dialog, if there is one.
void RefillFileListDialog();
// Serves a posted refresh request (kMsgRefreshFileList) for the open file list dialog, if there is one.
void ServeFileListRefreshRequest();
