// The file list dialog on the real templates: what it shows, when "Save..", what "Delete list" and the
// saving do, the horizontal extent, that only one is ever open, and that it opens with its count at
// once and fills afterwards, also when it is closed before the fill is complete.
#include "list_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "engine.h"
#include "handles.h"
#include "monitor_resources.h"
#include "pending_list.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

class ListDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseUnmanagedWindows();
    // No worker runs here: the list is always free.
    if (!WorkerIdle) WorkerIdle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // A heap copy, because BackupRoot is a writable char pointer. A value already set is kept, and
    // the copy lives until the program ends.
    if (!BackupRoot) BackupRoot = _strdup("U:\\BACKUP");
    LanguageOffset = 1000;
  }

  // A hidden owner, as the monitor's main window is.
  static HWND Owner() {
    // Created on the first call and shared by all later ones. It has no WS_VISIBLE and is never
    // shown.
    static HWND owner =
        CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return owner;
  }

  void SetUp() override {
    ASSERT_TRUE(UseMonitorResources());
    // PendingFiles is global, so entries queued elsewhere in the program would otherwise show up
    // in this test's dialog.
    ClearPending();
    Mode = kModeActive;
    folder_ = "T:\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }

  void TearDown() override {
    // The dialog goes first and its remaining messages are pumped, so that no refill of an open
    // dialog runs into the clearing below.
    if (HWND open = FileListDlg) DestroyWindow(open);
    PumpMessages(20);
    ClearPending();
  }

  static void ClearPending() {
    // The hold is taken before the lock and, as locals are destroyed in reverse order, given up
    // after it. Entries are blanked and not removed, so count stays as it is and the slots can be
    // used again.
    PendingListHold hold;
    PendingListLock lock;
    for (int32_t i = 0; i < PendingFiles.count; ++i) BlankEntry(PendingFiles, i);
  }

  // Makes a file in this test's folder and queues it; returns its path.
  std::string QueueNewFile(const std::string& name) {
    std::string path = folder_ + "\\" + name;
    EXPECT_TRUE(WriteTestFile(path, "data")) << path;
    Queue(path);
    return path;
  }

  static void Queue(const std::string& path) {
    char buffer[kPathBytes];
    // AddFile gets a writable buffer of kPathBytes. lstrcpynA cuts a longer path to fit and still
    // ends it with a NUL.
    lstrcpynA(buffer, path.c_str(), sizeof buffer);
    EXPECT_TRUE(PendingFiles.AddFile(buffer)) << path;
  }

  ListDlg* Open() {
    EXPECT_TRUE(ShowFileListDialog(Owner()));
    PumpMessages();
    ListDlg* dialog = OpenFileListDialog();
    if (dialog) Filled(dialog);
    return dialog;
  }

  // Serves the dialog's messages until its fill is complete.
  static void Filled(ListDlg* dialog) {
    DWORD start = GetTickCount();
    while (dialog->Filling() && GetTickCount() - start < 20000) PumpMessages(10);
    EXPECT_FALSE(dialog->Filling()) << "the fill did not end within 20 s";
  }

  static void Refill(ListDlg* dialog) {
    dialog->Refill();
    Filled(dialog);
  }

  static std::string CountShown(ListDlg* dialog) {
    char text[64] = "";
    GetDlgItemTextA(dialog->hwnd, IDC_FILE_LIST_COUNT, text, sizeof text);
    return text;
  }

  static std::vector<std::string> Shown(ListDlg* dialog) {
    std::vector<std::string> lines;
    // The lines are read from the list box and not from PendingFiles, so they show what the user
    // would see. LB_GETTEXT takes no buffer size, hence the room for twice kPathBytes.
    LRESULT n = dialog->SendItem(IDC_FILE_LIST_BOX, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char text[kPathBytes * 2] = "";
      dialog->SendItem(IDC_FILE_LIST_BOX, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    return lines;
  }

  static bool SaveEnabled(ListDlg* dialog) { return IsWindowEnabled(dialog->Item(IDC_FILE_LIST_SAVE)) != FALSE; }

  static void Press(ListDlg* dialog, int id) {
    // The same message a clicked button sends to its dialog, with the button's handle in lParam.
    // The handler has finished when this returns; the pumping covers whatever it posted.
    SendMessageA(dialog->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->Item(id)));
    PumpMessages(20);
  }

  std::string folder_;
};

TEST_F(ListDialogTest, ShowsThePendingFilesInListOrder) {
  // The names are chosen so that sorting would turn them round: the file queued first starts with
  // "b".
  std::string a = QueueNewFile("b-second-name.txt");
  std::string b = QueueNewFile("a-first-name.txt");
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FileListDlg.load(), dialog->hwnd);
  EXPECT_EQ(Shown(dialog), (std::vector<std::string>{a, b}));  // list order, not sorted
}

