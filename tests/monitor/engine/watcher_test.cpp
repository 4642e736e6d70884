#include "watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "catchup_runner.h"
#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "lost_changes_log.h"
#include "name_table.h"
#include "pending_list.h"
#include "unicode_text.h"

namespace {

// A batch of change records as the platform writes it.
class Batch {
 public:
  Batch& Record(DWORD action, const std::wstring& name) {
    const size_t at = words.size();
    const size_t nameBytes = name.size() * sizeof(WCHAR);
    const size_t recordBytes = (offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameBytes + 3) & ~size_t{3};
    words.resize(at + recordBytes / sizeof(DWORD), 0);
    if (last != SIZE_MAX) Info(last)->NextEntryOffset = static_cast<DWORD>((at - last) * sizeof(DWORD));
    FILE_NOTIFY_INFORMATION* info = Info(at);
    info->Action = action;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(name.begin(), name.end(), info->FileName);
    last = at;
    return *this;
  }
  const BYTE* Data() const { return reinterpret_cast<const BYTE*>(words.data()); }
  DWORD Bytes() const { return static_cast<DWORD>(words.size() * sizeof(DWORD)); }

 private:
  FILE_NOTIFY_INFORMATION* Info(size_t word) { return reinterpret_cast<FILE_NOTIFY_INFORMATION*>(&words[word]); }
  std::vector<DWORD> words;
  size_t last = SIZE_MAX;
};

// Takes what the watchers handed over into PendingFiles; true when path is queued there.
bool Taken(const std::string& path) {
  TakeOverIncoming(PendingFiles);
  const std::vector<std::string> queued = fixture::Queued(PendingFiles);
  return std::find(queued.begin(), queued.end(), path) != queued.end();
}

class Watcher : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::SetBackupRoot("T:\\BACKUP");
    ExcludedFolders.Clear();
    char root[] = "T:\\BACKUP";
    ExcludedFolders.Add(root);
    Mode = kModeActive;
    QuietCountdown = 0;
    InitWatchState(state, 'U');
  }
  void TearDown() override {
    Mode = kModeActive;
    ExcludedFolders.Clear();
  }
  // The batch as the watcher hands it over, then taken over as the worker takes it.
  void Handle(const Batch& batch, DWORD bytes) {
    HandleChangeBatch(state, batch.Data(), bytes);
    TakeOverIncoming(list);
  }
  void Handle(const Batch& batch) { Handle(batch, batch.Bytes()); }

  WatchState state;
  cFiles list{16, 8};
};

