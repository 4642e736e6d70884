// The menu commands of the tray window, the commands 995 and 996 of other programs, and the reload
// message of the configuration program.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "about_dialog.h"
#include "engine.h"
#include "full_backup_command.h"
#include "handles.h"
#include "help_file.h"
#include "history_dialog.h"
#include "list_dialog.h"
#include "lost_changes_log.h"
#include "program_folder.h"
#include "restore_dialog.h"
#include "resource_ids.h"
#include "system_folder.h"
#include "tray.h"
#include "versions_dialog.h"

// Raised while a command runs on the GUI thread; a command that arrives through a nested message loop
// (the about box) is dropped meanwhile.
uint8_t CommandBusy = 0;

namespace {

constexpr unsigned kHelpContextMonitor = 309;
constexpr int kHomepageChars = 128;

// Starts `program` (a full path) with `commandLine`, which begins with the program's name in quotes.
// Naming the program apart keeps the system from ever searching for it or splitting its path.
void StartProgram(const char* program, char* commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
  // Nobody waits for the started program.
  UniqueHandle thread(process.hThread);
  UniqueHandle started(process.hProcess);
}

void StartConfiguration() {
  char program[MAX_PATH];
  if (!ProgramFolderFile("corvset.exe", program, sizeof program)) return;
  char commandLine[MAX_PATH + 3];
  snprintf(commandLine, sizeof commandLine, "\"%s\"", program);
  StartProgram(program, commandLine);
}

// A new Explorer window on the backup folder with the folder tree. The folder goes in quotes as one
// argument, so that spaces and commas in it cannot add options.
void ShowBackupFolder() {
  const std::wstring folder = CurrentBackupFolder();
  if (folder.find(L'"') != std::wstring::npos) return;  // no folder name holds a quote; such a value cannot be passed whole
  wchar_t windows[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const std::wstring explorer = std::wstring(windows, n) + L"\\explorer.exe";
  std::wstring commandLine = L"\"" + explorer + L"\" /n,/e,";
  if (!folder.empty()) commandLine += L"\"" + folder + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(explorer.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return;
  // Nobody waits for the started program.
  UniqueHandle thread(process.hThread);
  UniqueHandle started(process.hProcess);
}

// The record of missed changes in Notepad, by its full path in the system folder; an empty record is
// made first, so that Notepad never asks whether to create one.
void ShowMissedChanges() {
  char log[kPathBytes];
  if (!LostChangesLogPath(log) || std::strchr(log, '"')) return;
  const UniqueFile made(CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  char notepad[MAX_PATH];
  if (!SystemFolderFile("notepad.exe", notepad, sizeof notepad)) return;
  char commandLine[2 * MAX_PATH + 8];
  snprintf(commandLine, sizeof commandLine, "\"%s\" \"%s\"", notepad, log);
  StartProgram(notepad, commandLine);
}

// The product's page: a web address, or a name without a scheme for a file beside the program (the
// user guide, while the project has no public page).
void ShowHomepage(HWND owner) {
  char address[kHomepageChars + 1];
  if (LoadText(IDS_HOMEPAGE + LanguageOffset, address, sizeof address) <= 0) return;
  char file[MAX_PATH];
  const char* page = address;
  if (!strstr(address, "://")) {
    if (!ProgramFolderFile(address, file, sizeof file)) return;
    page = file;
  }
  ShellExecuteA(owner, nullptr, page, nullptr, nullptr, SW_SHOW);
}

}  // namespace

void TnaWnd::OnCommand(int id) {
  // Exit first: it must work even while another command runs.
  if (id == CMD_CLOSE) {
    // A modal box of ours has disabled the window, and a disabled window ignores the close request.
    // The box goes with its owner.
    if (!IsWindowEnabled(hwnd)) EnableWindow(hwnd, TRUE);
    PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  if (CommandBusy != 0) return;
  ++CommandBusy;
  switch (id) {
    case CMD_ACTIVE:
      SetMode(kModeActive);
      break;
    case CMD_STOP:
      SetMode(kModeStop);
      break;
    case CMD_RECORD:
      SetMode(kModeRecord);
      break;
    case CMD_INFO:
      ShowAboutBox(hwnd);
      break;
    case CMD_CONFIGURE:
      StartConfiguration();
      break;
    case CMD_HELP:
      ShowHelpContext(kHelpContextMonitor);
      break;
    case CMD_HOMEPAGE:
      ShowHomepage(hwnd);
      break;
    case CMD_FILE_LIST:
      ShowFileListDialog(hwnd);
      break;
    case CMD_BACKUP_FOLDER:
      ShowBackupFolder();
      break;
    case CMD_MISSED_CHANGES:
      ShowMissedChanges();
      break;
    case CMD_VERSIONS:
      ShowVersionsWindow(hwnd, "");
      break;
    case CMD_HISTORY:
      ShowHistoryWindow(hwnd);
      break;
    case CMD_RESTORE:
      ShowRestoreWindow(hwnd, L"");
      break;
    case CMD_BACKUP_ALL:
      FullBackupMenuCommand();
      UpdateTip();
      FollowProgress();
      break;
    case CMD_SUSPEND:
      SavedMode = Mode;
      SetMode(kModeStop);
      break;
    case CMD_RESUME:
      SetMode(SavedMode);
      break;
    default:
      break;
  }
  --CommandBusy;
}

void TnaWnd::OnReload() {
  // Mode, the icon, the menu and an open file list stay as they are; the list shows the emptied
  // pending list at its next refresh.
  ReloadEngine();
}

void TnaWnd::RefillFileList() { RefillFileListDialog(); }
