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
#define CMD_SUSPEND 995
#define CMD_RESUME 996
#define CMD_CLOSE 999
