// The file list dialog: shows the pending list (in record mode the record of changed files), clears
// it, and saves it to a file in record mode. Modeless; at most one is open. GUI thread only.
// It opens at once with the count of the list's entries; a thread of its own sorts out the entries that
// are not shown (each one asks the file system), and the dialog adds the others in batches.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog.h"
#include "handles.h"

struct ListFill;

class ListDlg : public UnModalDialog {
 public:
  bool OnInitDialog() override;
  bool OnCancel() override;
  void OnHelp() override;
  bool OnCommand(int id, int notifyCode) override;
  // Covers both ends of the window: Close, and the destruction with its owner.
  void OnDestroy() override;

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Rebuilds the list box from PendingFiles: the count at once, the lines as the fill brings them;
  // "Save.." is enabled once the fill is complete. A fill that runs is given up.
  void Refill();
  // True while a fill has lines to come.
  bool Filling() const { return fill != nullptr; }
  // A refresh asked for by another thread: refills now, or once the pause after the last refill is
  // over, so that a burst of queued files costs a few refills a second and never the whole GUI thread.
  void ServeRefreshRequest();
  // Shows one line, widening the horizontal extent when needed.
  void AddLine(const std::wstring& path);
  // The shown line at index, as the list box holds it.
  std::wstring Line(int index) const;
  // Writes the shown lines in order, each ended by CR LF; false when the file cannot be created.
  bool SaveLines(const char* fileName) const;

  // The dialog's DC with the list's font selected, for measuring lines; held while the dialog is open.
  std::optional<ScopedGetDC> dc;
  int maxExtent = 0;    // widest line so far, in pixels
  int scrollWidth = 0;  // width of a vertical scroll bar

 private:
  void Save();
  void DeleteList();
  // Adds lines the fill has sorted out, within a short time, and asks to go on when more are there.
  void TakeFromFill();
  void EndFill();

  std::shared_ptr<ListFill> fill;   // the running fill, shared with its thread; null when done
  std::vector<std::wstring> batch;  // lines taken from the fill, shown up to batchNext
  size_t batchNext = 0;
  ULONGLONG fillGuiMs = 0;                     // time the GUI thread spent adding this fill's lines
  bool anyEntries = false;                     // the list had entries when the fill began (they count for "Save..")
  bool refreshWanted = false;                  // a refresh was asked for while a fill ran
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