TEST_F(ListDialogTest, SaveIsEnabledOnlyInRecordModeWithEntries) {
  struct Case {
    int32_t mode;
    bool withEntries;
    bool saveEnabled;
  };
  const Case cases[] = {
      {kModeActive, false, false}, {kModeStop, false, false}, {kModeRecord, false, false},
      {kModeActive, true, false},  {kModeStop, true, false},  {kModeRecord, true, true},
  };
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  for (const Case& c : cases) {
    ClearPending();
    if (c.withEntries) QueueNewFile("entry.txt");
    Mode = c.mode;
    Refill(dialog);
    EXPECT_EQ(SaveEnabled(dialog), c.saveEnabled) << "mode " << c.mode << ", entries " << c.withEntries;
  }
}

TEST_F(ListDialogTest, SwitchingToRecordWhileOpenEnablesSaveAtTheNextRefill) {
  QueueNewFile("entry.txt");
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(SaveEnabled(dialog));
  Mode = kModeRecord;
  RefillFileListDialog();  // what a mode switch does
  Filled(dialog);
  EXPECT_TRUE(SaveEnabled(dialog));
}

TEST_F(ListDialogTest, FoldersAndVanishedFilesAreNotShownButCountForSave) {
  std::string sub = folder_ + "\\SUBFOLDER";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  Queue(sub);
  std::string gone = QueueNewFile("vanished.txt");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  Mode = kModeRecord;
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Shown(dialog).empty());
  EXPECT_TRUE(SaveEnabled(dialog));

  std::string kept = QueueNewFile("kept.txt");
  Refill(dialog);
  EXPECT_EQ(Shown(dialog), std::vector<std::string>{kept});
}

// A burst of requests costs a few refills a second: a request right after a refill waits for a short
// timer, and every request made meanwhile is served by that one refill.
TEST_F(ListDialogTest, RefreshRequestsRightAfterARefillWaitForOneLaterRefill) {
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::string first = QueueNewFile("first.txt");  // queued before the dialog's timer runs: served now
  FileListRefreshWaiting = true;
  Refill(dialog);
  std::string second = QueueNewFile("second.txt");
  FileListRefreshWaiting = true;  // as RequestFileListRefresh leaves it
  ServeFileListRefreshRequest();
  ServeFileListRefreshRequest();
  EXPECT_EQ(Shown(dialog), std::vector<std::string>{first}) << "refilled again right after a refill";
  EXPECT_TRUE(FileListRefreshWaiting) << "the coming refill serves later requests too";

  DWORD start = GetTickCount();
  while (FileListRefreshWaiting && GetTickCount() - start < 3000) PumpMessages(10);
  EXPECT_FALSE(FileListRefreshWaiting);
  Filled(dialog);
  EXPECT_EQ(Shown(dialog), (std::vector<std::string>{first, second}));

  // A request while a fill runs waits for it; the flag stays raised until the refill that serves it.
  std::string third = QueueNewFile("third.txt");
  dialog->Refill();
  std::string fourth = QueueNewFile("fourth.txt");
  FileListRefreshWaiting = true;
  ServeFileListRefreshRequest();
  EXPECT_TRUE(FileListRefreshWaiting);
  start = GetTickCount();
  while (FileListRefreshWaiting && GetTickCount() - start < 5000) PumpMessages(10);
  EXPECT_FALSE(FileListRefreshWaiting);
  Filled(dialog);
  EXPECT_EQ(Shown(dialog), (std::vector<std::string>{first, second, third, fourth}));

  // Closed with a refill put off: the next dialog can be asked again.
  Refill(dialog);
  FileListRefreshWaiting = true;
  ServeFileListRefreshRequest();
  Press(dialog, IDCANCEL);
  EXPECT_FALSE(FileListRefreshWaiting);
}

// The count of the list's entries in the user's number format, in the dialog's language, right when it
// opens: the lines come afterwards, with the dialog's messages, and "Save.." waits for all of them.
TEST_F(ListDialogTest, OpensAtOnceWithItsCountAndFillsAfterwards) {
  char thousands[8] = "";
  ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands, sizeof thousands), 0);
  struct Case {
    int32_t offset;
    int entries;  // all but three are paths of files that do not exist: counted, not shown
    std::string count;
  };
  const Case cases[] = {
      {1000, 1, "1 file"},
      {0, 1, "1 Datei"},
      {1000, 3, "3 files"},
      {1000, 1500, std::string("1") + thousands + "500 files"},
      {0, 1500, std::string("1") + thousands + "500 Dateien"},
  };
  for (const Case& c : cases) {
    ClearPending();
    LanguageOffset = c.offset;
    Mode = kModeRecord;
    std::vector<std::string> existing;
    for (int i = 0; i < std::min(c.entries, 3); ++i) existing.push_back(QueueNewFile("file" + std::to_string(i)));
    for (int i = 3; i < c.entries; ++i) Queue(folder_ + "\\missing\\" + std::to_string(i));
    ASSERT_TRUE(ShowFileListDialog(Owner()));
    ListDlg* dialog = OpenFileListDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(c.count, CountShown(dialog)) << c.entries << " entries, offset " << c.offset;
    EXPECT_TRUE(Shown(dialog).empty()) << "filled before the dialog served a message";
    EXPECT_FALSE(SaveEnabled(dialog)) << "saving before the fill is complete would save a part";
    Filled(dialog);
    EXPECT_EQ(existing, Shown(dialog)) << c.entries << " entries";
    EXPECT_TRUE(SaveEnabled(dialog));
    EXPECT_EQ(c.count, CountShown(dialog));
    DestroyWindow(dialog->hwnd);
    PumpMessages(20);
  }
  LanguageOffset = 1000;
}

