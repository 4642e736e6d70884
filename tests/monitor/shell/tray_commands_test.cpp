// The command dispatch of the tray window, on a window object whose handle is a plain stand-in window:
// the mode commands, 995 and 996, dropping while a command runs, and exit in every case.
#include "tray.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "engine.h"
#include "resource_ids.h"

extern uint8_t CommandBusy;

namespace {

class TrayCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.hwnd =
        CreateWindowExA(0, "STATIC", "tray", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_.hwnd, nullptr);
    Mode = kModeActive;
    SavedMode = kModeActive;
    CommandBusy = 0;
  }
  void TearDown() override {
    DestroyWindow(window_.hwnd);
    window_.hwnd = nullptr;
    CommandBusy = 0;
  }

  void Run(std::initializer_list<int> commands) {
    for (int id : commands) window_.OnCommand(id);
  }

  // True when a close request (WM_SYSCOMMAND, SC_CLOSE) waits for the window; takes it.
  bool CloseRequested() {
    MSG msg;
    bool found = false;
    while (PeekMessageA(&msg, window_.hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
      found = found || (msg.wParam == SC_CLOSE && msg.lParam == 0);
    return found;
  }

  TnaWnd window_;
};

TEST_F(TrayCommandsTest, ModeCommandsAnd995And996) {
  struct Case {
    const char* what;
    int32_t start;
    std::initializer_list<int> commands;
    int32_t mode;
  };
  const Case cases[] = {
      {"101", kModeStop, {CMD_ACTIVE}, kModeActive},
      {"102", kModeActive, {CMD_STOP}, kModeStop},
      {"103", kModeActive, {CMD_RECORD}, kModeRecord},
      {"996 without an earlier 995", kModeRecord, {CMD_RESUME}, kModeActive},
      {"995 then 996", kModeRecord, {CMD_SUSPEND, CMD_RESUME}, kModeRecord},
      {"995 alone", kModeRecord, {CMD_SUSPEND}, kModeStop},
      {"995 twice then 996", kModeRecord, {CMD_SUSPEND, CMD_SUSPEND, CMD_RESUME}, kModeStop},
      {"an unknown command", kModeRecord, {12345}, kModeRecord},
  };
  for (const Case& c : cases) {
    Mode = c.start;
    SavedMode = kModeActive;
    Run(c.commands);
    EXPECT_EQ(Mode.load(), c.mode) << c.what;
    EXPECT_EQ(CommandBusy, 0) << c.what;
  }
  EXPECT_FALSE(CloseRequested());
}

TEST_F(TrayCommandsTest, WhileACommandRunsEveryCommandButExitIsDropped) {
  CommandBusy = 1;  // as while the about box runs
  Run({CMD_RECORD, CMD_SUSPEND, CMD_RESUME, CMD_STOP, CMD_FILE_LIST});
  EXPECT_EQ(Mode.load(), kModeActive);
  EXPECT_EQ(SavedMode, kModeActive);
  EXPECT_EQ(FileListDlg.load(), nullptr);
  EXPECT_FALSE(CloseRequested());

  Run({CMD_CLOSE});
  EXPECT_TRUE(CloseRequested());
  EXPECT_EQ(CommandBusy, 1) << "the running command lowers it, not exit";
}

TEST_F(TrayCommandsTest, ExitAsksTheWindowToCloseEvenWhenItIsDisabled) {
  Run({CMD_CLOSE});
  EXPECT_TRUE(CloseRequested());
  EXPECT_EQ(Mode.load(), kModeActive);

  // A modal box of the monitor disables its owner; exit must still reach it.
  EnableWindow(window_.hwnd, FALSE);
  Run({CMD_CLOSE});
  EXPECT_TRUE(CloseRequested());
  EXPECT_TRUE(IsWindowEnabled(window_.hwnd));
}

}  // namespace
