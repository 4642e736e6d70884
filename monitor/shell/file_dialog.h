// The save-file dialog of the file list: a wrapper around GetSaveFileNameA with a title and a filter
// from the string resources.
#pragma once

#include <windows.h>
#include <commdlg.h>

class FileDlg {
 public:
  // titleId and filterId are string ids (0: none). The filter string marks its NUL separators with '#';
  // the extension of its first pattern is appended to a name typed without one.
  FileDlg(HWND owner, UINT titleId, bool withHelp, UINT filterId);
  virtual ~FileDlg();
  FileDlg(const FileDlg&) = delete;
  FileDlg& operator=(const FileDlg&) = delete;

  // Called when the user presses the dialog's Help button (only when made withHelp).
  virtual void OnHelp();

  // Runs the dialog on the caller's name buffer (at least 260 characters; an empty string means no
  // preset name). Returns the chosen filter index (1 or more), or 0 when cancelled or failed.
  int Show(char* name);

  char filterText[256];
  char titleText[96];
  OPENFILENAMEA ofn;
  bool withHelp;

 private:
  char defaultExt[8];
};

// The last FileDlg made, while it exists; the help hook calls its OnHelp.
extern FileDlg* ActiveFileDlg;
