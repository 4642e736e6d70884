#include "pending_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "name_table.h"
#include "unicode_text.h"

namespace {

// The entries of a list, blank ones as "".
bool Add(cFiles& list, const char* path) { return list.AddFile(fixture::W(path)); }

void Rename(cFiles& list, const char* from, const char* to) { list.RenameFile(fixture::W(from), fixture::W(to)); }

class PendingList : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::SetBackupRoot("T:\\BACKUP");
    ExcludedFolders.Clear();
    IncludedFolders.Clear();
    char root[] = "T:\\BACKUP";
    ExcludedFolders.Add(root);
    ListBusy = false;
  }
  void TearDown() override {
    ExcludedFolders.Clear();
    IncludedFolders.Clear();
  }
};

TEST_F(PendingList, QueuesAPathOnceWhateverItsCase) {
  cFiles list(16, 8);
  EXPECT_TRUE(Add(list, "U:\\Data\\report.doc"));
  EXPECT_FALSE(Add(list, "u:\\DATA\\Report.DOC"));
  EXPECT_FALSE(Add(list, "U:\\Data\\report.doc"));
  EXPECT_TRUE(Add(list, "U:\\Data\\report.docx"));
  EXPECT_EQ((std::vector<std::string>{"U:\\Data\\report.doc", "U:\\Data\\report.docx"}), fixture::Items(list));
  EXPECT_FALSE(Add(list, "")) << "an empty path is never queued";
}

TEST_F(PendingList, FoldersDecideWhatIsQueued) {
  char excluded[] = "U:\\TEMP", included[] = "U:\\TEMP\\KEEP";
  ExcludedFolders.Add(excluded);
  IncludedFolders.Add(included);
  cFiles list(16, 8);
  EXPECT_FALSE(Add(list, "U:\\Temp\\x.txt"));
  EXPECT_FALSE(Add(list, "U:\\Temp2\\x.txt")) << "a folder prefix has no boundary";
  EXPECT_TRUE(Add(list, "U:\\Temp\\Keep\\x.txt"));
  EXPECT_FALSE(Add(list, "T:\\BACKUP\\U\\x.txt")) << "the backup tree is never queued";
  EXPECT_FALSE(Add(list, "T:\\BACKUP0301\\U\\x.txt")) << "nor a dated folder";
  EXPECT_TRUE(Add(list, "T:\\Other\\x.txt"));
  EXPECT_EQ(2, list.count);
}

TEST_F(PendingList, BlankSlotsAreReusedLowestFirst) {
  cFiles list(2, 1);
  for (const char* path : {"U:\\a", "U:\\b", "U:\\c", "U:\\d"}) ASSERT_TRUE(Add(list, path));
  BlankEntry(list, 2);
  BlankEntry(list, 1);
  EXPECT_TRUE(Add(list, "U:\\e"));
  EXPECT_TRUE(Add(list, "U:\\f"));
  EXPECT_TRUE(Add(list, "U:\\g"));
  EXPECT_EQ((std::vector<std::string>{"U:\\a", "U:\\e", "U:\\f", "U:\\d", "U:\\g"}), fixture::Items(list));
  EXPECT_TRUE(Add(list, "U:\\b")) << "a blanked path can be queued again";
}

TEST_F(PendingList, RenameLetsTheEntryFollow) {
  struct Case {
    const char* what;
    std::vector<const char*> queued;
    int blankBefore;  // slot blanked before the rename, -1 none
    const char* from;
    const char* to;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the new name takes the old slot",
       {"U:\\p0", "U:\\~tmp1.doc", "U:\\p2"},
       -1,
       "U:\\~tmp1.doc",
       "U:\\report.doc",
       {"U:\\p0", "U:\\report.doc", "U:\\p2"}},
      {"an earlier free slot comes first", {"U:\\p0", "U:\\A", "U:\\p2"}, 0, "u:\\a", "U:\\B", {"U:\\B", "", "U:\\p2"}},
      {"a file not queued is queued under its new name", {"U:\\p0"}, -1, "U:\\other", "U:\\B", {"U:\\p0", "U:\\B"}},
      {"a new name in an excluded folder is dropped", {"U:\\p0", "U:\\A"}, -1, "U:\\A", "U:\\TEMP\\A", {"U:\\p0", ""}},
      {"a new name already queued stays once", {"U:\\A", "U:\\B"}, -1, "U:\\A", "U:\\B", {"", "U:\\B"}},
  };
  char excluded[] = "U:\\TEMP";
  ExcludedFolders.Add(excluded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cFiles list(16, 8);
    for (const char* path : c.queued) ASSERT_TRUE(Add(list, path));
    if (c.blankBefore >= 0) BlankEntry(list, c.blankBefore);
    Rename(list, c.from, c.to);
    EXPECT_EQ(c.expected, fixture::Items(list));
  }
}