TEST_F(Watcher, ModifiedFilesAreQueuedAndStartTheQuietPeriod) {
  Handle(Batch()
             .Record(FILE_ACTION_ADDED, L"Data\\new.doc")
             .Record(FILE_ACTION_REMOVED, L"Data\\old.doc")
             .Record(FILE_ACTION_MODIFIED, L"Data\\new.doc"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Data\\new.doc"}), fixture::Queued(list));
  EXPECT_EQ(2, QuietCountdown.load());

  // A file written again while it is queued does not restart the quiet period.
  QuietCountdown = 1;
  Handle(Batch().Record(FILE_ACTION_MODIFIED, L"Data\\new.doc").Record(FILE_ACTION_MODIFIED, L"DATA\\NEW.DOC"));
  EXPECT_EQ(1, QuietCountdown.load());
  EXPECT_EQ(1u, fixture::Queued(list).size());

  // A file moved in keeps its old time and may get no other record: its name is queued, once.
  Handle(Batch().Record(FILE_ACTION_ADDED, L"Data\\moved in.doc").Record(FILE_ACTION_MODIFIED, L"Data\\Moved In.doc"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Data\\new.doc", "U:\\Data\\moved in.doc"}), fixture::Queued(list));
}

TEST_F(Watcher, RenamesArePairedEvenAcrossBatches) {
  // A document saved through a temporary file that is renamed to the document's name.
  Handle(Batch()
             .Record(FILE_ACTION_MODIFIED, L"Docs\\~wrl0001.tmp")
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\~wrl0001.tmp")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\report.doc"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Docs\\report.doc"}), fixture::Queued(list));

  Handle(Batch().Record(FILE_ACTION_MODIFIED, L"Docs\\a.txt").Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\a.txt"));
  QuietCountdown = 0;
  Handle(Batch().Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\b.txt"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Docs\\report.doc", "U:\\Docs\\b.txt"}), fixture::Queued(list));
  EXPECT_EQ(2, QuietCountdown.load()) << "the new name is queued like a modified file";

  // A file that is not queued is renamed, or moved in from elsewhere on the drive: its new name is
  // queued. A move out of sight (into an excluded folder) queues nothing.
  char excluded[] = "U:\\TEMP";
  ExcludedFolders.Add(excluded);
  QuietCountdown = 0;
  Handle(Batch()
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\backed-up.txt")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\renamed.txt")
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Temp\\moved.txt")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\moved.txt")
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\renamed.txt")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Temp\\renamed.txt"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Docs\\report.doc", "U:\\Docs\\b.txt", "U:\\Docs\\moved.txt"}),
            fixture::Queued(list));
  EXPECT_EQ(2, QuietCountdown.load());

  // A rename to a name already queued starts no new quiet period.
  QuietCountdown = 0;
  Handle(Batch()
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\other.txt")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\B.TXT"));
  EXPECT_EQ(3u, fixture::Queued(list).size());
  EXPECT_EQ(0, QuietCountdown.load());
}

TEST_F(Watcher, LostAndStopModeBatchesAreDropped) {
  const Batch batch = Batch().Record(FILE_ACTION_MODIFIED, L"x.txt");
  Handle(batch, 0);  // the platform lost changes
  EXPECT_TRUE(fixture::Queued(list).empty());
  Mode = kModeStop;
  Handle(batch);
  EXPECT_TRUE(fixture::Queued(list).empty());
  Mode = kModeActive;
  EXPECT_TRUE(fixture::Queued(list).empty()) << "back in Active mode the change does not come back";
  Mode = kModeRecord;
  Handle(batch);
  EXPECT_EQ((std::vector<std::string>{"U:\\x.txt"}), fixture::Queued(list));
}

// The records' names go to the list as they came: any script, any length, no stand-in character; a
// write reported in other case is the same file, a rename follows the entry under any name.
TEST_F(Watcher, NamesAreQueuedExactlyAsTheyCame) {
  std::vector<std::string> expected;
  for (const names::Name& name : names::Scripts()) {
    SCOPED_TRACE(name.what);
    Handle(Batch().Record(FILE_ACTION_MODIFIED, L"Docs\\" + name.text));
    expected.push_back(Utf8FromWide(L"U:\\Docs\\" + name.text));
    EXPECT_EQ(expected, fixture::Queued(list));
  }
  for (const auto& pair : names::SameIgnoringCase()) {
    Handle(Batch()
               .Record(FILE_ACTION_MODIFIED, L"Case\\" + pair.first)
               .Record(FILE_ACTION_MODIFIED, L"Case\\" + pair.second));
    expected.push_back(Utf8FromWide(L"U:\\Case\\" + pair.first));
    EXPECT_EQ(expected, fixture::Queued(list)) << Utf8FromWide(pair.second) << " was queued twice";
  }
  for (const size_t length : names::kLengths) {
    const std::wstring path = names::PathOfLength(L"U:\\Long" + std::to_wstring(length), length);
    ASSERT_EQ(length, path.size());
    Handle(Batch().Record(FILE_ACTION_MODIFIED, path.substr(3)));
    expected.push_back(Utf8FromWide(path));
    EXPECT_EQ(expected, fixture::Queued(list)) << length << " characters";
  }
  // A rename between two such names: the entry follows.
  Handle(Batch()
             .Record(FILE_ACTION_RENAMED_OLD_NAME, L"Docs\\\U0001F600\U0001F389.txt")
             .Record(FILE_ACTION_RENAMED_NEW_NAME, L"Docs\\\u5199\u771F\\\U0001F600.txt"));
  const auto renamed = std::find(expected.begin(), expected.end(), Utf8FromWide(L"U:\\Docs\\\U0001F600\U0001F389.txt"));
  ASSERT_NE(expected.end(), renamed);
  *renamed = Utf8FromWide(L"U:\\Docs\\\u5199\u771F\\\U0001F600.txt");
  EXPECT_EQ(expected, fixture::Queued(list));
}

TEST_F(Watcher, ABrokenBatchEndsAtTheLastWholeRecord) {
  Batch batch;
  batch.Record(FILE_ACTION_MODIFIED, L"whole.txt").Record(FILE_ACTION_MODIFIED, L"cut-off-name.txt");
  Handle(batch, batch.Bytes() - 8);
  EXPECT_EQ((std::vector<std::string>{"U:\\whole.txt"}), fixture::Queued(list));
}

// At a reload the caller holds the list while the watchers end. A watcher that hands a file over on
// its way out does not wait for the hold; the file waits to be taken over, and the end of the hold
// wakes the worker for it.
TEST_F(Watcher, StoppingLeavesTheCallersListHeld) {
  UniqueHandle idle(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  WorkerIdle = idle.get();
  ResetEvent(IncomingEvent());
  {
    PendingListHold hold;
    WatcherThreads[0] = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          // Most often the stop is waiting for this thread by then; the file is handed over into the
          // held list either way.
          Sleep(200);
          HandOverFile(L"U:\\last.txt");  // a file changed just before the end
          return 1;
        },
        nullptr, 0, nullptr);
    WatcherCount = 1;
    StopWatchers();
    EXPECT_TRUE(ListBusy);
    EXPECT_EQ(0, WatcherCount);
    EXPECT_TRUE(IncomingWaiting());
    ResetEvent(IncomingEvent());
  }
  EXPECT_FALSE(ListBusy);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(IncomingEvent(), 0)) << "nobody takes the file over";
  TakeOverIncoming(list);
  EXPECT_EQ((std::vector<std::string>{"U:\\last.txt"}), fixture::Queued(list));
  idle.reset();
  WorkerIdle = nullptr;
}

