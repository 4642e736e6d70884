#include "file_list_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config_reader.h"
#include "backup_fixture.h"
#include "engine.h"
#include "pending_list.h"
#include "handles.h"
#include "seam.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

// The bytes a list of ASCII lines is written as.
std::string Stored(const std::string& ascii) { return kUtf8Mark + ascii; }

// A file at a path of any name or length, with its folders.
void MakeWideFile(const std::wstring& path) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (path[i] == L'\\') CreateDirectoryW(WidePath(path.substr(0, i)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
  }
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file.valid()) << Utf8FromWide(path);
}

void Queue(const std::string& path) {
  char buffer[kPathBytes];
  // A path that does not fit is cut to the buffer and still terminated, so a longer one would be
  // queued under a shortened name.
  lstrcpynA(buffer, path.c_str(), sizeof buffer);
  PendingFiles.AddFile(buffer);
}

class FileListLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes first because it fills in IniPath, from which the folder below is taken.
    FindConfigFile();
    std::string folder = IniPath;
    // The folder must exist before a test can write the log. The call simply fails if it is
    // already there, so its result is not looked at.
    CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr);
    ASSERT_TRUE(FileListLogPath(log));
    DeleteFileA(log);
    // BackupRoot owns a heap string: the old one is freed, and the new one must come from the same
    // allocator.
    std::free(BackupRoot);
    BackupRoot = _strdup("U:\\BACKUP");
    ExcludedFolders.Clear();
    ExcludedTypes.Clear();
    char excluded[] = "T:\\EXCLUDED";
    ExcludedFolders.Add(excluded);
    PendingFiles.Clear();
    ListBusy = false;
  }
  void TearDown() override { ReleaseKeptPendingList(); }
  char log[kPathBytes];
};

TEST_F(FileListLog, LiesBesideTheConfigurationFile) {
  std::string expected = IniPath;
  expected = expected.substr(0, expected.rfind('\\')) + "\\files.log";
  EXPECT_EQ(expected, log);
}

TEST_F(FileListLog, EmptyListDeletesTheFile) {
  fixture::WriteText(log, "T:\\OLD.TXT\r\n");
  SaveList();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log));
  EXPECT_TRUE(ListBusy) << "the worker must not start another copy after the save";
}

// The save keeps the list held through later queueing, until the session end is called off.
TEST_F(FileListLog, SaveKeepsTheListHeldUntilReleased) {
  fixture::MakeFile("T:\\Keep\\held.txt");
  SaveList();
  Queue("T:\\Keep\\held.txt");
  EXPECT_EQ((std::vector<std::string>{"T:\\Keep\\held.txt"}), fixture::Queued());
  EXPECT_TRUE(ListBusy) << "a file queued after the save let the worker go on";
  // Two saves followed by one release must clear ListBusy, so the hold is a state and not a count.
  SaveList();  // the query of a session end, then the end itself
  ReleaseKeptPendingList();
  EXPECT_FALSE(ListBusy);
}

TEST_F(FileListLog, WritesOnlyFilesThatExistAndPassTheFilters) {
  fixture::MakeFile("T:\\Keep\\One.txt");
  fixture::MakeFile("T:\\Keep\\Gone.txt");
  fixture::MakeFile("T:\\Keep\\Two.tmp");
  fixture::MakeFile("T:\\Keep\\Three.doc");
  CreateDirectoryA("T:\\Keep\\Folder", nullptr);
  Queue("T:\\Keep\\One.txt");
  Queue("T:\\Keep\\Gone.txt");
  Queue("T:\\Keep\\Two.tmp");
  Queue("T:\\Keep\\Folder");
  Queue("T:\\Keep\\Three.doc");
  DeleteFileA("T:\\Keep\\Gone.txt");
  char type[] = "TMP";
  ExcludedTypes.Add(type);  // excluded since it was queued
  SaveList();
  EXPECT_EQ(Stored("T:\\Keep\\One.txt\r\nT:\\Keep\\Three.doc\r\n"), fixture::ReadText(log));
}

TEST_F(FileListLog, NothingQualifyingDeletesTheFile) {
  fixture::MakeFile("T:\\Vanish\\A.txt");
  Queue("T:\\Vanish\\A.txt");
  DeleteFileA("T:\\Vanish\\A.txt");
  // An old log is put in place first, so its absence afterwards shows that the save removed it
  // instead of just writing nothing.
  fixture::WriteText(log, "T:\\OLD.TXT\r\n");
  SaveList();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log));
}

TEST_F(FileListLog, LoadQueuesEachLineOnceThroughTheFolderTest) {
  const std::string overlong = "T:\\" + std::string(257, 'x');  // 260 characters: never written
  fixture::WriteText(log,
                     "T:\\A.txt\r\n"
                     "t:\\a.TXT\r\n"            // the same path in another case
                     "T:\\EXCLUDED\\B.txt\r\n"  // excluded since
                     "\r\n"
                     "T:\\Lf only.txt\n" +
                         overlong +
                         "\r\n"
                         "T:\\C.txt\r\n"
                         "T:\\NoEnd.txt");
  LoadList();
  // The first spelling of a path wins over a later one that differs only in case, and a bare line
  // feed ends a line as well. The last line has no line end and is dropped, as a line cut short
  // would be.
  EXPECT_EQ((std::vector<std::string>{"T:\\A.txt", "T:\\Lf only.txt", "T:\\C.txt"}), fixture::Queued());
  EXPECT_EQ(0, QuietCountdown.load()) << "loading does not start the quiet period";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log)) << "the file stays until the next save";
}