TEST_F(PendingList, EntriesBlankedOrClearedElsewhereAreSeen) {
  cFiles list(16, 8);
  ASSERT_TRUE(Add(list, "U:\\a"));
  ASSERT_TRUE(Add(list, "U:\\b"));
  list.items[0][0] = L'\0';  // blanked in place, as the file list dialog does
  EXPECT_TRUE(Add(list, "U:\\a"));
  EXPECT_FALSE(Add(list, "U:\\B"));
  list.Clear();  // emptied, as a configuration load may
  EXPECT_TRUE(Add(list, "U:\\b"));
  EXPECT_EQ((std::vector<std::string>{"U:\\b"}), fixture::Items(list));
}

// Any name, any length: queued once as it came, found again in other case (as the file system
// compares), told apart from a name that differs in more than case; renames follow it.
TEST_F(PendingList, NamesOfAnyScriptAndLengthAreQueuedOnceAsTheyCame) {
  cFiles list(2, 1);
  std::vector<std::string> expected;
  for (const names::Name& name : names::Scripts()) {
    SCOPED_TRACE(name.what);
    const std::wstring path = L"U:\\Docs\\" + name.text;
    EXPECT_TRUE(list.AddFile(path));
    EXPECT_FALSE(list.AddFile(path)) << "queued twice";
    expected.push_back(Utf8FromWide(path));
  }
  for (const auto& pair : names::SameIgnoringCase()) {
    EXPECT_TRUE(list.AddFile(L"U:\\Case\\" + pair.first));
    EXPECT_FALSE(list.AddFile(L"U:\\Case\\" + pair.second)) << Utf8FromWide(pair.second);
    expected.push_back(Utf8FromWide(L"U:\\Case\\" + pair.first));
  }
  EXPECT_TRUE(list.AddFile(L"U:\\Case\\stra\u00DFe.txt"));
  EXPECT_TRUE(list.AddFile(L"U:\\Case\\STRASSE.txt")) << "no one-to-two case mapping: another name";
  expected.push_back(Utf8FromWide(L"U:\\Case\\stra\u00DFe.txt"));
  expected.push_back("U:\\Case\\STRASSE.txt");
  for (const size_t length : names::kLengths) {
    const std::wstring path = names::PathOfLength(L"U:\\L" + std::to_wstring(length), length);
    EXPECT_TRUE(list.AddFile(path)) << length;
    std::wstring other = path;
    other[3] = L'l';
    EXPECT_FALSE(list.AddFile(other)) << length << " characters, other case";
    other.back() = L'X';
    EXPECT_TRUE(list.AddFile(other)) << length << " characters, the last one differs";
    expected.push_back(Utf8FromWide(path));
    expected.push_back(Utf8FromWide(other));
  }
  EXPECT_EQ(expected, fixture::Items(list));
  EXPECT_FALSE(list.AddFile(L"U:\\" + std::wstring(32765, L'n'))) << "beyond the platform's longest path";

  // Renamed under another script: the entry follows, in its slot.
  list.RenameFile(L"u:\\docs\\\u043F\u0420\u0418\u0412\u0415\u0422.TXT", L"U:\\Docs\\\u5199\u771F.txt");
  const auto renamed =
      std::find(expected.begin(), expected.end(), Utf8FromWide(L"U:\\Docs\\\u041F\u0440\u0438\u0432\u0435\u0442.txt"));
  ASSERT_NE(expected.end(), renamed);
  *renamed = Utf8FromWide(L"U:\\Docs\\\u5199\u771F.txt");
  EXPECT_EQ(expected, fixture::Items(list));
}

// The entries take what their text needs, not a buffer of the old path limit: a blank slot reused by a
// longer path holds it whole.
TEST_F(PendingList, EntriesHoldTheirWholeText) {
  cFiles list(2, 1);
  ASSERT_TRUE(list.AddFile(L"U:\\a"));
  EXPECT_EQ(4u, std::wcslen(list.items[0]));
  BlankEntry(list, 0);
  const std::wstring longer = names::PathOfLength(L"U:\\Reuse", 1000);
  ASSERT_TRUE(list.AddFile(longer));
  ASSERT_EQ(1, list.count) << "the blank slot is reused";
  EXPECT_EQ(longer, std::wstring(list.items[0]));
}