// Closed (or refilled) before its fill is complete, the dialog drops that fill: what its thread still
// hands over goes nowhere, and the next dialog shows its own list once.
TEST_F(ListDialogTest, ClosingOrRefillingMidFillDropsThatFill) {
  std::vector<std::string> existing;
  for (int i = 0; i < 3; ++i) existing.push_back(QueueNewFile("kept" + std::to_string(i)));
  for (int i = 0; i < 4000; ++i) Queue(folder_ + "\\missing\\" + std::to_string(i));
  ASSERT_TRUE(ShowFileListDialog(Owner()));
  ListDlg* dialog = OpenFileListDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Filling());
  HWND first = dialog->hwnd;
  Press(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(first));
  PumpMessages(200);  // the dropped fill's thread ends meanwhile, or later: either is safe

  ASSERT_TRUE(ShowFileListDialog(Owner()));
  dialog = OpenFileListDialog();
  ASSERT_NE(dialog, nullptr);
  PumpMessages(20);
  dialog->Refill();  // drops the fill that runs, with its lines taken or not
  dialog->Refill();
  Filled(dialog);
  EXPECT_EQ(existing, Shown(dialog));
}

TEST_F(ListDialogTest, DeleteListBlanksEveryEntryAndDisablesSave) {
  QueueNewFile("one.txt");
  QueueNewFile("two.txt");
  Mode = kModeRecord;
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(Shown(dialog).size(), 2u);
  Press(dialog, IDC_FILE_LIST_DELETE);
  EXPECT_TRUE(Shown(dialog).empty());
  EXPECT_FALSE(SaveEnabled(dialog));
  for (int32_t i = 0; i < PendingFiles.count; ++i) EXPECT_EQ(PendingFiles.items[i][0], '\0') << "entry " << i;
  EXPECT_FALSE(ListBusy.load());

  // The blanked slots serve the next files; a file deleted from the list can be queued again.
  int32_t slots = PendingFiles.count;
  QueueNewFile("one.txt");
  EXPECT_EQ(PendingFiles.count, slots);
  Refill(dialog);
  EXPECT_EQ(Shown(dialog).size(), 1u);
}

