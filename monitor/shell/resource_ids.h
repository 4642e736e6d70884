// Resource and command ids of the monitor, shared by the code and the resource scripts. Texts that exist
// in both languages have the German version at the base id and the English one at base id + 1000.
#pragma once

#define IDS_PRODUCT 1            // "Corvana": tip of the icon, caption of the engine's error box
#define IDS_SHELL_FOLDERS_KEY 2  // registry key of the user's shell folders
#define IDS_HOMEPAGE 3           // + LanguageOffset: the product's page (address, or file beside us)
// Strings 4 and 5 (+ LanguageOffset) belong to the file list's save dialog: see dialog_ids.h.
#define IDS_REFUSED_BACKUP_FOLDER 6  // + LanguageOffset: the engine's notice of an unusable backup folder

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
#define CMD_SUSPEND 995
#define CMD_RESUME 996
#define CMD_CLOSE 999

// Texts of the state, the history window and the notifications (+ LanguageOffset).
#define IDS_MODE_ACTIVE 400  // the mode's name; IDS_MODE_ACTIVE + Mode
#define IDS_MODE_STOP 401
#define IDS_MODE_RECORD 402
#define IDS_STATE_SEPARATOR 403     // between the parts of the state line
#define IDS_STATE_LAST_BACKUP 404   // "%s": when
#define IDS_STATE_NO_BACKUP 405     // no copy made since the start
#define IDS_STATE_ONE_WAITING 406   // one file waits
#define IDS_STATE_WAITING 407       // "%s": the count
#define IDS_STATE_COPYING 408       // "%s %s": done, of all
#define IDS_STATE_CHECKING 409      // "%c %s": drive letter, files looked at
#define IDS_STATE_ARCHIVING 410     // the daily archive is being made
#define IDS_STATE_UNREACHABLE 411   // "%s": the backup folder
#define IDS_STATE_DISK_FULL 412     // the backup disk is full
#define IDS_STATE_FAILING 413       // "%lu": the error
#define IDS_MOMENT_YESTERDAY 414    // "%s": the time of yesterday
#define IDS_MOMENT_DAY 415          // "%s %s": the date, the time
#define IDS_HISTORY_COPY 420        // a row: "%s": the file
#define IDS_HISTORY_FAILURE 421     // "%s %s": the file, the reason
#define IDS_HISTORY_ARCHIVE 422     // "%s %s": the archive, its size in bytes
#define IDS_HISTORY_LOOK 423        // "%s %s %s": the drive, files looked at, files found changed
#define IDS_HISTORY_RESTORE 424     // "%s": the file
#define IDS_HISTORY_RESTORE_FAILED 425  // "%s %s": the file, the reason
#define IDS_HISTORY_EMPTY 426       // the list while nothing is recorded
#define IDS_HISTORY_FOLDER_FAILURE 427  // "%s %s": the backup folder, the reason
#define IDS_NOTICE_TITLE 430        // the balloon's title while something is wrong
#define IDS_NOTICE_TITLE_WELL 431   // the balloon's title when all is well
#define IDS_NOTICE_UNREACHABLE 432  // "%s": the backup folder
#define IDS_NOTICE_DISK_FULL 433    // "%s": the backup folder
#define IDS_NOTICE_FAILING 434      // "%s %s": the file, the reason
#define IDS_NOTICE_NOTHING 435      // "%d %s": the days, the files waiting
#define IDS_NOTICE_MANY_MISSED 436  // "%s %s": the drive, the changes found
#define IDS_NOTICE_HEALTHY 437      // backups work again