class EveryPathCollides : public PathHash {
 public:
  uint64_t Of(const wchar_t*, size_t) override { return 42; }
};
class ByLength : public PathHash {
 public:
  uint64_t Of(const wchar_t*, size_t length) override { return length; }
};

// The index finds paths by a hash of them; paths whose hashes collide are told apart by the entries
// themselves, so the results, the order and the reuse of slots do not depend on the hash.
TEST_F(PendingList, ResultsDoNotDependOnTheHash) {
  EveryPathCollides everyPathCollides;
  ByLength byLength;
  struct Hash {
    const char* what;
    PathHash& hash;
  };
  const Hash hashes[] = {
      {"default", PathHash::Real()}, {"every path collides", everyPathCollides}, {"by length", byLength}};
  for (const Hash& h : hashes) {
    SCOPED_TRACE(h.what);
    SeamOverride<PathHash> hash(h.hash);
    cFiles list(2, 1);
    for (const char* path : {"U:\\a1", "U:\\b1", "U:\\c1", "U:\\d22"}) EXPECT_TRUE(Add(list, path));
    for (const char* path : {"u:\\A1", "U:\\B1", "U:\\c1", "U:\\D22"}) EXPECT_FALSE(Add(list, path)) << path;
    EXPECT_TRUE(Add(list, "U:\\a2")) << "same length, other path";

    BlankEntry(list, 1);
    EXPECT_FALSE(Add(list, "U:\\A1")) << "blank slots dropped from the index on the way keep the others";
    EXPECT_FALSE(Add(list, "U:\\C1"));
    EXPECT_TRUE(Add(list, "U:\\e1")) << "takes the blank slot";
    EXPECT_TRUE(Add(list, "U:\\b1")) << "the blanked path is queued again, at the end";
    EXPECT_FALSE(Add(list, "U:\\E1"));

    Rename(list, "u:\\c1", "U:\\f1");
    Rename(list, "U:\\never", "U:\\g1");
    Rename(list, "U:\\a2", "U:\\B1");
    EXPECT_EQ((std::vector<std::string>{"U:\\a1", "U:\\e1", "U:\\f1", "U:\\d22", "", "U:\\b1", "U:\\g1"}),
              fixture::Items(list));
    EXPECT_FALSE(Add(list, "U:\\F1"));
    EXPECT_TRUE(Add(list, "U:\\c1"));
    EXPECT_TRUE(Add(list, "U:\\a2"));
    EXPECT_EQ(
        (std::vector<std::string>{"U:\\a1", "U:\\e1", "U:\\f1", "U:\\d22", "U:\\c1", "U:\\b1", "U:\\g1", "U:\\a2"}),
        fixture::Items(list));

    list.Clear();
    EXPECT_TRUE(Add(list, "U:\\a1")) << "an emptied list is indexed anew";
    EXPECT_FALSE(Add(list, "U:\\A1"));
  }
}

// Replacing the hash while a list holds paths rebuilds its index: the paths are still found.
TEST_F(PendingList, ANewHashRebuildsTheIndex) {
  cFiles list(16, 8);
  ASSERT_TRUE(Add(list, "U:\\one.txt"));
  ASSERT_TRUE(Add(list, "U:\\two.txt"));
  {
    ByLength byLength;
    SeamOverride<PathHash> hash(byLength);
    EXPECT_FALSE(Add(list, "u:\\ONE.TXT"));
    EXPECT_TRUE(Add(list, "U:\\six.txt"));
  }
  EXPECT_FALSE(Add(list, "U:\\six.txt"));
  EXPECT_FALSE(Add(list, "U:\\TWO.txt"));
  EXPECT_EQ(3, list.count);
}

