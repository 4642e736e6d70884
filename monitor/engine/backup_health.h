// How copying goes, for the tray: whether the last drain could make the copies it tried, why not, and
// when the last copy was made. Written by the worker at the end of a drain, read by the GUI thread.
#pragma once

#include <windows.h>

#include <string>

#include "paths.h"

// Posted (never sent) to MainWnd when the health changed; both parameters 0.
constexpr UINT kMsgHealthChanged = WM_USER + 22;

struct BackupHealth {
  DWORD failure = 0;             // 0 while copies are made; else the error that kept the last drain's from it
  char file[kPathBytes] = "";    // the file that could not be copied
  char folder[kPathBytes] = "";  // the backup folder it was to go to
  FILETIME lastCopy{};           // when the last copy was made (UTC); zero before the first
  bool unreachable = false;      // the failure means the backup folder or its drive cannot be reached
  FILETIME failingSince{};       // the first drain of those in a row that failed (UTC), zero while well
};

BackupHealth CurrentBackupHealth();

// The end of a drain that tried copies: failure 0 when every copy it tried was made (a locked or
// vanished source does not count). madeCopies: at least one copy was made. Posts kMsgHealthChanged.
void NoteDrainHealth(DWORD failure, const char* file, const char* folder, bool madeCopies);
// The same for wide paths; the tip shows them in the code page ('?' for what it lacks).
void NoteDrainHealth(DWORD failure, const std::wstring& file, const std::wstring& folder, bool madeCopies);

// True for the failures of a backup folder that cannot be reached (a missing drive or share, a
// drive that is not ready, a folder that cannot be made). Not found counts: the worker sees it only
// while making the folders of a copy, when a part of the backup folder's own path is gone.
bool IsUnreachableFolder(DWORD failure);
// The same for a drain's failure, with the one case the code alone cannot tell: access denied
// to the backup folder itself (not to a folder or file inside it). Looks at folder when it must.
bool FolderOutOfReach(DWORD failure, const char* folder);
// True for a full backup disk.
bool IsDiskFull(DWORD failure);
