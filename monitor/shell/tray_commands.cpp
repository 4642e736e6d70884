// The menu commands of the tray window and the reload message of the configuration program.
#include "engine.h"
#include "resource_ids.h"
#include "tray.h"

void TnaWnd::OnCommand(int id) {
  // Exit first, so that it works even while another command runs.
  if (id == CMD_CLOSE) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  switch (id) {
    case CMD_ACTIVE: SetMode(kModeActive); break;
    case CMD_STOP: SetMode(kModeStop); break;
    case CMD_RECORD: SetMode(kModeRecord); break;
    default: break;
  }
}

void TnaWnd::OnReload() { ReloadEngine(); }

void TnaWnd::RefillFileList() {}
