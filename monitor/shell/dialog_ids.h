#pragma once
// Resource ids of the monitor's dialogs. German templates and strings sit at the base id, English ones
// at base id + 1000 (the caller adds LanguageOffset).

#define IDD_ABOUT 100      // about box (+1000 English)
#define IDD_FILE_LIST 110  // file list dialog (+1000 English)
#define IDD_VERSIONS 120   // versions window (+1000 English)
#define IDD_HISTORY 130    // status and history window (+1000 English)

// Controls of the file list dialog. Close is IDCANCEL (2), Help is IDHELP (9).
#define IDC_FILE_LIST_BOX 101
#define IDC_FILE_LIST_SAVE 102
#define IDC_FILE_LIST_DELETE 110
#define IDC_FILE_LIST_COUNT 111  // how many files the list holds

// Controls of the versions window. Show is IDOK (Enter in the path field), Close is IDCANCEL.
#define IDC_VERSIONS_PATH 201
#define IDC_VERSIONS_BROWSE 202
#define IDC_VERSIONS_FROM_BACKUP 203
#define IDC_VERSIONS_LIST 204
#define IDC_VERSIONS_RESTORE 205
#define IDC_VERSIONS_SAVE_AS 206
#define IDC_VERSIONS_OPEN 207
#define IDC_VERSIONS_STATUS 208          // whether and why the chosen file is backed up
#define IDC_VERSIONS_RESTORE_FOLDER 209  // the folder restore for the chosen file's folder

// Texts of the versions window (+1000 English).
#define IDS_VERSION_CURRENT 20      // the current backup copy
#define IDS_VERSION_NUMBERED 21     // "%s %02d": the place, the version number
#define IDS_VERSION_DATED 22        // "%s": the dated folder's name
#define IDS_VERSION_ARCHIVED 23     // "%s": the archive's file name
#define IDS_VERSION_UNREADABLE 24   // appended to an archive that cannot be read
#define IDS_VERSIONS_NONE 25        // the list when nothing is kept
#define IDS_VERSIONS_RESTORED 26    // "%s": the file was restored
#define IDS_VERSIONS_FAILED 27      // "%s": the version could not be written
#define IDS_VERSIONS_PICK_TITLE 28  // title of the file dialogs
#define IDS_VERSIONS_CONFIRM 29     // "%s": restore over this file?
#define IDS_VERSIONS_FILTER 30      // filter of "Save as...", '#' for the NUL separators

// Strings of the save dialog (+1000 English): its title, and its filter with '#' for the NUL separators.
#define IDS_SAVE_LIST_TITLE 4
#define IDS_SAVE_LIST_FILTER 5
// The file list's count (+1000 English): "%s" is the number in the user's format; one file has its own.
#define IDS_FILE_LIST_COUNT 64
#define IDS_FILE_LIST_COUNT_ONE 65

// Help context of the file list dialog in the help file.
#define HELP_CONTEXT_FILE_LIST 308
// Help context of the versions window.
#define HELP_CONTEXT_VERSIONS 310

// Controls of the status and history window. Close is IDCANCEL.
#define IDC_HISTORY_STATE 301     // the state in one line
#define IDC_HISTORY_LIST 302      // the events, newest first
#define IDC_HISTORY_FAILURES 303  // check box: failures only
