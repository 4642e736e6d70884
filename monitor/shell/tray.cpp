#include "tray.h"

#include <dbt.h>

#include <cstring>
#include <string>

#include "backup_health.h"
#include "catchup_runner.h"
#include "catchup_schedule.h"
#include "current_status.h"
#include "watched_drives.h"
#include "engine.h"
#include "full_backup_command.h"
#include "full_backup_run.h"
#include "history.h"
#include "history_dialog.h"
#include "list_dialog.h"
#include "local_time.h"
#include "pending_list.h"
#include "quiet_timer.h"
#include "resource_ids.h"
#include "status_words.h"
#include "stop_periods.h"
#include "file_time.h"
#include "versions_dialog.h"
#include "versions_request.h"
#include "warning_icon.h"
#include "worker.h"

namespace {

constexpr int kTipChars = 64;  // the tip field of the 88-byte record, terminator included

// The icon of a mode at the size the notification area shows.
HICON ModeIcon(int mode) {
  return static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(IDI_MODE_ACTIVE + mode), IMAGE_ICON,
                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

// The icon of a mode, with the warning mark while copies fail. The marked ones are made once.
HICON TrayIcon(int mode) {
  static UniqueIcon marked[3];
  if (mode < 0 || mode > 2) mode = 0;
  if (CurrentBackupHealth().failure == 0) return ModeIcon(mode);
  if (!marked[mode]) marked[mode].reset(WithWarningMark(ModeIcon(mode)));
  return marked[mode] ? marked[mode].get() : ModeIcon(mode);
}

constexpr UINT kBalloonMs = 15000;

}  // namespace

TnaWnd::TnaWnd() : notifyData{} {}

DWORD TnaWnd::Style() { return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; }

const char* TnaWnd::ClassName() { return kMonitorWindowClass; }

void TnaWnd::OnCreate() {
  GetSystemTimeAsFileTime(&startedAt);
  StartEngine(hwnd);

  notifyData.cbSize = kNotifyDataV1Bytes;
  notifyData.hWnd = hwnd;
  notifyData.uID = TrayIconId;
  notifyData.uCallbackMessage = TrayCallbackMessage;
  notifyData.hIcon = ModeIcon(kModeActive);
  LoadText(IDS_PRODUCT, notifyData.szTip, kTipChars);
  AddIcon();
  UpdateTip();

  popupMenu = LoadMenuA(Module(), MAKEINTRESOURCEA(IDM_TRAY + LanguageOffset));

  SetTimer(MainWnd, kQuietTimerId, kQuietTickMs, nullptr);
  // Sent to every top-level window when the shell (re)starts: its notification area is then empty.
  taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
}

void TnaWnd::AddIcon() {
  notifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  notifyData.hIcon = TrayIcon(Mode);
  iconShown = Shell_NotifyIconA(NIM_ADD, &notifyData) != FALSE;
  // A shell that announces itself while it still shows the icon refuses a second one: update it instead.
  if (!iconShown) iconShown = Shell_NotifyIconA(NIM_MODIFY, &notifyData) != FALSE;
}

void TnaWnd::UpdateTip() {
  char tip[kTipChars];
  lstrcpynA(tip, TipLine(CurrentStatus()).c_str(), sizeof tip);
  if (std::strcmp(tip, notifyData.szTip) == 0) return;  // an idle tick costs the shell nothing
  lstrcpynA(notifyData.szTip, tip, kTipChars);
  SetTextProperty(kTipProperty, tip);
  notifyData.uFlags = NIF_TIP;
  Shell_NotifyIconA(NIM_MODIFY, &notifyData);
}

void TnaWnd::RemoveIcon() {
  Shell_NotifyIconA(NIM_DELETE, &notifyData);
  iconShown = false;
}

void TnaWnd::EndSequence() {
  RemoveIcon();
  FlushHistory();
  CatchUpAtEnd();
  SaveList();
}

void TnaWnd::SetMode(int mode) {
  if (mode != Mode) {
    CatchUpModeChanged(Mode, mode);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    NoteModeForStopPeriods(Mode, mode, TicksOf(now));
    Mode = mode;
    notifyData.hIcon = TrayIcon(mode);
    notifyData.uFlags = NIF_ICON;
    Shell_NotifyIconA(NIM_MODIFY, &notifyData);
    UpdateTip();
  }
  RefillFileList();
}

void TnaWnd::ShowPopupMenu() {
  SetForegroundWindow(hwnd);
  POINT at{};
  GetCursorPos(&at);
  HMENU tray = GetSubMenu(popupMenu, 0);
  CheckMenuRadioItem(tray, CMD_ACTIVE, CMD_RECORD, CMD_ACTIVE + Mode, MF_BYCOMMAND);
  UpdateFullBackupMenuItem(tray);
  // The chosen item comes back as a posted WM_COMMAND.
  TrackPopupMenuEx(tray, TPM_NONOTIFY, at.x, at.y, hwnd, nullptr);
  // Lets the menu close properly when the user clicks elsewhere.
  PostMessageA(hwnd, WM_MOUSEMOVE, 0, 0);
}

void TnaWnd::OnHealthChanged() {
  HICON icon = TrayIcon(Mode);
  if (icon != notifyData.hIcon) {
    notifyData.hIcon = icon;
    notifyData.uFlags = NIF_ICON;
    Shell_NotifyIconA(NIM_MODIFY, &notifyData);
  }
  UpdateTip();
  FollowProgress();
  TellNotices();
}

void TnaWnd::TellNotices() {
  const BackupHealth health = CurrentBackupHealth();
  HealthFacts facts;
  GetSystemTimeAsFileTime(&facts.now);
  facts.folderUnreachable = health.failure && health.unreachable;
  facts.diskFull = IsDiskFull(health.failure);
  if (!facts.folderUnreachable && !facts.diskFull) facts.failingSince = health.failingSince;
  facts.pending = PendingCount();
  facts.lastCopy = health.lastCopy;
  facts.watchingSince = startedAt;
  NoticeDetail detail;
  char letter = 0;
  facts.lookMissedSeq = LooksWithManyMissed(&letter, &detail.lookFound);
  if (letter) detail.lookDrive = std::string(1, letter) + ":";
  detail.failingFile = health.file;
  // Several at once: the last one told stays on screen, every one is told once.
  for (NoticeCause cause = notices.Next(facts); cause != NoticeCause::kNone; cause = notices.Next(facts)) {
    StatusFacts status = CurrentStatus();
    const NoticeWords words = NoticeText(cause, status, detail);
    ShowBalloon(words.title, words.text, words.warning);
  }
}

void TnaWnd::ShowBalloon(const std::string& title, const std::string& text, bool warning) {
  // The balloon needs the record's second form; the icon itself keeps the first.
  NOTIFYICONDATAA balloon{};
  balloon.cbSize = NOTIFYICONDATAA_V2_SIZE;
  balloon.hWnd = hwnd;
  balloon.uID = TrayIconId;
  balloon.uFlags = NIF_INFO;
  lstrcpynA(balloon.szInfo, text.c_str(), sizeof balloon.szInfo);
  lstrcpynA(balloon.szInfoTitle, title.c_str(), sizeof balloon.szInfoTitle);
  balloon.uTimeout = kBalloonMs;
  balloon.dwInfoFlags = warning ? NIIF_WARNING : NIIF_INFO;
  Shell_NotifyIconA(NIM_MODIFY, &balloon);
  // Kept where another program can read it: the tray draws the balloon in a window of its own.
  ++balloonsShown;
  SetTextProperty(kBalloonTitleProperty, title);
  SetTextProperty(kBalloonTextProperty, text);
  SetPropA(hwnd, kBalloonCountProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(balloonsShown)));
}

