#include "worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup_fixture.h"
#include "backup_health.h"
#include "backup_writer.h"
#include "engine.h"
#include "history.h"
#include "incoming.h"
#include "last_attempts.h"
#include "lost_changes_log.h"
#include "pending_list.h"
#include "recording_fakes.h"

namespace {

using fixture::Exists;
using fixture::ReadText;
using fixture::RecordingPlatform;
using fixture::WriteText;

// A drain of the pending list from files on U: into a backup folder on T:.
class Drain : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    ExcludedFolders.Clear();
    char root[kPathBytes];
    lstrcpynA(root, BackupRoot, sizeof root);
    ExcludedFolders.Add(root);
    HistoryCount = 0;
    DatedFolders = 0;
    ListBusy = false;
    PendingFiles.Clear();
  }
  void TearDown() override {
    PendingFiles.Clear();
    ExcludedFolders.Clear();
  }

  std::string Queue(const std::string& name, const std::string& text) {
    const std::string path = source + "\\" + name;
    EXPECT_TRUE(WriteText(path, text));
    char buffer[kPathBytes];
    lstrcpynA(buffer, path.c_str(), sizeof buffer);
    EXPECT_TRUE(PendingFiles.AddFile(buffer)) << path;
    return path;
  }
  std::string CopyOf(const std::string& name) const { return backup + "\\U\\" + source.substr(3) + "\\" + name; }
  static std::vector<std::string> Pending() { return fixture::Queued(); }

  std::string source;
  std::string backup;
  fixture::RecordingErrorBox errorBox;
  const std::vector<DWORD>& boxes = errorBox.codes;
  RecordingPlatform platform;
};

TEST_F(Drain, CopiesEveryFileAndBlanksItsEntry) {
  Queue("a.txt", "alpha");
  Queue("b.txt", "beta");
  const std::string gone = Queue("gone.txt", "vanishes");
  DeleteFileA(gone.c_str());
  PendingFiles.BackupAll();
  EXPECT_EQ("alpha", ReadText(CopyOf("a.txt")));
  EXPECT_EQ("beta", ReadText(CopyOf("b.txt")));
  EXPECT_FALSE(Exists(CopyOf("gone.txt")));
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(3, PendingFiles.count) << "slots stay for reuse";
}

