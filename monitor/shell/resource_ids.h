// Resource and command ids of the monitor, shared by the code and the resource scripts. Texts that exist
// in both languages have the German version at the base id and the English one at base id + 1000.
#pragma once

#define IDS_PRODUCT 1            // "Corvana": tip of the icon, caption of the engine's error box
#define IDS_SHELL_FOLDERS_KEY 2  // registry key of the user's shell folders
#define IDS_HOMEPAGE 3           // + LanguageOffset: the product's page (address, or file beside us)
// Strings 4 and 5 (+ LanguageOffset) belong to the file list's save dialog: see dialog_ids.h.
#define IDS_REFUSED_BACKUP_FOLDER 6  // + LanguageOffset: the engine's notice of an unusable backup folder
// Strings 20 to 30 belong to the versions window (dialog_ids.h), 40 to 49 to the engine (text_ids.h).

// Why a file is or is not backed up (+ LanguageOffset), for each answer of BackupStatusOf.
#define IDS_STATUS_BACKED_UP 50       // "%s %s": when (IDS_MOMENT_MINUTES), the copy
#define IDS_STATUS_PENDING 51         // queued, nothing tried yet
#define IDS_STATUS_PENDING_FAILED 52  // "%s": the system's text of the last attempt's error
#define IDS_STATUS_NOT_BACKED_UP_YET 53
#define IDS_STATUS_MISSING 54
#define IDS_STATUS_NO_BACKUP_FOLDER 55
#define IDS_STATUS_DRIVE_NOT_WATCHED 56
#define IDS_STATUS_NETWORK_DRIVE 57
#define IDS_STATUS_BACKUP_TREE 58
#define IDS_STATUS_FOLDER_NOT_WATCHED 59  // "%s": the folder rule
#define IDS_STATUS_FILE_TYPE 60           // "%s": the type rule
#define IDS_STATUS_FILE_PATTERN 61        // "%s": the file pattern
#define IDS_STATUS_PATH_TOO_LONG 63
#define IDS_STATUS_NAME_REFUSED 321       // "%s": the system's text of the refusal
#define IDS_STATUS_BACKED_UP_EARLIER 480  // "%s": the copy (a dated folder's) or the archive
#define IDS_STATUS_COPY_OUTDATED 481      // "%s %s": when the copy was made, the copy
#define IDS_STATUS_COPY_OUTDATED_AT 482   // "%s": the copy or archive, when its making is unknown
#define IDS_STATUS_CHANGED_IN_STOP 483    // "%s": when it was changed (IDS_MOMENT_MINUTES)
#define IDS_STATUS_AWAITING_START 484     // the look at the next start catches it
#define IDS_STATUS_AWAITING_SCAN 485      // "%d": the minutes between the looks (SCAN)

// "Back up everything now" (+ LanguageOffset).
#define IDS_MENU_BACKUP_ALL 490       // the tray menu's item while none runs
#define IDS_MENU_BACKUP_ALL_STOP 491  // the same item while one runs
#define IDS_BACKUP_ALL_CONFIRM 492    // "%s %s %s": the files, their bytes, the backup folder
#define IDS_BACKUP_ALL_NOTHING 493    // "%s": the backup folder
#define IDS_BACKUP_ALL_COUNTING 494   // "%s": the files looked at so far
#define IDS_BACKUP_ALL_STOPPED 495    // "%s %s": copied, of all

// The tip of the tray icon (+ LanguageOffset).
#define IDS_TIP_SCANNING 70  // "%c %s": the drive of the catch-up scan, its count of files
#define IDS_MODE_ACTIVE 72   // the name of a mode is IDS_MODE_ACTIVE + Mode
#define IDS_MODE_STOP 73
#define IDS_MODE_RECORD 74
#define IDS_TIP_MODE 75                // "%s": the mode
#define IDS_TIP_MODE_DETAIL 76         // "%s %s": the mode, the state (one of the texts below)
#define IDS_TIP_FOLDER_UNREACHABLE 77  // "%s": the backup folder
#define IDS_TIP_DISK_FULL 78
#define IDS_TIP_COPIES_FAIL 79    // "%lu": the error code
#define IDS_TIP_ONE_WAITING 80    // one file waits
#define IDS_TIP_FILES_WAITING 81  // "%s": the files waiting, more than one, with the locale's separators
#define IDS_TIP_LAST_BACKUP 82    // "%s": the time of the last copy

