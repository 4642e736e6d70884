// The versions window on the real templates: its texts in both languages, Enter in the path field lists
// the versions, a path from the backup tree stands for its original, the buttons follow the selected
// row, and Escape closes it.
#include "versions_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_ids.h"
#include "engine.h"
#include "monitor_resources.h"
#include "unicode_text.h"

namespace {

class NoArchives : public ArchiveReader {
 public:
  bool List(const std::wstring&, const std::function<bool(const ZipMemberInfo&)>&) override { return false; }
  bool Extract(const std::wstring&, const char*, const std::wstring&) override { return false; }
  bool ExtractRow(const std::wstring&, uint32_t, const std::wstring&) override { return false; }
};

class VersionsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseUnmanagedWindows(); }

  void SetUp() override {
    ASSERT_TRUE(UseMonitorResources());
    LanguageOffset = 1000;
    base_ = "T:\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryA(base_.c_str(), nullptr);
    root_ = base_ + "\\BACKUP";
    for (const std::string& folder : {root_, root_ + "\\T", root_ + "\\T" + base_.substr(2)})
      CreateDirectoryA(folder.c_str(), nullptr);
    BackupRoot = _strdup(root_.c_str());
    BackupRootPath = WideFromAnsi(root_);
    original_ = base_ + "\\report.txt";
    copy_ = root_ + "\\T" + base_.substr(2) + "\\report.txt";
    ASSERT_TRUE(WriteTestFile(copy_, "copy"));
  }

  void TearDown() override {
    if (dialog_.hwnd && IsWindow(dialog_.hwnd)) DestroyWindow(dialog_.hwnd);
    PumpMessages(20);
  }

  void Open() {
    ASSERT_TRUE(dialog_.Open(nullptr, IDD_VERSIONS + LanguageOffset));
    PumpMessages();
  }

  std::string Text(int id) {
    char text[512] = "";
    GetDlgItemTextA(dialog_.hwnd, id, text, sizeof text);
    return text;
  }

  // A key as the message loop hands it to the dialog.
  void Key(HWND control, WPARAM key) {
    SetFocus(control);
    MSG msg{control, WM_KEYDOWN, key, 0, 0, {}};
    if (!IsDialogMessageA(dialog_.hwnd, &msg)) DispatchMessageA(&msg);
    PumpMessages(20);
  }

  bool Enabled(int id) { return IsWindowEnabled(dialog_.Item(id)) != FALSE; }

  NoArchives archives_;
  VersionsDlg dialog_{archives_};
  std::string base_, root_, original_, copy_;
};

TEST_F(VersionsDialogTest, EnterInThePathFieldListsAndEscapeCloses) {
  Open();
  EXPECT_FALSE(Enabled(IDC_VERSIONS_RESTORE)) << "nothing to restore before a file is chosen";
  SetDlgItemTextA(dialog_.hwnd, IDC_VERSIONS_PATH, original_.c_str());
  Key(dialog_.Item(IDC_VERSIONS_PATH), VK_RETURN);
  ASSERT_EQ(1u, dialog_.versions().size());
  EXPECT_EQ(1, dialog_.SendItem(IDC_VERSIONS_LIST, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, dialog_.SendItem(IDC_VERSIONS_LIST, LB_GETCURSEL, 0, 0)) << "the newest is selected";
  EXPECT_TRUE(Enabled(IDC_VERSIONS_RESTORE));
  EXPECT_TRUE(Enabled(IDC_VERSIONS_SAVE_AS));
  EXPECT_TRUE(Enabled(IDC_VERSIONS_OPEN));
  char row[512] = "";
  dialog_.SendItem(IDC_VERSIONS_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_EQ(0, std::string(row).rfind("Backup copy\t", 0)) << row;
  EXPECT_EQ("4", std::string(row).substr(std::string(row).rfind('\t') + 1)) << row;

  HWND window = dialog_.hwnd;
  Key(dialog_.Item(IDC_VERSIONS_LIST), VK_ESCAPE);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(VersionsDialogTest, APathInTheBackupTreeStandsForItsOriginal) {
  Open();
  dialog_.ShowFile(WideFromAnsi(copy_));
  EXPECT_EQ(original_, Text(IDC_VERSIONS_PATH));
  EXPECT_EQ(WideFromAnsi(original_), dialog_.original());
  EXPECT_EQ(1u, dialog_.versions().size());
}

TEST_F(VersionsDialogTest, AFileWithoutVersionsSaysSoAndOffersNothing) {
  Open();
  dialog_.ShowFile(WideFromAnsi(base_ + "\\never-backed-up.txt"));
  EXPECT_TRUE(dialog_.versions().empty());
  char row[512] = "";
  dialog_.SendItem(IDC_VERSIONS_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ("No version of this file is kept.", row);
  EXPECT_FALSE(Enabled(IDC_VERSIONS_RESTORE));
  EXPECT_FALSE(dialog_.Restore(false));
}

TEST_F(VersionsDialogTest, SaveAsOntoTheOriginalBacksUpWhatItReplaces) {
  ASSERT_TRUE(WriteTestFile(original_, "live"));
  Open();
  dialog_.ShowFile(WideFromAnsi(original_));
  ASSERT_EQ(1u, dialog_.versions().size());
  const std::wstring target = WideFromAnsi(original_);
  ASSERT_TRUE(dialog_.SaveAs(&target));
  EXPECT_EQ("copy", ReadTestFile(original_));
  EXPECT_EQ("live", ReadTestFile(copy_)) << "the replaced content is kept in the backup tree";
}

TEST_F(VersionsDialogTest, TextsFollowTheLanguage) {
  struct Case {
    int32_t offset;
    const char* caption;
    const char* restore;
  };
  const Case cases[] = {{0, "Versionen einer Datei", "&Wiederherstellen"}, {1000, "File versions", "&Restore"}};
  for (const Case& c : cases) {
    LanguageOffset = c.offset;
    Open();
    char caption[64] = "";
    GetWindowTextA(dialog_.hwnd, caption, sizeof caption);
    EXPECT_STREQ(c.caption, caption);
    EXPECT_EQ(c.restore, Text(IDC_VERSIONS_RESTORE));
    DestroyWindow(dialog_.hwnd);
    PumpMessages(20);
  }
  LanguageOffset = 1000;
}

// Every button's caption fits with room to spare at both edges, in both languages.
TEST_F(VersionsDialogTest, EveryButtonCaptionFitsItsButton) {
  for (int32_t offset : {0, 1000}) {
    LanguageOffset = offset;
    Open();
    for (HWND child = GetWindow(dialog_.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char cls[32] = "", text[128] = "";
      GetClassNameA(child, cls, sizeof cls);
      GetWindowTextA(child, text, sizeof text);
      if (lstrcmpiA(cls, "Button") != 0 || !text[0]) continue;
      RECT client{}, measured{0, 0, 0, 0};
      GetClientRect(child, &client);
      HDC dc = GetDC(child);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0)));
      DrawTextA(dc, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
      SelectObject(dc, old);
      ReleaseDC(child, dc);
      EXPECT_LE(measured.right + 8, client.right) << text << " (language offset " << offset << ")";
    }
    DestroyWindow(dialog_.hwnd);
    PumpMessages(20);
  }
  LanguageOffset = 1000;
}

}  // namespace