TEST_F(Drain, LockedFileIsRetriedAtEveryDrainWithoutABox) {
  const std::string locked = Queue("open.doc", "open");
  Queue("free.doc", "free");
  UniqueFile lock(CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock.valid());
  for (int drain = 0; drain < 2; ++drain) {
    PendingFiles.BackupAll();
    EXPECT_EQ((std::vector<std::string>{locked}), Pending());
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ("free", ReadText(CopyOf("free.doc")));
  lock.reset();
  PendingFiles.BackupAll();
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ("open", ReadText(CopyOf("open.doc")));
}

// The history of drains: each copy made, a file's failure once for the attempts in a row that fail
// alike, and a full backup drive once for the drains it fails, as the folder's failure.
TEST_F(Drain, TheHistoryHasEachCopyAndEachFailureOnce) {
  const size_t before = RecentHistory().size();
  ASSERT_LT(before + 10, kHistoryShown) << "room for this test's events";
  const std::string locked = Queue("held.doc", "held");
  const std::string free = Queue("free.doc", "free");
  UniqueFile lock(CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock.valid());
  PendingFiles.BackupAll();
  PendingFiles.BackupAll();
  lock.reset();
  Queue("later.doc", "later");
  platform.Fail(RecordingPlatform::kCopy, 1, ERROR_DISK_FULL, RecordingPlatform::kEvery);
  PendingFiles.BackupAll();
  PendingFiles.BackupAll();

  const std::vector<HistoryEvent> all = RecentHistory();
  std::vector<std::string> seen;
  for (size_t i = before; i < all.size(); ++i) {
    char path[kPathBytes];
    lstrcpynA(path, all[i].path.c_str(), sizeof path);
    CharUpperA(path);  // paths compare without regard to case
    seen.push_back(std::to_string(static_cast<int>(all[i].kind)) + " " + std::to_string(all[i].code) + " " +
                   std::to_string(all[i].value) + " " + path);
  }
  const std::string copy = std::to_string(static_cast<int>(HistoryKind::kCopy)) + " 0 0 ";
  const std::string failure = std::to_string(static_cast<int>(HistoryKind::kFailure)) + " ";
  char upperFree[kPathBytes], upperLocked[kPathBytes], upperRoot[kPathBytes];
  lstrcpynA(upperFree, free.c_str(), sizeof upperFree);
  lstrcpynA(upperLocked, locked.c_str(), sizeof upperLocked);
  lstrcpynA(upperRoot, BackupRoot, sizeof upperRoot);
  CharUpperA(upperFree);
  CharUpperA(upperLocked);
  CharUpperA(upperRoot);
  EXPECT_EQ((std::vector<std::string>{
                failure + std::to_string(ERROR_SHARING_VIOLATION) + " 0 " + upperLocked, copy + upperFree,
                failure + std::to_string(ERROR_DISK_FULL) + " " + std::to_string(kFolderFailure) + " " + upperRoot}),
            seen);
}

// One file's lasting failure shows one box and does not keep the files after it from their backup.
TEST_F(Drain, AFailingFileShowsOneBoxAndTheDrainGoesOn) {
  const std::string bad1 = Queue("bad1.txt", "x");
  const std::string bad2 = Queue("bad2.txt", "x");
  Queue("good.txt", "good");
  platform.Fail(RecordingPlatform::kCopy, 1, ERROR_INVALID_DATA, 2);
  PendingFiles.BackupAll();
  EXPECT_EQ((std::vector<DWORD>{ERROR_INVALID_DATA}), boxes);
  EXPECT_EQ("good", ReadText(CopyOf("good.txt")));
  EXPECT_EQ((std::vector<std::string>{bad1, bad2}), Pending());
  platform.Fail(RecordingPlatform::kCopy, 1, ERROR_INVALID_DATA, 2);
  PendingFiles.BackupAll();
  EXPECT_EQ(2u, boxes.size()) << "the next drain shows the box again";
}

// A full backup drive: one box per drain, every entry stays pending, nothing stored is lost.
TEST_F(Drain, FullBackupDriveShowsOneBoxPerDrainAndLosesNothing) {
  HistoryCount = 2;
  const std::string kept = Queue("kept.txt", "stored");
  PendingFiles.BackupAll();
  ASSERT_EQ("stored", ReadText(CopyOf("kept.txt")));
  WriteText(kept, "changed");
  char buffer[kPathBytes];
  lstrcpynA(buffer, kept.c_str(), sizeof buffer);
  ASSERT_TRUE(PendingFiles.AddFile(buffer));
  Queue("new.txt", "new");
  platform.Fail(RecordingPlatform::kCopy, 1, ERROR_DISK_FULL, RecordingPlatform::kEvery);
  for (int drain = 1; drain <= 2; ++drain) {
    PendingFiles.BackupAll();
    EXPECT_EQ(static_cast<size_t>(drain), boxes.size());
    EXPECT_EQ(2u, Pending().size());
    EXPECT_EQ("stored", ReadText(CopyOf("kept.txt")));
  }
  EXPECT_EQ(ERROR_DISK_FULL, boxes[0]);
  BackupHealth health = CurrentBackupHealth();
  EXPECT_TRUE(IsDiskFull(health.failure)) << health.failure;
  EXPECT_STREQ(BackupRoot, health.folder) << "the tray names the backup folder";
}

TEST_F(Drain, FolderThatCannotBeCreatedKeepsTheFilePendingQuietly) {
  ASSERT_TRUE(WriteText(backup, "a file where the backup folder belongs"));
  const std::string waits = Queue("waits.txt", "w");
  PendingFiles.BackupAll();
  EXPECT_EQ(1u, Pending().size());
  EXPECT_TRUE(boxes.empty());
  // Quiet, but the tray tells: the folder cannot be reached, for this file.
  BackupHealth health = CurrentBackupHealth();
  EXPECT_NE(0u, health.failure);
  EXPECT_EQ(waits, health.file);
  EXPECT_STREQ(BackupRoot, health.folder);

  SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(backup.c_str());
  PendingFiles.BackupAll();
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ("w", ReadText(CopyOf("waits.txt")));
  health = CurrentBackupHealth();
  EXPECT_EQ(0u, health.failure) << "the copies are made again";
  EXPECT_STREQ("", health.folder);
  EXPECT_TRUE(health.lastCopy.dwLowDateTime || health.lastCopy.dwHighDateTime);
}

TEST_F(Drain, PathTooLongForTheBackupTreeIsReportedOnceAndDropped) {
  Queue("one.txt", "1");
  Queue("two.txt", "2");
  // Past the longest path the platform takes, whatever the prefix.
  fixture::SetBackupRoot(("T:\\" + std::string(32760, 'L')).c_str());
  PendingFiles.BackupAll();
  EXPECT_EQ((std::vector<DWORD>{ERROR_FILENAME_EXCED_RANGE}), boxes);
  EXPECT_TRUE(Pending().empty());
}

TEST_F(Drain, NeverCopiesFromTheBackupTree) {
  fixture::MakeFolders(backup + "\\U");
  const std::string own = backup + "\\U\\copy.txt";
  const std::string dated = backup + "0301\\copy.txt";
  fixture::MakeFolders(backup + "0301");
  ASSERT_TRUE(WriteText(own, "own"));
  ASSERT_TRUE(WriteText(dated, "dated"));
  char include[] = "T:\\";
  IncludedFolders.Add(include);  // encloses the backup folder
  // Entries that reached the list by another way than the queueing test.
  for (const std::string& path : {own, dated}) {
    wchar_t* entry = _wcsdup(fixture::W(path).c_str());
    PendingFiles.Slot(PendingFiles.count) = entry;
    ++PendingFiles.count;
  }
  PendingFiles.BackupAll();
  IncludedFolders.Clear();
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(Exists(backup + "\\T"));
  fixture::RemoveTree(backup + "0301");
}

// A file written again while the worker copies it stays pending, without a box, and the next drain
// backs up its last content.
TEST_F(Drain, AFileWrittenDuringItsCopyStaysPending) {
  const std::string file = Queue("busy.txt", "old");
  fixture::SetLastWriteTime(file, SYSTEMTIME{2020, 1, 0, 2, 3, 4, 5, 0});
  platform.beforeCopy = [&file](const char*, const char*) { WriteText(file, "new"); };
  PendingFiles.BackupAll();
  EXPECT_EQ((std::vector<std::string>{file}), Pending());
  EXPECT_FALSE(Exists(CopyOf("busy.txt")));
  EXPECT_EQ(0u, LastAttemptError(file.c_str())) << "no failure to report: it is waiting again";
  platform.beforeCopy = nullptr;
  PendingFiles.BackupAll();
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ("new", ReadText(CopyOf("busy.txt")));
  EXPECT_TRUE(boxes.empty());
}

// The drain gives way between two files once someone raised ListBusy.
TEST_F(Drain, StopsBeforeTheNextEntryWhenListBusyIsRaised) {
  Queue("1.txt", "1");
  Queue("2.txt", "2");
  platform.beforeCopy = [](const char*, const char*) { ListBusy = true; };  // raised while 1.txt is copied
  PendingFiles.BackupAll();
  EXPECT_TRUE(Exists(CopyOf("1.txt"))) << "the file being copied is finished";
  EXPECT_FALSE(Exists(CopyOf("2.txt")));
  EXPECT_EQ(1u, Pending().size());
  ListBusy = false;
}

TEST_F(Drain, WritesIntoTheDatedFolderOfTheDay) {
  platform.today = SYSTEMTIME{2026, 6, 0, 9, 8, 0, 0, 0};
  DatedFolders = 1;
  LastDay = 0;
  Queue("day.txt", "of the day");
  PendingFiles.BackupAll();
  EXPECT_EQ("of the day", ReadText(backup + "0609\\U\\" + source.substr(3) + "\\day.txt"));
  EXPECT_FALSE(Exists(backup)) << "the configured folder itself stays unused";
  fixture::RemoveTree(backup + "0609");
}

TEST_F(Drain, NoBackupFolderKeepsEverythingPending) {
  Queue("wait.txt", "w");
  fixture::SetBackupRoot("");
  PendingFiles.BackupAll();
  EXPECT_EQ(1u, Pending().size());
}

// A drain that keeps missed.log beside a configuration file of its own, in English.
class StuckDrain : public Drain {
 protected:
  void SetUp() override {
    Drain::SetUp();
    config = backup + "-config";
    fixture::RemoveTree(config);
    fixture::MakeFolders(config);
    lstrcpynA(IniPath, (config + "\\corvand.ini").c_str(), kPathBytes);
    savedLanguage = LanguageOffset;
    LanguageOffset = 1000;
  }
  void TearDown() override {
    IniPath[0] = '\0';
    LanguageOffset = savedLanguage;
    fixture::RemoveTree(config);
    Drain::TearDown();
  }

  // The lines of missed.log, without their line ends; a line end inside a line splits it.
  std::vector<std::string> LogLines() const {
    const std::string text = ReadText(config + "\\missed.log");
    std::vector<std::string> lines;
    if (text == "<missing>") return lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(text.size(), start) << "the log ends with a line end: " << text;
    return lines;
  }

  // The system's text for code, as the user would read it elsewhere.
  static std::string SystemText(DWORD code) {
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
      reason.pop_back();
    return reason;
  }

  // What the line about path ends with when it failed three drains in a row for code.
  static std::string StuckLineEnd(const std::string& path, DWORD code) {
    return path + ": not backed up after 3 attempts: " + SystemText(code);
  }

  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  std::string config;
  int32_t savedLanguage = 0;
};

// A file whose copy fails drain after drain gets one line in missed.log at the third failure in a row
// for one reason, and no more while it stays in the list; a copy made, or another reason, starts the
// count again. The tray shows the failure, except for a source that its program holds open.
TEST_F(StuckDrain, AFileFailingThreeDrainsInARowForOneReasonIsLoggedOnce) {
  const DWORD denied = ERROR_ACCESS_DENIED;  // quiet: no box, so the log and the tray are all the user sees
  const DWORD held = ERROR_SHARING_VIOLATION;
  const DWORD broken = ERROR_INVALID_DATA;  // shows a box at every drain besides
  struct Case {
    const char* name;
    std::vector<DWORD> drains;  // the outcome of each drain's copy; 0: it is made, and the file queued again
    std::vector<DWORD> logged;  // the reasons of the lines in missed.log at the end, in order
  } cases[] = {
      {"five.txt", {denied, denied, denied, denied, denied}, {denied}},
      {"boxed.txt", {broken, broken, broken}, {broken}},
      {"held.txt", {held, held, held, held}, {held}},
      {"twice.txt", {denied, denied}, {}},
      {"changed.txt", {denied, denied, held, held}, {}},
      {"then.txt", {denied, denied, held, held, held}, {held}},
      {"madein.txt", {denied, denied, 0, denied, denied}, {}},
      {"again.txt", {denied, denied, denied, 0, denied, denied, denied}, {denied, denied}},
      // Every file fails alike: the box and the tray say it, not a line per file.
      {"full.txt", {ERROR_DISK_FULL, ERROR_DISK_FULL, ERROR_DISK_FULL}, {}},
      {"gone.txt", {ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((config + "\\missed.log").c_str());
    PendingFiles.Clear();
    const std::string path = Queue(c.name, "content");
    for (DWORD code : c.drains) {
      if (code)
        platform.Fail(RecordingPlatform::kCopy, 1, code);
      else
        platform.Heal();
      PendingFiles.BackupAll();
      if (code) {
        EXPECT_EQ((std::vector<std::string>{path}), Pending());
      } else {
        EXPECT_TRUE(Pending().empty());
        Queue(c.name, "content");
      }
    }
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(c.logged.size(), lines.size()) << (lines.empty() ? "" : lines[0]);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(EndsWith(lines[i], StuckLineEnd(path, c.logged[i]))) << lines[i];
      EXPECT_EQ(std::string::npos, lines[i].find_first_of("\r\n")) << lines[i];
    }
    const DWORD last = c.drains.back();
    const BackupHealth health = CurrentBackupHealth();
    if (last == held) {
      EXPECT_EQ(0u, health.failure) << "a file held open by its program is no failure of the backup";
    } else {
      EXPECT_EQ(last, health.failure);
      EXPECT_EQ(path, health.file);
    }
  }
  platform.Heal();
  PendingFiles.Clear();
}

// A folder of the source that replaced a file: while the old copy in the way cannot be moved, the file
// inside waits, and is logged at the third drain with the reason; once it can, the file is backed up.
TEST_F(StuckDrain, AFileWaitingForItsFolderIsLoggedOnceAndShown) {
  HistoryCount = 2;
  fixture::MakeFolders(CopyOf(""));
  ASSERT_TRUE(WriteText(CopyOf("d"), "the copy of the file d was"));
  CreateDirectoryA((source + "\\d").c_str(), nullptr);
  const std::string inside = Queue("d\\x.txt", "inside");
  platform.Fail(RecordingPlatform::kMove, 1, ERROR_ACCESS_DENIED, RecordingPlatform::kEvery);
  for (int drain = 1; drain <= 4; ++drain) {
    PendingFiles.BackupAll();
    EXPECT_EQ((std::vector<std::string>{inside}), Pending());
    EXPECT_EQ(drain < 3 ? 0u : 1u, LogLines().size()) << "drain " << drain;
  }
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(EndsWith(lines[0], StuckLineEnd(inside, ERROR_ACCESS_DENIED))) << lines[0];
  EXPECT_TRUE(boxes.empty());
  const BackupHealth health = CurrentBackupHealth();
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), health.failure);
  EXPECT_EQ(inside, health.file);
  EXPECT_EQ("the copy of the file d was", ReadText(CopyOf("d"))) << "the old copy stays while it cannot move";

  platform.Heal();
  PendingFiles.BackupAll();
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ("inside", ReadText(CopyOf("d\\x.txt")));
  EXPECT_EQ(0u, CurrentBackupHealth().failure);
  EXPECT_EQ(1u, LogLines().size());
}

