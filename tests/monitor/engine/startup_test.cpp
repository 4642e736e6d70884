// Start and reload with real watchers and the real worker.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "config_reader.h"
#include "engine.h"
#include "pending_list.h"
#include "file_list_log.h"
#include "incoming.h"
#include "worker.h"
#include "recording_fakes.h"
#include "stored_text.h"

namespace {

bool IsPending(const std::string& path) {
  const std::vector<std::string> entries = fixture::Queued();
  return std::find(entries.begin(), entries.end(), path) != entries.end();
}

HWND MakeHiddenWindow() {
  return CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// One process, one start: the steps follow each other as in a run of the monitor.
TEST(Startup, StartQueuesTheSavedListWatchesAndReloadKeepsWhatStillQualifies) {
  fixture::RecordingErrorBox errorBox;
  fixture::WriteConfigFile({"[BACKUP]", "path=U:\\BACKUP", "his=1", "DISKS=CU"});
  CreateDirectoryA("T:\\Saved", nullptr);
  ASSERT_TRUE(fixture::WriteText("T:\\Saved\\a.txt", "a"));
  ASSERT_TRUE(fixture::WriteText("T:\\Saved\\b.txt", "b"));
  FindConfigFile();
  char log[kPathBytes];
  ASSERT_TRUE(FileListLogPath(log));
  ASSERT_TRUE(fixture::WriteText(log, "T:\\Saved\\a.txt\r\nT:\\Saved\\b.txt\r\n"));

  Mode = kModeActive;
  HWND main = MakeHiddenWindow();
  ASSERT_NE(nullptr, main);
  StartEngine(main);
  EXPECT_EQ(main, MainWnd);
  EXPECT_EQ(1, WatcherCount) << "only T: is watched with DISKS=CU";
  EXPECT_STREQ("U:\\BACKUP", BackupRoot);
  EXPECT_EQ((std::vector<std::string>{"T:\\Saved\\a.txt", "T:\\Saved\\b.txt"}), fixture::Queued());
  ASSERT_NE(nullptr, WorkerIdle);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerIdle, 5000)) << "the worker waits for work";

  // The watcher of T: queues a file written in a folder made after it started.
  CreateDirectoryA("T:\\New", nullptr);
  EXPECT_TRUE(fixture::WriteUntilSeen("T:\\New\\c.txt", [] { return IsPending("T:\\New\\c.txt"); }))
      << "the watcher of T: did not queue T:\\New\\c.txt";
  EXPECT_EQ(2, QuietCountdown.load());

  // A reload with the file list dialog open: entries that still qualify stay, the others go.
  FileListDlg = main;
  fixture::WriteConfigFile({"[BACKUP]", "path=U:\\BACKUP", "DISKS=CTU", "[FOLDERS]", "F0=T:\\NEW"});
  ReloadEngine();
  EXPECT_FALSE(ListBusy.load());
  EXPECT_EQ(0, WatcherCount);
  EXPECT_EQ(0, HistoryCount);
  EXPECT_EQ((std::vector<std::string>{"T:\\Saved\\a.txt", "T:\\Saved\\b.txt"}), fixture::Queued());

  // The kept entries are backed up at the next wake-up.
  SetEvent(WorkerWake);
  EXPECT_TRUE(fixture::WaitUntil([] { return fixture::Queued().empty(); }, 60000));
  EXPECT_TRUE(fixture::Exists("U:\\BACKUP\\T\\Saved\\a.txt"));
  EXPECT_TRUE(fixture::Exists("U:\\BACKUP\\T\\Saved\\b.txt"));
  EXPECT_TRUE(errorBox.codes.empty());

  // A reload in the middle of a drain waits for the file being copied, then applies the new filters;
  // the files not reached yet stay pending.
  CreateDirectoryA("T:\\Many", nullptr);
  const int files = 400;
  {
    PendingListHold hold;
    for (int i = 0; i < files; ++i) {
      char path[kPathBytes];
      wsprintfA(path, "T:\\Many\\f%03d.txt", i);
      ASSERT_TRUE(fixture::WriteText(path, std::string(2000, 'x')));
      PendingFiles.AddFile(path);
    }
  }
  SetEvent(WorkerWake);
  bool draining = false;
  for (int i = 0; i < 5000 && !draining; ++i) {
    draining = WaitForSingleObject(WorkerIdle, 0) == WAIT_TIMEOUT;
    if (!draining) Sleep(1);
  }
  EXPECT_TRUE(draining) << "the drain did not start";
  ReloadEngine();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerIdle, 0)) << "the worker gave way";
  const size_t left = fixture::Queued().size();
  EXPECT_GT(left, 0u) << "the drain was not interrupted";
  for (const std::string& entry : fixture::Queued()) {
    EXPECT_FALSE(fixture::Exists("U:\\BACKUP\\T\\Many\\" + entry.substr(entry.rfind('\\') + 1))) << entry;
  }
  SetEvent(WorkerWake);
  EXPECT_TRUE(fixture::WaitUntil([] { return fixture::Queued().empty(); }, 60000));
  EXPECT_TRUE(fixture::Exists("U:\\BACKUP\\T\\Many\\f399.txt"));
  FileListDlg = nullptr;

  // The end: the watchers are stopped before the list is saved, and the list stays held.
  fixture::WriteConfigFile({"[BACKUP]", "path=U:\\BACKUP", "DISKS=CU"});
  ReloadEngine();
  ASSERT_EQ(1, WatcherCount);
  ASSERT_TRUE(fixture::WriteText("T:\\Saved\\a.txt", "a again"));
  HandOverFile(L"T:\\Saved\\a.txt");  // whoever takes it over, it is saved
  EndEngine();
  EXPECT_EQ(0, WatcherCount);
  EXPECT_EQ(nullptr, WatcherThreads[0]);
  EXPECT_TRUE(ListBusy.load());
  EXPECT_EQ(kUtf8Mark + std::string("T:\\Saved\\a.txt\r\n"), fixture::ReadText(log));
  ReleaseKeptPendingList();
}

}  // namespace