TEST_F(FileListLog, LongestLineSurvivesARoundTrip) {
  std::string longest = "T:\\Long\\" + std::string(259 - 8 - 4, 'n') + ".txt";
  ASSERT_EQ(259u, longest.size());
  fixture::MakeFile(longest);
  fixture::MakeFile("T:\\Long\\B.txt");
  Queue(longest);
  Queue("T:\\Long\\B.txt");
  SaveList();
  EXPECT_EQ(Stored(longest + "\r\nT:\\Long\\B.txt\r\n"), fixture::ReadText(log));
  PendingFiles.Clear();
  LoadList();
  EXPECT_EQ((std::vector<std::string>{longest, "T:\\Long\\B.txt"}), fixture::Queued());
}

TEST_F(FileListLog, MissingFileLeavesTheListEmpty) {
  LoadList();
  EXPECT_TRUE(fixture::Queued().empty());
}

// Records each text put in place; the first put can change the list, as a drain or a watcher's hand-over
// does while the text is being written.
class RecordingStore : public FileListStore {
 public:
  void Put(const char* name, const std::string& text) override {
    (void)name;
    texts.push_back(text);
    if (duringFirstPut && texts.size() == 1) duringFirstPut();
  }
  std::vector<std::string> texts;
  void (*duringFirstPut)() = nullptr;
};

// Writes are coalesced: a burst of changes costs one write, no change costs none, and a change made
// while a write is under way is written by the next check rather than lost.
TEST_F(FileListLog, AutosaveWritesOnceAfterChangesAndCatchesAChangeDuringTheWrite) {
  fixture::MakeFile("T:\\Auto\\A.txt");
  fixture::MakeFile("T:\\Auto\\B.txt");
  fixture::MakeFile("T:\\Auto\\Late.txt");
  RecordingStore store;
  SeamOverride<FileListStore> storeInUse(store);
  SaveListIfChanged();  // whatever the fixture's set-up changed
  store.texts.clear();
  EXPECT_FALSE(SaveListIfChanged()) << "nothing changed";
  Queue("T:\\Auto\\A.txt");
  Queue("T:\\Auto\\B.txt");
  store.duringFirstPut = [] { Queue("T:\\Auto\\Late.txt"); };
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_TRUE(SaveListIfChanged()) << "the change made during the write was taken as saved";
  EXPECT_FALSE(SaveListIfChanged());
  EXPECT_EQ((std::vector<std::string>{Stored("T:\\Auto\\A.txt\r\nT:\\Auto\\B.txt\r\n"),
                                      Stored("T:\\Auto\\A.txt\r\nT:\\Auto\\B.txt\r\nT:\\Auto\\Late.txt\r\n")}),
            store.texts);
  // A drain's blanking is a change too.
  BlankEntry(PendingFiles, 0);
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_EQ(Stored("T:\\Auto\\B.txt\r\nT:\\Auto\\Late.txt\r\n"), store.texts.back());
}

// The new list goes in through a file of its own: a write that fails leaves the last list whole, and
// a write that succeeds leaves nothing beside it.
TEST_F(FileListLog, AFailedWriteLeavesTheLastListWhole) {
  fixture::MakeFile("T:\\Whole\\A.txt");
  Queue("T:\\Whole\\A.txt");
  const std::string next = std::string(log) + ".new";
  fixture::WriteText(log, "T:\\Whole\\Old.txt\r\n");
  ASSERT_TRUE(CreateDirectoryA(next.c_str(), nullptr));  // the new list cannot be made
  EXPECT_TRUE(SaveListIfChanged());
  EXPECT_EQ("T:\\Whole\\Old.txt\r\n", fixture::ReadText(log));
  RemoveDirectoryA(next.c_str());
  SaveList();
  EXPECT_EQ(Stored("T:\\Whole\\A.txt\r\n"), fixture::ReadText(log));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(next.c_str()));
}

// Without a usable backup folder nothing is copied, and the files waiting from the last run stay in the
// list and in "files.log".
TEST_F(FileListLog, WaitingFilesStayWithoutAUsableBackupFolder) {
  fixture::MakeFile("T:\\Wait\\A.txt");
  fixture::WriteText(log, "T:\\Wait\\A.txt\r\n");
  fixture::SetBackupRoot("");
  LoadList();
  EXPECT_EQ((std::vector<std::string>{"T:\\Wait\\A.txt"}), fixture::Queued());
  SaveList();
  EXPECT_EQ(Stored("T:\\Wait\\A.txt\r\n"), fixture::ReadText(log));
}