// At the end the stop has a bound: a watcher that does not end in time stays in the table, told to
// stop, and a later stop without bound still ends it.
TEST_F(Watcher, StoppingWithABoundLeavesAWatcherThatDoesNotEnd) {
  UniqueHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  WatcherThreads[0] = CreateThread(
      nullptr, 0,
      [](LPVOID event) -> DWORD {
        WaitForSingleObject(event, INFINITE);  // busy elsewhere, deaf to the cancel
        return 1;
      },
      release.get(), 0, nullptr);
  WatcherCount = 1;
  const DWORD started = GetTickCount();
  EXPECT_FALSE(StopWatchers(300));
  EXPECT_LT(GetTickCount() - started, 2000u);
  EXPECT_EQ(1, WatcherCount);
  EXPECT_NE(nullptr, WatcherThreads[0]);
  SetEvent(release.get());
  EXPECT_TRUE(StopWatchers());
  EXPECT_EQ(0, WatcherCount);
}

// The real thread on the mapped drive U: (Wine reports changes only in folders made after the watch
// began, so the folder is made afterwards).
TEST_F(Watcher, WatchesTheDriveUntilStopped) {
  PendingFiles.Clear();
  const std::string folder = "U:\\watched" + std::to_string(GetTickCount());
  WatcherThreads[0] =
      CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>('U')), 0, nullptr);
  WatcherThreads[1] =
      CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>('Q')), 0, nullptr);
  WatcherCount = 2;
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(WatcherThreads[1], 5000))
      << "a drive that cannot be opened ends at once";
  DWORD code = 1;
  GetExitCodeThread(WatcherThreads[1], &code);
  EXPECT_EQ(0u, code);

  // The watch has begun once a file written in the root is queued; only then is the folder made.
  const std::string probe = "U:\\probe" + std::to_string(GetTickCount()) + ".txt";
  ASSERT_TRUE(fixture::WriteUntilSeen(probe, [&] { return Taken(probe); })) << "the watcher of U: saw nothing";
  fixture::MakeFolders(folder);
  const std::string file = folder + "\\letter.txt";
  ASSERT_TRUE(fixture::WriteUntilSeen(file, [&] { return Taken(file); }))
      << "nothing written in the new folder was queued";
  std::vector<std::string> queued = fixture::Queued(PendingFiles);
  queued.erase(std::remove(queued.begin(), queued.end(), probe), queued.end());
  EXPECT_EQ((std::vector<std::string>{file}), queued);

  const DWORD started = GetTickCount();
  StopWatchers();
  EXPECT_LT(GetTickCount() - started, 3000u) << "a watcher blocked in its wait is released";
  EXPECT_EQ(0, WatcherCount);
  EXPECT_EQ(nullptr, WatcherThreads[0]);

  // Changes after the stop reach nobody. An absence: the wait gives a watcher that still ran the
  // time it takes to hand a change over, which is well under this.
  ASSERT_TRUE(fixture::WriteText(folder + "\\after.txt", "late"));
  Sleep(500);
  EXPECT_FALSE(Taken(folder + "\\after.txt"));
  PendingFiles.Clear();
  DeleteFileA(probe.c_str());
}

}  // namespace

