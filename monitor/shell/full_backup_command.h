// "Back up everything now" in the tray menu: the item starts the count or stops a run, the box shows
// the count before anything is copied. GUI thread.
#pragma once

#include <windows.h>

// The menu item: counts (the box follows with kMsgFullBackupCounted), or stops a run that is on.
void FullBackupMenuCommand();
// The count is done: the box with the files, their bytes and the backup folder; yes starts the copies.
void AnswerFullBackupCount(HWND owner);
// The item's text as the run stands: "Back up everything now", or its stop while a run is on.
void UpdateFullBackupMenuItem(HMENU tray);
