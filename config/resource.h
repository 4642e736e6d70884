// Resource numbers of the configuration program.
#pragma once

#define IDR_TEMPLATE_9X 100  // default configuration, Windows 9x family
#define IDR_TEMPLATE_NT 110  // default configuration, NT family

// The program's texts, in the string table of corvset.rc: each in English at its number and in German
// at its number + IDS_GERMAN. A question's caption follows its text.
#define IDS_GERMAN 1000

#define IDS_ASK_SAVE 1      // closing question, caption at 2
#define IDS_ASK_DEFAULTS 3  // defaults question, caption at 4
#define IDS_SEARCH_FILES 5  // title of the open-file dialog

#define IDS_ABOUT_CAPTION 10
#define IDS_ABOUT_PROGRAM 11
#define IDS_ABOUT_PURPOSE 12
#define IDS_ABOUT_CLOSE 13

#define IDS_WINDOW_CAPTION 20
#define IDS_FOLDER_WARNING_CAPTION 21
#define IDS_OFFER_START 22
#define IDS_START_CAPTION 23
#define IDS_START_FAILED 24

#define IDS_OK 30
#define IDS_OK_HINT 31
#define IDS_CANCEL 32
#define IDS_CANCEL_HINT 33
#define IDS_HELP 34
#define IDS_HELP_HINT 35
#define IDS_PAGE_CONFIG 36
#define IDS_PAGE_DRIVES 37
#define IDS_PAGE_FOLDER 38
#define IDS_PAGE_FILES 39

#define IDS_CONFIG_HEADING 40
#define IDS_CONFIG_INTRO 41
#define IDS_CONFIG_INTRO_CREATED 42
#define IDS_BACKUP_FOLDER 43
#define IDS_SEARCH_FOLDER 44
#define IDS_DATED 45
#define IDS_COMPRESS 46
#define IDS_DATED_REASON 47
#define IDS_COMPRESS_REASON 48
#define IDS_VERSIONS 49
#define IDS_AUTOSTART 50
#define IDS_TARGET_NONE 51
#define IDS_TARGET_DATED 52
#define IDS_TARGET 53
#define IDS_WARN_DRIVE_ROOT 54              // %1 the folder, %2 the root with its backslash
#define IDS_WARN_FOREIGN 55                 // %1 the folder, %2 a name found in it
#define IDS_WARN_FOREIGN_DAY_FOLDER 56      // %1 the day's folder, %2 a name found in it
#define IDS_WARN_DRIVE_ROOT_DAY_FOLDERS 57  // %1 the folder, %2 the root with its backslash, %3 the day's folder

#define IDS_DRIVES_HEADING 60
#define IDS_DRIVES_MARK 61  // the drive page's line in three parts, the middle one in bold
#define IDS_DRIVES_NOT 62
#define IDS_DRIVES_WATCHED 63

#define IDS_EXCLUDING 70
#define IDS_INCLUDING 71
#define IDS_FOLDERS_EX_HEADING 72
#define IDS_ADD 73
#define IDS_REMOVE 74
#define IDS_SPECIAL_FOLDERS 75
#define IDS_FOLDERS_INC_HEADING 76

#define IDS_FILE_TYPES 80
#define IDS_TYPES_HEADING 81
#define IDS_REGISTERED_TYPES 82
#define IDS_OWN_TYPES 83
#define IDS_OWN_TYPES_HOW 84
#define IDS_REGISTRY 85
#define IDS_SYSTEM_RESTORE 86
#define IDS_FILES_INC_HEADING 87
#define IDS_FILES_INC_TEXT 88
#define IDS_FILES_EX_HEADING 89
#define IDS_FILES_EX_TEXT 90
#define IDS_WILDCARDS 91
#define IDS_SEARCH 92

#define IDS_MENU_FILE 100
#define IDS_MENU_DEFAULTS 101
#define IDS_MENU_EXIT 102
#define IDS_MENU_HELP 103
#define IDS_MENU_CONTENTS 104
#define IDS_MENU_ABOUT 105

#define IDS_SPECIAL_FOLDER_FIRST 120  // the 17 rows of the special-folder list, in row order

// Why a backup folder is refused before saving: the frame (%1 the folder, %2 the reason), then the reasons.
#define IDS_REFUSE_FOLDER 140
#define IDS_REFUSE_NOT_FULL_PATH 141
#define IDS_REFUSE_STRAY_COLON 142
#define IDS_REFUSE_CHARACTER 143
#define IDS_REFUSE_DEVICE_NAME 144
#define IDS_REFUSE_TOO_LONG 145

// Explorer's entries: the Configuration page's check box, and the menu texts the entries carry.
#define IDS_EXPLORER 150
#define IDS_EXPLORER_VERSIONS 151
#define IDS_EXPLORER_RESTORE 152

// The offer after the first Ok to back up the files already on the drives.
#define IDS_OFFER_BACKUP_ALL 180  // caption at 181

#define IDS_LAST 181  // the highest number of a text