// A watcher hands its changes over at once, even while the worker drains and while the list is held;
// the take-over queues them in order, with the duplicate test and the save-by-rename of AddFile and
// RenameFile, and starts the quiet period only for files newly queued.
TEST_F(PendingList, HandOverNeverWaitsAndTheTakeOverKeepsTheOrder) {
  cFiles list(16, 8);
  ASSERT_TRUE(Add(list, "U:\\queued.txt"));
  UniqueHandle idle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  WorkerIdle = idle.get();  // the worker is draining
  QuietCountdown = 0;
  UniqueHandle thread(CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        HandOverFile(L"U:\\QUEUED.TXT");
        HandOverFile(L"U:\\~wrl0001.tmp");
        HandOverRename(L"U:\\~wrl0001.tmp", L"U:\\report.doc");
        HandOverFile(L"U:\\new.txt");
        {
          PendingListHold hold;  // as a reload would, while the worker drains
        }
        return 0;
      },
      nullptr, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread.get(), 500)) << "the hold waits for the drain";
  EXPECT_TRUE(IncomingWaiting()) << "the hand-over did not wait";
  EXPECT_EQ(1, list.count);
  TakeOverIncoming(list);  // as the worker does between two entries
  EXPECT_FALSE(IncomingWaiting());
  EXPECT_EQ((std::vector<std::string>{"U:\\queued.txt", "U:\\report.doc", "U:\\new.txt"}), fixture::Items(list));
  EXPECT_EQ(2, QuietCountdown.load());
  SetEvent(WorkerIdle);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), 5000));
  thread.reset();

  QuietCountdown = 0;
  HandOverFile(L"U:\\new.txt");  // written again while queued
  TakeOverIncoming(list);
  EXPECT_EQ(0, QuietCountdown.load()) << "a file already queued restarted the quiet period";
  EXPECT_EQ(3, list.count);
  idle.reset();
  WorkerIdle = nullptr;
}

// Repeated writes of one file, handed over while nobody takes them over, keep one place in the order;
// a rename between them is kept, and so is the write after it.
TEST_F(PendingList, RepeatedHandOversKeepRenamesAndOrder) {
  cFiles list(16, 8);
  for (int i = 0; i < 3; ++i) HandOverFile(i == 1 ? L"U:\\LOG.TXT" : L"U:\\log.txt");
  HandOverRename(L"U:\\log.txt", L"U:\\log1.txt");
  HandOverFile(L"U:\\log.txt");
  HandOverFile(L"U:\\log.txt");
  TakeOverIncoming(list);
  EXPECT_EQ((std::vector<std::string>{"U:\\log1.txt", "U:\\log.txt"}), fixture::Items(list));
}

// Holds are counted: the list stays held until the last holder has gone, whatever order they end in.
TEST_F(PendingList, ListBusyStaysRaisedUntilTheLastHoldEnds) {
  auto first = std::make_unique<PendingListHold>();
  {
    PendingListHold second;
    EXPECT_TRUE(ListBusy);
  }
  EXPECT_TRUE(ListBusy) << "one holder's end let a drain start under the other";
  cFiles list(16, 8);
  EXPECT_TRUE(Add(list, "U:\\queued during a hold"));
  EXPECT_TRUE(ListBusy) << "a file queued during a reload let a drain start under it";
  first.reset();
  EXPECT_FALSE(ListBusy);
}

// A newly queued file asks an open file list dialog for a refresh, by a message posted to MainWnd;
// at most one such message waits at a time.
TEST_F(PendingList, NewEntriesPostOneRefreshWhileTheDialogIsOpen) {
  MainWnd = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, MainWnd);
  cFiles list(16, 8);
  MSG msg;
  FileListDlg = nullptr;
  ASSERT_TRUE(Add(list, "U:\\one.txt"));
  EXPECT_FALSE(PeekMessageA(&msg, MainWnd, kMsgRefreshFileList, kMsgRefreshFileList, PM_REMOVE));

  FileListDlg = MainWnd;  // any window stands for the open dialog here
  FileListRefreshWaiting = false;
  ASSERT_TRUE(Add(list, "U:\\two.txt"));
  ASSERT_TRUE(Add(list, "U:\\three.txt"));
  EXPECT_TRUE(PeekMessageA(&msg, MainWnd, kMsgRefreshFileList, kMsgRefreshFileList, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, MainWnd, kMsgRefreshFileList, kMsgRefreshFileList, PM_REMOVE))
      << "one waiting request serves every file queued before it is served";
  EXPECT_TRUE(FileListRefreshWaiting);

  FileListRefreshWaiting = false;  // what the shell does when it serves the request
  EXPECT_FALSE(Add(list, "U:\\two.txt"));
  EXPECT_FALSE(PeekMessageA(&msg, MainWnd, kMsgRefreshFileList, kMsgRefreshFileList, PM_REMOVE))
      << "nothing changed, nothing to refresh";
  ASSERT_TRUE(Add(list, "U:\\four.txt"));
  EXPECT_TRUE(PeekMessageA(&msg, MainWnd, kMsgRefreshFileList, kMsgRefreshFileList, PM_REMOVE))
      << "once served, the next change asks again";
  FileListRefreshWaiting = false;
  FileListDlg = nullptr;
  DestroyWindow(MainWnd);
  MainWnd = nullptr;
}

}  // namespace
