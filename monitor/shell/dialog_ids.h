#pragma once
// Resource ids of the monitor's dialogs. German templates and strings sit at the base id, English ones
// at base id + 1000 (the caller adds LanguageOffset).

#define IDD_ABOUT 100      // about box (+1000 English)
#define IDD_FILE_LIST 110  // file list dialog (+1000 English)

// Controls of the file list dialog. Close is IDCANCEL (2), Help is IDHELP (9).
#define IDC_FILE_LIST_BOX 101
#define IDC_FILE_LIST_SAVE 102
#define IDC_FILE_LIST_DELETE 110

// Strings of the save dialog (+1000 English): its title, and its filter with '#' for the NUL separators.
#define IDS_SAVE_LIST_TITLE 4
#define IDS_SAVE_LIST_FILTER 5

// Help context of the file list dialog in the help file.
#define HELP_CONTEXT_FILE_LIST 308