void TnaWnd::SetTextProperty(const char* name, const std::string& text) {
  const ATOM old = static_cast<ATOM>(reinterpret_cast<uintptr_t>(GetPropA(hwnd, name)));
  if (old) GlobalDeleteAtom(old);
  const ATOM atom = GlobalAddAtomA(text.substr(0, 255).c_str());
  if (atom)
    SetPropA(hwnd, name, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(atom)));
  else
    RemovePropA(hwnd, name);
}

void TnaWnd::RemoveTextProperties() {
  for (const char* name : {kBalloonTitleProperty, kBalloonTextProperty, kTipProperty}) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(RemovePropA(hwnd, name)));
    if (atom) GlobalDeleteAtom(atom);
  }
  RemovePropA(hwnd, kBalloonCountProperty);
}

void TnaWnd::FollowProgress() {
  char letter = 0;
  uint64_t checked = 0;
  int32_t done = 0, total = 0;
  const bool running = CatchUpStatus(&letter, &checked) || DrainProgress(&done, &total) ||
                       CurrentFullBackup().phase != FullBackupPhase::kIdle;
  if (running && !progressTimer) {
    progressTimer = SetTimer(hwnd, kProgressTimer, kProgressTickMs, nullptr) != 0;
  } else if (!running && progressTimer) {
    KillTimer(hwnd, kProgressTimer);
    progressTimer = false;
  }
}