// The error box of a failed copy (+ LanguageOffset).
#define IDS_BACKUP_ERROR 90               // "%s %s %s %s": the system's text, the file, the backup folder, advice
#define IDS_ADVICE_FOLDER_UNREACHABLE 91  // the advice for a backup folder out of reach
#define IDS_ADVICE_DISK_FULL 92
#define IDS_ADVICE_PATH_TOO_LONG 93  // such a file is let go, not retried
#define IDS_ADVICE_TRY_AGAIN 94      // any other failure

#define IDM_TRAY 100  // + LanguageOffset: the popup menu; also the hidden window's menu bar

#define IDI_MODE_ACTIVE 100  // icon id is IDI_MODE_ACTIVE + Mode
#define IDI_MODE_STOP 101
#define IDI_MODE_RECORD 102

#define CMD_ACTIVE 101
#define CMD_STOP 102
#define CMD_RECORD 103
#define CMD_INFO 104
#define CMD_CONFIGURE 105
#define CMD_HELP 106
#define CMD_HOMEPAGE 107
#define CMD_FILE_LIST 201
#define CMD_BACKUP_FOLDER 202
#define CMD_MISSED_CHANGES 203
#define CMD_VERSIONS 204
#define CMD_HISTORY 205
#define CMD_RESTORE 206     // the folder restore's window (restore_dialog.h)
#define CMD_BACKUP_ALL 207  // "Back up everything now", or its stop while a run is on
#define CMD_SUSPEND 995
#define CMD_RESUME 996
#define CMD_CLOSE 999

// Texts of the state line of the history window and of the tip beside those above, of the history
// and of the notifications (+ LanguageOffset).
#define IDS_STATE_SEPARATOR 403         // between the parts of the state line
#define IDS_STATE_NO_BACKUP 405         // no copy made since the start
#define IDS_STATE_COPYING 408           // "%s %s": done, of all
#define IDS_STATE_CHECKING 409          // "%c %s": drive letter, files looked at
#define IDS_STATE_ARCHIVING 410         // the daily archive is being made
#define IDS_MOMENT_YESTERDAY 414        // "%s": the time of yesterday
#define IDS_MOMENT_DAY 415              // "%s %s": the date, the time
#define IDS_HISTORY_COPY 420            // a row: "%s": the file
#define IDS_HISTORY_FAILURE 421         // "%s %s": the file, the reason
#define IDS_HISTORY_ARCHIVE 422         // "%s %s": the archive, its size in bytes
#define IDS_HISTORY_LOOK 423            // "%s %s %s": the drive, files looked at, files found changed
#define IDS_HISTORY_RESTORE 424         // "%s": the file
#define IDS_HISTORY_RESTORE_FAILED 425  // "%s %s": the file, the reason
#define IDS_HISTORY_EMPTY 426           // the list while nothing is recorded
#define IDS_HISTORY_FOLDER_FAILURE 427  // "%s %s": the backup folder, the reason
#define IDS_NOTICE_TITLE 430            // the balloon's title while something is wrong
#define IDS_NOTICE_TITLE_WELL 431       // the balloon's title when all is well
#define IDS_NOTICE_UNREACHABLE 432      // "%s": the backup folder
#define IDS_NOTICE_DISK_FULL 433        // "%s": the backup folder
#define IDS_NOTICE_FAILING 434          // "%s %s": the file, the reason
#define IDS_NOTICE_NOTHING 435          // "%d %s": the days, the files waiting
#define IDS_NOTICE_MANY_MISSED 436      // "%s %s": the drive, the changes found
#define IDS_NOTICE_HEALTHY 437          // backups work again