HWND FindErrorBox() { return FindWindowA("#32770", "Corvana"); }

// The real box: the call returns at once, a second failure while it is open shows no second box, and
// once closed the next failure shows one again.
TEST(ErrorBox, IsShownFromAThreadOfItsOwnOneAtATime) {
  const DWORD started = GetTickCount();
  ShowBackupError(ERROR_DISK_FULL);
  EXPECT_LT(GetTickCount() - started, 2000u) << "the caller waited for the box";
  EXPECT_TRUE(ErrorBoxOpen());
  HWND box = nullptr;
  for (int i = 0; i < 100 && !box; ++i) {
    Sleep(100);
    box = FindErrorBox();
  }
  ASSERT_NE(nullptr, box) << "no box appeared";
  ShowBackupError(ERROR_DISK_FULL);
  Sleep(500);  // an absence: a second box would be up well within this
  int open = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "Corvana"); w;
       w = FindWindowExA(nullptr, w, "#32770", "Corvana")) {
    ++open;
  }
  EXPECT_EQ(1, open);
  PostMessageA(box, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ErrorBoxOpen(); ++i) Sleep(50);
  EXPECT_FALSE(ErrorBoxOpen());
  ShowBackupError(ERROR_DISK_FULL);
  box = nullptr;
  for (int i = 0; i < 100 && !box; ++i) {
    Sleep(100);
    box = FindErrorBox();
  }
  EXPECT_NE(nullptr, box) << "a later failure showed no box";
  if (box) PostMessageA(box, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ErrorBoxOpen(); ++i) Sleep(50);
}

