// The save dialog of the file list, driven from a second thread as a user would fill it in.
#include "file_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "dialog_ids.h"
#include "engine.h"
#include "monitor_resources.h"

namespace {

constexpr int kFileNameEdit = 0x480;   // edt1 of the Explorer-style dialog
constexpr int kFileNameCombo = 0x47c;  // cmb13, where the system has it instead

// Waits for a top-level dialog window of this process with the given caption.
HWND WaitForDialog(const char* caption, HWND other = nullptr, DWORD ms = 10000) {
  // Looks every 20 ms, by default up to 500 times. Only the sleeps are counted, so the real wait
  // can be somewhat longer than ms.
  for (DWORD waited = 0; waited < ms; waited += 20) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", caption); w;
         w = FindWindowExA(nullptr, w, "#32770", caption)) {
      // The question about replacing a file has the same caption as the save dialog, so the caller
      // passes the first dialog as other to have it passed over. Windows not yet visible are
      // skipped and found in a later round.
      if (w != other && IsWindowVisible(w)) return w;
    }
    Sleep(20);
  }
  return nullptr;
}

// What the user does in the dialog: types a name (or nothing) and presses Save or Cancel, and
// answers a question about replacing a file with Yes.
struct User {
  std::string typed;
  bool save = true;
  bool answerReplace = false;
  // Both flags are written on the acting thread and read by the test, hence atomic. The other
  // fields are set before that thread starts.
  std::atomic<bool> sawDialog{false};
  std::atomic<bool> sawReplaceQuestion{false};

  void Act(const char* caption) {
    HWND dialog = WaitForDialog(caption);
    if (!dialog) return;
    sawDialog = true;
    Sleep(100);
    if (save) {
      // The name goes into whichever of the two controls the dialog has; a missing one gives a
      // null handle and is skipped.
      if (HWND edit = GetDlgItem(dialog, kFileNameEdit)) SetWindowTextA(edit, typed.c_str());
      if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) SetWindowTextA(combo, typed.c_str());
      // Posted, because a sent message would return only after the dialog had handled Save. With a
      // question about replacing open, that would wait for the Yes which this same thread still
      // has to press.
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (!answerReplace) return;
    // The save dialog is still open behind the question, so it is excluded by its handle.
    if (HWND question = WaitForDialog(caption, dialog, 5000)) {
      sawReplaceQuestion = true;
      PostMessageA(question, WM_COMMAND, IDYES, 0);
    }
  }
};

class FileDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseUnmanagedWindows(); }
  void SetUp() override {
    ASSERT_TRUE(UseMonitorResources());
    LanguageOffset = 1000;
    // Each test gets a folder named after itself, so files of one test cannot trigger a replace
    // question in another. The result of creating it is ignored, as the folder may be left from an
    // earlier run.
    folder_ = "T:\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryA(folder_.c_str(), nullptr);
  }

  // Runs Show with the user acting on a second thread; returns Show's result.
  static int ShowWith(User& user, char* name) {
    FileDlg dialog(nullptr, IDS_SAVE_LIST_TITLE + LanguageOffset, false, IDS_SAVE_LIST_FILTER + LanguageOffset);
    // The thread has to start before Show, which does not return until the dialog closes. The
    // caption is the English title, so it depends on the LanguageOffset of 1000 set in SetUp.
    std::thread acting([&user] { user.Act("Save file list"); });
    int result = dialog.Show(name);
    // Joined before returning, so the user's flags are final and the reference to user stays valid
    // for as long as the thread runs.
    acting.join();
    return result;
  }

  std::string folder_;
};

TEST_F(FileDialogTest, TitleFilterAndDefaultExtensionComeFromTheStrings) {
  struct Case {
    int32_t offset;
    const char* title;
    const char* label;
  };
  const Case cases[] = {{0, "Dateiliste speichern", "Logdateien (*.log)"},
                        {1000, "Save file list", "Log files (*.log)"}};
  for (const Case& c : cases) {
    FileDlg dialog(nullptr, IDS_SAVE_LIST_TITLE + c.offset, false, IDS_SAVE_LIST_FILTER + c.offset);
    // The constructor alone registers the dialog and fills ofn; Show is never called in this test.
    EXPECT_EQ(ActiveFileDlg, &dialog);
    ASSERT_NE(dialog.ofn.lpstrTitle, nullptr);
    EXPECT_STREQ(dialog.ofn.lpstrTitle, c.title);
    ASSERT_NE(dialog.ofn.lpstrFilter, nullptr);
    const char* filter = dialog.ofn.lpstrFilter;
    EXPECT_STREQ(filter, c.label);
    // The filter is a run of strings, label then pattern, each ended by a NUL. "Log files (*.log)"
    // has 17 characters, so this step moves 18 bytes to the pattern.
    filter += strlen(filter) + 1;
    EXPECT_STREQ(filter, "*.log");
    filter += strlen(filter) + 1;
    EXPECT_EQ(*filter, '\0') << "the filter list ends in two NULs";
    ASSERT_NE(dialog.ofn.lpstrDefExt, nullptr);
    EXPECT_STREQ(dialog.ofn.lpstrDefExt, "log");
    EXPECT_EQ(dialog.ofn.nMaxFile, 260u);
    EXPECT_EQ(dialog.ofn.Flags & OFN_ENABLEHOOK, 0u) << "no help, no hook";
  }
  EXPECT_EQ(ActiveFileDlg, nullptr) << "no dangling pointer once the dialogs are gone";
}

TEST_F(FileDialogTest, WithoutStringsThereIsNoTitleNorFilter) {
  // Id 0 stands for no string, which leaves the pointers null. The true asks for help, which
  // brings both the help button and the hook; the test above passes false and gets no hook.
  FileDlg dialog(nullptr, 0, true, 0);
  EXPECT_EQ(dialog.ofn.lpstrTitle, nullptr);
  EXPECT_EQ(dialog.ofn.lpstrFilter, nullptr);
  EXPECT_EQ(dialog.ofn.lpstrDefExt, nullptr);
  EXPECT_EQ(dialog.ofn.Flags & (OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP),
            static_cast<DWORD>(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP));
}

TEST_F(FileDialogTest, ANameTypedWithoutExtensionGetsLog) {
  User user;
  user.typed = folder_ + "\\my list";
  char name[MAX_PATH] = "";
  // Show returns 1 and writes the full path into name, with the default extension added to what
  // was typed.
  EXPECT_EQ(ShowWith(user, name), 1);
  EXPECT_TRUE(user.sawDialog);
  EXPECT_STRCASEEQ(name, (folder_ + "\\my list.log").c_str());
}

TEST_F(FileDialogTest, CancelGivesZero) {
  User user;
  user.save = false;
  char name[MAX_PATH] = "";
  EXPECT_EQ(ShowWith(user, name), 0);
  EXPECT_TRUE(user.sawDialog);
}

TEST_F(FileDialogTest, SavingOverAnExistingFileAsksFirst) {
  std::string existing = folder_ + "\\old.log";
  // The file has to exist before the dialog opens, or no question would appear.
  ASSERT_TRUE(WriteTestFile(existing, "old"));
  User user;
  user.typed = existing;
  user.answerReplace = true;
  char name[MAX_PATH] = "";
  EXPECT_EQ(ShowWith(user, name), 1);
  // Without this check, a dialog that replaced the file silently would pass too, since the result
  // and the name would be the same.
  EXPECT_TRUE(user.sawReplaceQuestion);
  EXPECT_STRCASEEQ(name, existing.c_str());
}

}  // namespace
