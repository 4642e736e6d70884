// Start and reload with real watchers and the real worker.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config_reader.h"
#include "engine.h"
#include "pending_list.h"
#include "file_list_log.h"
#include "recording_fakes.h"

namespace {

std::string IniFile() {
  char folder[MAX_PATH];
  SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE);
  return std::string(folder) + "\\corvan\\corvand.ini";
}

void WriteText(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
}

void WriteIni(const std::string& text) {
  const std::string file = IniFile();
  CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), nullptr);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  WriteText(file, text);
}

std::vector<std::string> Pending() {
  PendingListLock lock;
  std::vector<std::string> entries;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    if (PendingFiles.items[i][0]) entries.push_back(PendingFiles.items[i]);
  }
  return entries;
}

bool IsPending(const std::string& path) {
  const std::vector<std::string> entries = Pending();
  return std::find(entries.begin(), entries.end(), path) != entries.end();
}

bool WaitUntil(bool (*condition)(), DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HWND MakeHiddenWindow() {
  return CreateWindowExA(0, "STATIC", "main", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// One process, one start: the steps follow each other as in a run of the monitor.
TEST(Startup, StartQueuesTheSavedListWatchesAndReloadKeepsWhatStillQualifies) {
  fixture::RecordingErrorBox errorBox;
  WriteIni("[BACKUP]\r\npath=U:\\BACKUP\r\nhis=1\r\nDISKS=CU\r\n");
  CreateDirectoryA("T:\\Saved", nullptr);
  WriteText("T:\\Saved\\a.txt", "a");
  WriteText("T:\\Saved\\b.txt", "b");
  FindConfigFile();
  char log[kPathBytes];
  ASSERT_TRUE(FileListLogPath(log));
  WriteText(log, "T:\\Saved\\a.txt\r\nT:\\Saved\\b.txt\r\n");

  Mode = kModeActive;
  HWND main = MakeHiddenWindow();
  ASSERT_NE(nullptr, main);
  StartEngine(main);
  EXPECT_EQ(main, MainWnd);
  EXPECT_EQ(1, WatcherCount) << "only T: is watched with DISKS=CU";
  EXPECT_STREQ("U:\\BACKUP", BackupRoot);
  EXPECT_EQ((std::vector<std::string>{"T:\\Saved\\a.txt", "T:\\Saved\\b.txt"}), Pending());
  ASSERT_NE(nullptr, WorkerIdle);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerIdle, 5000)) << "the worker waits for work";

  // The watcher of T: queues a file written in a folder made after it started.
  CreateDirectoryA("T:\\New", nullptr);
  Sleep(300);
  WriteText("T:\\New\\c.txt", "c");
  EXPECT_TRUE(WaitUntil([] { return IsPending("T:\\New\\c.txt"); }, 10000));
  EXPECT_EQ(2, QuietCountdown.load());

  // A reload with the file list dialog open: entries that still qualify stay, the others go.
  FileListDlg = main;
  WriteIni("[BACKUP]\r\npath=U:\\BACKUP\r\nDISKS=CTU\r\n[FOLDERS]\r\nF0=T:\\NEW\r\n");
  ReloadEngine();
  EXPECT_FALSE(ListBusy.load());
  EXPECT_EQ(0, WatcherCount);
  EXPECT_EQ(0, HistoryCount);
  EXPECT_EQ((std::vector<std::string>{"T:\\Saved\\a.txt", "T:\\Saved\\b.txt"}), Pending());

  // The kept entries are backed up at the next wake-up.
  SetEvent(WorkerWake);
  EXPECT_TRUE(WaitUntil([] { return Pending().empty(); }, 10000));
  EXPECT_TRUE(Exists("U:\\BACKUP\\T\\Saved\\a.txt"));
  EXPECT_TRUE(Exists("U:\\BACKUP\\T\\Saved\\b.txt"));
  EXPECT_TRUE(errorBox.codes.empty());

  // A reload in the middle of a drain waits for the file being copied, then applies the new filters;
  // the files not reached yet stay pending.
  CreateDirectoryA("T:\\Many", nullptr);
  const int files = 400;
  for (int i = 0; i < files; ++i) {
    char path[kPathBytes];
    wsprintfA(path, "T:\\Many\\f%03d.txt", i);
    WriteText(path, std::string(2000, 'x'));
    PendingFiles.AddFile(path);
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
  const size_t left = Pending().size();
  EXPECT_GT(left, 0u) << "the drain was not interrupted";
  for (const std::string& entry : Pending()) {
    EXPECT_FALSE(Exists("U:\\BACKUP\\T\\Many\\" + entry.substr(entry.rfind('\\') + 1))) << entry;
  }
  SetEvent(WorkerWake);
  EXPECT_TRUE(WaitUntil([] { return Pending().empty(); }, 60000));
  EXPECT_TRUE(Exists("U:\\BACKUP\\T\\Many\\f399.txt"));
  FileListDlg = nullptr;

  // The end: the watchers are stopped before the list is saved, and the list stays held.
  WriteIni("[BACKUP]\r\npath=U:\\BACKUP\r\nDISKS=CU\r\n");
  ReloadEngine();
  ASSERT_EQ(1, WatcherCount);
  WriteText("T:\\Saved\\a.txt", "a again");
  char again[kPathBytes] = "T:\\Saved\\a.txt";
  PendingFiles.AddFile(again);
  EndEngine();
  EXPECT_EQ(0, WatcherCount);
  EXPECT_EQ(nullptr, WatcherThreads[0]);
  EXPECT_TRUE(ListBusy.load());
  HANDLE log2 = CreateFileA(log, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, log2);
  char text[64] = "";
  DWORD got = 0;
  ReadFile(log2, text, sizeof text - 1, &got, nullptr);
  CloseHandle(log2);
  EXPECT_STREQ("T:\\Saved\\a.txt\r\n", text);
  ReleaseKeptPendingList();
}

}  // namespace