TEST_F(ListDialogTest, HorizontalExtentReachesTheEndOfTheWidestLinePlusAScrollBar) {
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  HWND box = dialog->Item(IDC_FILE_LIST_BOX);
  EXPECT_EQ(SendMessageA(box, LB_GETHORIZONTALEXTENT, 0, 0), 0) << "no line was wider than the box";

  std::string deep = folder_;
  for (int i = 0; deep.size() < 180; ++i) {
    deep += "\\a-rather-long-folder-name-" + std::to_string(i);
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
  }
  std::string wide = deep + "\\file.txt";
  ASSERT_TRUE(WriteTestFile(wide, "x"));
  Queue(wide);
  QueueNewFile("short.txt");
  Refill(dialog);

  // Measured in the font the list box draws with.
  SIZE size{};
  {
    ScopedGetDC dc(box);
    ScopedSelectObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  RECT client{};
  GetClientRect(box, &client);
  ASSERT_GT(size.cx, client.right) << "the line must be wider than the list box";
  EXPECT_EQ(SendMessageA(box, LB_GETHORIZONTALEXTENT, 0, 0), size.cx + GetSystemMetrics(SM_CXVSCROLL));

  // It never shrinks while the dialog is open.
  ClearPending();
  QueueNewFile("short.txt");
  Refill(dialog);
  EXPECT_EQ(SendMessageA(box, LB_GETHORIZONTALEXTENT, 0, 0), size.cx + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ListDialogTest, SavedFileHoldsTheShownLinesInOrderEachEndedByCrLf) {
  std::string first = QueueNewFile("first.txt");
  std::string gone = QueueNewFile("gone.txt");
  std::string last = QueueNewFile("last.txt");
  ASSERT_TRUE(DeleteFileA(gone.c_str()));
  Mode = kModeRecord;
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::string target = folder_ + "\\saved.log";
  // The two saved lines are far shorter than 2000 characters, so any old content left behind them
  // would break the comparison below.
  ASSERT_TRUE(WriteTestFile(target, std::string(2000, 'z')));  // an older, longer file is replaced
  ASSERT_TRUE(dialog->SaveLines(target.c_str()));
  EXPECT_EQ(ReadTestFile(target), first + "\r\n" + last + "\r\n");

  // A target that cannot be created is reported by the return value.
  EXPECT_FALSE(dialog->SaveLines((folder_ + "\\no-such-folder\\saved.log").c_str()));
}

// Names outside the code page and paths past 260 characters are shown exactly as the list holds them;
// a saved list that the code page cannot hold is written in UTF-8 behind its mark.
TEST_F(ListDialogTest, ShowsAndSavesNamesOfAnyScriptAndLength) {
  const std::wstring folder = WideFromAnsi(folder_);
  std::vector<std::wstring> paths = {folder + L"\\\u041F\u0440\u0438\u0432\u0435\u0442.txt",
                                     folder + L"\\\u65E5\u672C\\\U0001F600.txt", folder + L"\\e\u0301t\u00E9.txt"};
  std::wstring deep = folder + L"\\" + std::wstring(120, L'd');
  deep += L"\\" + std::wstring(300 - deep.size() - 5, L'n') + L".txt";
  paths.push_back(deep);
  for (const std::wstring& path : paths) {
    for (size_t i = 3; i < path.size(); ++i) {
      if (path[i] == L'\\')
        CreateDirectoryW(WidePath(path.substr(0, i)).ForPlatform(kPlainFolderChars).c_str(), nullptr);
    }
    UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid()) << Utf8FromWide(path);
    file.reset();
    PendingListHold hold;
    EXPECT_TRUE(PendingFiles.AddFile(path));
  }
  Mode = kModeRecord;
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::wstring> shown;
  const LRESULT n = dialog->SendItem(IDC_FILE_LIST_BOX, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) shown.push_back(dialog->Line(static_cast<int>(i)));
  EXPECT_EQ(paths, shown);

  const std::string target = folder_ + "\\saved.log";
  ASSERT_TRUE(dialog->SaveLines(target.c_str()));
  std::wstring text;
  for (const std::wstring& path : paths) text += path + L"\r\n";
  EXPECT_EQ(StoredTextBytes(text), ReadTestFile(target));
}

TEST_F(ListDialogTest, FileListOpensOnceAndCloseEndsIt) {
  ListDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  HWND first = dialog->hwnd;
  // Hidden first, so that the visibility check below proves that the second call showed the window
  // again.
  ShowWindow(first, SW_HIDE);
  EXPECT_TRUE(ShowFileListDialog(Owner()));  // shows the open one again
  EXPECT_EQ(OpenFileListDialog(), dialog);
  EXPECT_EQ(FileListDlg.load(), first);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(FindWindowExA(nullptr, first, "#32770", "File list"), nullptr) << "a second dialog";

  Press(dialog, IDCANCEL);  // Close
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(FileListDlg.load(), nullptr);
  EXPECT_EQ(OpenFileListDialog(), nullptr);
  RefillFileListDialog();  // a late refresh request finds nothing to do

  // Opening again works only if closing has reset both the window handle and the dialog pointer.
  ListDlg* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(IsWindow(again->hwnd));
}

TEST_F(ListDialogTest, TemplatesFollowTheLanguage) {
  struct Case {
    int32_t offset;
    const char* caption;
    const char* save;
    const char* del;
    const char* close;
  };
  const Case cases[] = {{0, "Dateiliste", "Speichern..", "Liste l\xf6schen",
                         "Schlie\xdf"
                         "en"},
                        {1000, "File list", "Save..", "Delete list", "Close"}};
  for (const Case& c : cases) {
    // Set before opening, since the offset picks the template when the dialog is created.
    LanguageOffset = c.offset;
    ListDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    char text[64];
    GetWindowTextA(dialog->hwnd, text, sizeof text);
    EXPECT_STREQ(text, c.caption);
    GetDlgItemTextA(dialog->hwnd, IDC_FILE_LIST_SAVE, text, sizeof text);
    EXPECT_STREQ(text, c.save);
    GetDlgItemTextA(dialog->hwnd, IDC_FILE_LIST_DELETE, text, sizeof text);
    EXPECT_STREQ(text, c.del);
    GetDlgItemTextA(dialog->hwnd, IDCANCEL, text, sizeof text);
    EXPECT_STREQ(text, c.close);
    // Closed in every round, because an open dialog would only be shown again, still in the
    // language before.
    DestroyWindow(dialog->hwnd);
    PumpMessages(20);
  }
  LanguageOffset = 1000;
}

}  // namespace
