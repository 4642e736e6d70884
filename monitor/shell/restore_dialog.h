// The folder restore's window: the folder (typed, browsed, or picked in the backup tree), the moment
// among those at which the backup holds a version (newest first), how many files and bytes that is,
// the target, then the run with its progress, Cancel, and the report that can be saved. The walk and
// the run go on a thread of their own, which posts to the window. At most one is open. GUI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dialog.h"
#include "handles.h"
#include "restore_command.h"
#include "restore_plan.h"
#include "restore_report.h"
#include "restore_run.h"

class RestoreDlg : public UnModalDialog {
 public:
  explicit RestoreDlg(const RestoreRequest& preset);
  ~RestoreDlg() override;

  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnInitDialog() override;
  bool OnOk() override;      // Restore
  bool OnCancel() override;  // Close; while a restore runs, its Cancel
  bool OnCommand(int id, int notifyCode) override;

  // The exit code of the command line that opened it: that of its last restore, else "nothing".
  int exitCode() const { return exitCode_; }

 private:
  enum class Job { kNone, kLook, kRun };
  static DWORD WINAPI JobThread(void* self);
  void StartLook();
  void LookDone();
  void RunDone();
  void ShowProgress(size_t done, size_t total);
  void ShowCounts();
  void UpdateControls();
  const FILETIME* ChosenMoment() const;
  std::wstring ItemText(int id) const;
  void Browse(int field, bool inBackupTree);
  void SaveReport();

  RestoreRequest preset_;
  Job job_ = Job::kNone;
  UniqueHandle thread_;
  std::atomic<bool> cancel_{false};
  // Written by the job's thread while job_ is set; read by the GUI thread after its message.
  RestoreCatalog catalog_;
  RestorePlan plan_;
  RestoreOptions options_;
  RestoreReport report_;
  std::wstring root_;
  std::vector<FILETIME> moments_;  // the moment of combo row i + 1 (row 0: newest)
  std::atomic<uint64_t> bytesDone_{0};
  ULONGLONG runStartTick_ = 0;
  bool looked_ = false;
  bool ran_ = false;
  bool reportShown_ = false;  // the list holds the last run's report, not the plan
  int exitCode_ = kRestoreExitNothing;
};

// Tray menu and versions window: shows the open restore window (or opens one owned by owner), with
// folder in its field when not empty. False when the window could not be made.
bool ShowRestoreWindow(HWND owner, const std::wstring& folder);

// For the command line: the window with the request's values, in a message loop of its own until it
// is closed. The exit code.
int RunRestoreWindow(const RestoreRequest& request);
