// The monitor's hidden main window: owns the notification-area icon, shows and switches the mode,
// opens the popup menu, runs the quiet timer, receives the menu commands and the reload message.
#pragma once

#include "monitor_window.h"  // the class and the reload message, shared with the configuration program
#include "window.h"

#include <shellapi.h>

#include <string>

#include "health_notices.h"

constexpr UINT TrayIconId = 4749;
constexpr UINT TrayCallbackMessage = WM_USER + 10;  // 1034: mouse messages of the icon
constexpr UINT kMsgShowVersions = WM_USER + 21;     // posted to itself: open the versions window
// Properties of the main window that keep the tip and the last balloon (global atoms) and how many
// balloons were shown: the tray shows them in windows of its own, where other programs cannot read them.
constexpr char kTipProperty[] = "CorvanaTip";
constexpr char kBalloonTitleProperty[] = "CorvanaBalloonTitle";
constexpr char kBalloonTextProperty[] = "CorvanaBalloonText";
constexpr char kBalloonCountProperty[] = "CorvanaBalloons";
constexpr UINT_PTR kQuietTimerId = 1;  // the id of the quiet timer on MainWnd
constexpr UINT kQuietTickMs = 16000;
// While a look or a drain runs: the tip counts along. It is no quiet tick.
constexpr UINT_PTR kProgressTimer = 2;
constexpr UINT kProgressTickMs = 1000;
// NOTIFYICONDATAA in its first form: size 88, a 64-character tip.
constexpr DWORD kNotifyDataV1Bytes = 88;

class TnaWnd : public MainWindow {
 public:
  TnaWnd();

  DWORD Style() override;  // never visible
  const char* ClassName() override;
  void OnCreate() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The menu commands and the commands 995 and 996 of other programs (tray_commands.cpp).
  void OnCommand(int id) override;
  // Opens the versions window when the command line asked for it.
  void OnStart() override;

  // Switches Mode and the icon; refreshes an open file list dialog in any case.
  void SetMode(int mode);

  HMENU popupMenu = nullptr;
  NOTIFYICONDATAA notifyData;

 private:
  // The reload message of the configuration program (tray_commands.cpp).
  void OnReload();
  // Rebuilds the list of an open file list dialog, if one is open (tray_commands.cpp).
  void RefillFileList();

  // A path handed over by a second start ("/versions PATH"); the answer tells it whether it was taken.
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnTrayMouse(UINT mouseMessage);
  void ShowPopupMenu();
  void AddIcon();
  void RemoveIcon();
  // Shows a running catch-up scan and its progress in the tip, or the product name.
  void UpdateTip();
  // The worker's drain changed how copying goes: the icon's warning mark and the tip follow, and a
  // notification when one is due.
  void OnHealthChanged();
  // Tells the causes that are due (HealthNotices), one balloon each.
  void TellNotices();
  // The balloon of the icon; its title and text stay in the window's properties.
  void ShowBalloon(const std::string& title, const std::string& text, bool warning);
  void SetTextProperty(const char* name, const std::string& text);
  void RemoveTextProperties();
  // Runs the progress timer while a look or a drain runs, and stops it when none does.
  void FollowProgress();
  // Removes the icon and saves the pending list: the session may end. (When the window goes, the
  // engine is ended as well.)
  void EndSequence();

  std::wstring handedOverPath;  // the last path handed over, for kMsgShowVersions
  HealthNotices notices;
  FILETIME startedAt{};  // the monitor's start (UTC): the reference of "nothing backed up" before a copy
  bool progressTimer = false;
  unsigned balloonsShown = 0;
  UINT taskbarCreated = 0;  // registered message of a restarted shell
  bool iconShown = false;
};