// An overflow comes as an empty batch or as ERROR_NOTIFY_ENUM_DIR; any other failure is a drive gone.
TEST(BatchLost, OverflowsButNotOtherFailures) {
  EXPECT_TRUE(BatchLost(TRUE, 0, 0));
  EXPECT_FALSE(BatchLost(TRUE, 120, 0));
  EXPECT_TRUE(BatchLost(FALSE, 0, ERROR_NOTIFY_ENUM_DIR));
  EXPECT_FALSE(BatchLost(FALSE, 0, ERROR_OPERATION_ABORTED));
  EXPECT_FALSE(BatchLost(FALSE, 0, ERROR_ACCESS_DENIED));
}

namespace {

class SmallChangeBuffer : public ChangeBuffer {
 public:
  SmallChangeBuffer() : override_(*this) {}
  DWORD Bytes() override { return 512; }  // about ten records a batch

 private:
  SeamOverride<ChangeBuffer> override_;
};

// A burst larger than the watcher's buffer loses batches: each is logged, the drive is searched from
// the last batch on, and every file of the burst ends up queued.
TEST(LostBatch, ABurstThatOverflowsTheWatcherIsQueuedCompletely) {
  const std::string source = "U:\\LostBatch", backup = "T:\\LostBatch";
  fixture::RemoveTree(source);
  fixture::RemoveTree(backup);
  fixture::SetBackupRoot(backup.c_str());
  SetCurrentBackupFolder(backup.c_str());
  fixture::ClearFilterLists();
  fixture::MakeFolders("T:\\lostbatch");
  lstrcpyA(IniPath, "T:\\lostbatch\\corvand.ini");
  DeleteFileA("T:\\lostbatch\\missed.log");
  Mode = kModeActive;
  PendingFiles.Clear();
  SmallChangeBuffer small;
  WatcherThreads[0] =
      CreateThread(nullptr, 0, WatchDrive, reinterpret_cast<LPVOID>(static_cast<INT_PTR>('U')), 0, nullptr);
  WatcherCount = 1;

  // Wine watches a folder only when told of its creation: both are made after the watch began, each
  // once a file written in the folder above it was queued.
  const std::string probe = "U:\\LostBatch.txt";
  ASSERT_TRUE(fixture::WriteUntilSeen(probe, [&] { return Taken(probe); })) << "the watcher of U: saw nothing";
  CreateDirectoryA(source.c_str(), nullptr);
  ASSERT_TRUE(fixture::WriteUntilSeen(source + "\\probe.txt", [&] { return Taken(source + "\\probe.txt"); }))
      << "nothing written in " << source << " was queued";
  const std::string burst = source + "\\burst";
  CreateDirectoryA(burst.c_str(), nullptr);
  ASSERT_TRUE(fixture::WriteUntilSeen(burst + "\\probe.txt", [&] { return Taken(burst + "\\probe.txt"); }))
      << "nothing written in " << burst << " was queued";
  // A fast watcher on an idle machine keeps up with the burst: it is held while the burst is
  // written, so the platform's record overflows as it does behind a busy watcher.
  const int files = 300;
  ASSERT_NE(static_cast<DWORD>(-1), SuspendThread(WatcherThreads[0]));
  for (int i = 0; i < files; ++i) {
    ASSERT_TRUE(fixture::WriteText(burst + "\\f" + std::to_string(i) + ".txt", "x"));
  }
  ResumeThread(WatcherThreads[0]);
  // Other files changed on U: lately may be queued too; every file of the burst must be.
  auto burstQueued = [&] {
    TakeOverIncoming(PendingFiles);
    const std::vector<std::string> all = fixture::Queued(PendingFiles);
    return std::count_if(all.begin(), all.end(), [&](const std::string& p) { return p.rfind(burst + "\\f", 0) == 0; });
  };
  long queued = 0;
  fixture::WaitUntil([&] { return (queued = burstQueued()) >= files; }, 120000);
  StopWatchers();
  PauseCatchUps();
  EXPECT_EQ(files, queued) << "files of the burst were lost";
  EXPECT_TRUE(fixture::Exists("T:\\lostbatch\\missed.log")) << "the lost batches were not logged";
  PendingFiles.Clear();
  DeleteFileA(probe.c_str());
  IniPath[0] = 0;
  ResumeCatchUps();
}

}  // namespace