void TnaWnd::OnStart() {
  if (!StartupVersionsPath.empty()) ShowVersionsWindow(hwnd, StartupVersionsPath);
}

LRESULT TnaWnd::OnCopyData(const COPYDATASTRUCT* data) {
  std::wstring path;
  if (!HandedOverPath(data, path)) return FALSE;
  // Opened after this message has been answered: the sender does not wait for the window.
  PostMessageA(hwnd, kMsgShowVersions, 0, 0);
  handedOverPath = path;
  return TRUE;
}

void TnaWnd::OnTrayMouse(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      SetMode((Mode + 1) % 3);
      break;
    case WM_RBUTTONDOWN:
      ShowPopupMenu();
      break;
    case NIN_BALLOONUSERCLICK:
      ShowHistoryWindow(hwnd);
      break;
    default:
      break;  // button-up, double clicks and moves do nothing
  }
}

LRESULT TnaWnd::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DEVICECHANGE:
      if (wParam == DBT_DEVICEARRIVAL) CatchUpDrivesChanged();
      break;
    case WM_TIMER:
      if (wParam != kProgressTimer) {
        QuietTick();
        FlushHistory();  // what the GUI thread and the looks recorded
        TellNotices();
      }
      UpdateTip();
      FollowProgress();
      break;
    case WM_DESTROY:
      RemoveTextProperties();
      RemoveIcon();
      EndEngine();
      break;
    case WM_QUERYENDSESSION:
      EndSequence();
      break;
    case WM_ENDSESSION:
      // The session end was cancelled: the monitor runs on, and the user needs the icon to control it.
      if (!wParam) {
        ReleaseKeptPendingList();  // the save at the query kept the list held
        if (!iconShown) AddIcon();
        ResumeCatchUps();
      }
      break;
    case TrayCallbackMessage:
      OnTrayMouse(LOWORD(lParam));
      break;
    case kReloadMessage:
      OnReload();
      break;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kMsgHealthChanged:
      OnHealthChanged();
      break;
    case kMsgShowVersions:
      ShowVersionsWindow(hwnd, handedOverPath);
      break;
    case kMsgRefreshFileList:
      ServeFileListRefreshRequest();
      break;
    case kFullBackupMessage:  // the configuration program's offer was taken
      ResumeFullBackupAtStart();
      UpdateTip();
      FollowProgress();
      break;
    case kMsgFullBackupCounted:
      AnswerFullBackupCount(hwnd);
      UpdateTip();
      FollowProgress();
      break;
    default:
      if (taskbarCreated && message == taskbarCreated) AddIcon();
      break;
  }
  return MainWindow::WndProc(message, wParam, lParam);
}