// The thread: idle signalled while it waits; a wake in Stop or Record mode does nothing.
TEST_F(Drain, WorkerDrainsOnlyWhenWokenInActiveMode) {
  WorkerIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  WorkerWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  UniqueHandle worker(CreateThread(nullptr, 0, WorkerThread, nullptr, 0, nullptr));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerIdle, 5000));
  Queue("woken.txt", "w");

  for (int mode : {kModeStop, kModeRecord}) {
    Mode = mode;
    ResetEvent(WorkerIdle);
    SetEvent(WorkerWake);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WorkerIdle, 5000));
    Sleep(100);
    EXPECT_FALSE(Exists(CopyOf("woken.txt"))) << "mode " << mode;
  }
  Mode = kModeActive;
  EXPECT_FALSE(Exists(CopyOf("woken.txt"))) << "a change of mode does not wake the worker";
  SetEvent(WorkerWake);
  ASSERT_TRUE(fixture::Exists(source));
  for (int i = 0; i < 50 && !Pending().empty(); ++i) Sleep(100);
  {
    PendingListHold hold;  // waits for the end of the drain
    EXPECT_EQ("w", ReadText(CopyOf("woken.txt")));
    EXPECT_TRUE(Pending().empty());
  }

  // A job (the daily compression) runs on the worker before the drain of its wake-up, without the list
  // held; a file handed over meanwhile does not wait, and a wake that comes meanwhile drains after it.
  static DWORD workerId;
  static bool heldDuringJob;
  static HANDLE jobStarted;
  static HANDLE jobMayEnd;
  workerId = GetThreadId(worker.get());
  UniqueHandle started(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  UniqueHandle mayEnd(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  jobStarted = started.get();
  jobMayEnd = mayEnd.get();
  RunOnWorker([] {
    EXPECT_EQ(workerId, GetCurrentThreadId());
    heldDuringJob = ListBusy;
    SetEvent(jobStarted);
    WaitForSingleObject(jobMayEnd, 10000);
  });
  SetEvent(WorkerWake);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(jobStarted, 5000));
  EXPECT_FALSE(heldDuringJob);
  EXPECT_TRUE(WorkerJobPending());
  RunOnWorker([] {});  // a second job waits behind the running one
  EXPECT_FALSE(EndWorkerJob(0)) << "the end dropped the waiting job and did not wait for the running one";
  EXPECT_TRUE(WorkerJobPending());
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(WorkerIdle, 0)) << "a drain could start";
  const std::string after = source + "\\after.txt";
  ASSERT_TRUE(WriteText(after, "handed over during the job"));
  HandOverFile(fixture::W(after));  // returns at once
  SetEvent(WorkerWake);             // a drain comes due meanwhile
  Sleep(200);                       // an absence: a drain alongside would have copied the file by then
  EXPECT_FALSE(Exists(CopyOf("after.txt"))) << "a drain ran alongside the job";
  SetEvent(jobMayEnd);
  for (int i = 0; i < 100 && !Exists(CopyOf("after.txt")); ++i) Sleep(100);
  EXPECT_EQ("handed over during the job", ReadText(CopyOf("after.txt")));
  EXPECT_TRUE(EndWorkerJob(5000));
  // The thread never returns; it ends with the process.
}

}  // namespace