// A list as every earlier version wrote it: ANSI, no mark, umlauts as single bytes of code page 1252.
// It reads as before; the next save writes the same entries in UTF-8 behind the mark, which reads back
// to the same list.
TEST_F(FileListLog, AnAnsiListOfEarlierVersionsReadsAsBeforeAndComesBackInUtf8) {
  ASSERT_EQ(1252u, GetACP()) << "the fixture's bytes are those of code page 1252";
  const std::string umlauts = "T:\\M\xFCller\\\xC4rger \xDF.txt";  // "Müller\Ärger ß.txt"
  const std::string plain = "T:\\Plain\\A.txt";
  fixture::MakeFile(umlauts);
  fixture::MakeFile(plain);
  fixture::WriteText(log, umlauts + "\r\n" + plain + "\r\n");
  LoadList();
  const std::string umlautsUtf8 = Utf8FromWide(WideFromAnsi(umlauts));
  ASSERT_EQ((std::vector<std::string>{umlautsUtf8, plain}), fixture::Queued());
  SaveList();
  ReleaseKeptPendingList();
  const std::string written = fixture::ReadText(log);
  EXPECT_EQ(Stored("T:\\M\xC3\xBCller\\\xC3\x84rger \xC3\x9F.txt\r\n" + plain + "\r\n"), written);
  EXPECT_EQ(TextOfStoredBytes(written), L"T:\\M\u00FCller\\\u00C4rger \u00DF.txt\r\n" + WideFromAnsi(plain) + L"\r\n");
  PendingFiles.Clear();
  LoadList();
  EXPECT_EQ((std::vector<std::string>{umlautsUtf8, plain}), fixture::Queued()) << "the UTF-8 list read back differs";
}

// Any name and any length: the names of a UTF-8 list are queued exactly (no stand-in name may pick
// another file), and written back while their file exists.
TEST_F(FileListLog, AnyNameIsQueuedAndWrittenBackWhileItsFileExists) {
  const std::wstring kept[] = {
      L"T:\\Carry\\Привет.txt",
      L"T:\\Carry\\写真\\\U0001F600.txt",
      L"T:\\Carry\\e\u0301t\u00E9.txt",
      L"T:\\Carry\\\u00E9t\u00E9.txt",  // the composed form beside the combining one: two files
      L"T:\\Carry\\Gr\u00FC\u00DFe.txt",
      L"T:\\Carry\\GR\u00DC\u00DFE2.txt",
      L"T:\\Carry\\" + std::wstring(120, L'a') + L"\\" + std::wstring(170, L'b') + L".txt",  // 300 characters
  };
  const std::wstring gone = L"T:\\Carry\\日本語.txt";
  std::wstring text;
  std::vector<std::string> queued;
  for (const std::wstring& path : kept) {
    MakeWideFile(path);
    text += path + L"\r\n";
    queued.push_back(Utf8FromWide(path));
  }
  text += gone + L"\r\n" + L"t:\\carry\\привет.TXT\r\n";  // the same file in other case: queued once
  queued.push_back(Utf8FromWide(gone));
  ASSERT_TRUE(fixture::WriteText(log, StoredTextBytes(text)));
  LoadList();
  EXPECT_EQ(queued, fixture::Queued());
  SaveList();
  ReleaseKeptPendingList();
  std::wstring expected;
  for (const std::wstring& path : kept) expected += path + L"\r\n";
  const std::string written = fixture::ReadText(log);
  EXPECT_TRUE(StartsWithUtf8Mark(written));
  EXPECT_EQ(Utf8FromWide(expected), written.substr(kUtf8MarkBytes)) << "the one whose file is gone is left out";
  // Once the files are gone, so are their entries.
  for (const std::wstring& path : kept) DeleteFileW(WidePath(path).ForPlatform().c_str());
  PendingFiles.Clear();
  LoadList();
  SaveList();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log));
}

// Damaged UTF-8 lists: a cut sequence becomes a replacement character and names no file; a line longer
// than any path is skipped whole, and so is a relative one, even where the current folder holds its
// file; the ones around them are queued.
TEST_F(FileListLog, DamagedUtf8LinesAreSkippedQuietly) {
  fixture::MakeFile("T:\\Damage\\A.txt");
  fixture::MakeFile("T:\\Damage\\B.txt");
  const wchar_t relative[] = L"\u041F\u0440\u0438.txt";
  { UniqueFile made(CreateFileW(relative, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)); }
  fixture::WriteText(log, Stored("T:\\Damage\\A.txt\r\n"
                                 "T:\\Damage\\\xE6\x97.txt\r\n" +
                                 std::string(3 * 32767 + 2, 'x') + "\r\n" + Utf8FromWide(relative) +
                                 "\r\n"
                                 "\xEF\xBB\xBF\r\n"
                                 "T:\\Damage\\B.txt\n"));
  LoadList();
  EXPECT_EQ((std::vector<std::string>{"T:\\Damage\\A.txt", "T:\\Damage\\B.txt"}), fixture::Queued());
  SaveList();
  EXPECT_EQ(Stored("T:\\Damage\\A.txt\r\nT:\\Damage\\B.txt\r\n"), fixture::ReadText(log));
  DeleteFileW(relative);
}

}  // namespace
