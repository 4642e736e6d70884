// The dialog procedure's routing of commands, notifications and help; modal and modeless lifetimes.
#include "dialog.h"

#include <gtest/gtest.h>

#include <prsht.h>

#include <string>
#include <vector>

namespace {

constexpr int kTemplate = 500;  // dialog_test.rc
constexpr int kEditId = 120;

// Follows the next links from WindowList and compares addresses only, never reading through
// object, so it also works for a dialog whose window is already gone.
bool Listed(const WinBase* object) {
  for (WinBase* w = WindowList; w; w = w->next)
    if (w == object) return true;
  return false;
}

// Records which operation each message reached; ends only when told to.
class RecordingDialog : public UnModalDialog {
 public:
  bool OnInitDialog() override {
    calls.push_back("init");
    return true;
  }
  // These overrides only log and never call End, so one window survives a whole table of OK,
  // Cancel and Help commands.
  bool OnOk() override { return Note("ok"); }
  bool OnCancel() override { return Note("cancel"); }
  bool OnYes() override { return Note("yes"); }
  bool OnNo() override { return Note("no"); }
  void OnHelp() override { Note("help"); }
  void OnSetActive() override { Note("setactive"); }
  void OnKillActive() override { Note("killactive"); }
  // Only the edit control has a context, 77. Every other id yields 0, and helpAsked still records
  // it, so a test can tell a lookup without help from a lookup that never happened.
  int HelpContextFor(int controlId) override {
    helpAsked.push_back(controlId);
    return controlId == kEditId ? 77 : 0;
  }
  void ShowContextHelp(int context) override { shownHelp.push_back(context); }
  bool OnCommand(int id, int notifyCode) override {
    Note("command");
    commandArgs.emplace_back(id, notifyCode);
    return false;
  }
  // Membership is sampled during the call itself. Once DestroyWindow has returned the object is
  // unlinked either way, and the order could no longer be seen.
  void OnDestroy() override { destroyedWhileListed = Listed(this); }

  bool Note(const char* what) {
    calls.push_back(what);
    return true;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<int, int>> commandArgs;
  std::vector<int> helpAsked;
  std::vector<int> shownHelp;
  bool destroyedWhileListed = false;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Open(nullptr, kTemplate));
    ASSERT_TRUE(IsWindow(dlg.hwnd));
    // Opening has already logged "init". It is cleared because the help test reads calls directly
    // instead of going through After.
    dlg.calls.clear();
  }
  void TearDown() override {
    // Some tests destroy the window themselves, so the handle is checked first.
    if (IsWindow(dlg.hwnd)) DestroyWindow(dlg.hwnd);
    EXPECT_EQ(CreatingWindow, nullptr);
  }
  // SendMessageA returns after the handlers have run, so calls is complete when it is joined. A
  // message that reached two handlers would give "ok,command" and one that reached none gives an
  // empty string; both differ from a single expected name.
  std::string After(UINT message, WPARAM wParam, LPARAM lParam) {
    dlg.calls.clear();
    SendMessageA(dlg.hwnd, message, wParam, lParam);
    std::string joined;
    for (const auto& c : dlg.calls) joined += (joined.empty() ? "" : ",") + c;
    return joined;
  }
  RecordingDialog dlg;
};

TEST_F(DialogTest, CommandsReachTheirHandlersByIdAndNotificationCode) {
  struct Case {
    int id;
    int code;
    const char* expected;
  };
  // With code 0 the standard ids go to their own handlers, and IDABORT shares the one for cancel.
  // Any other code sends even IDOK to OnCommand. Ids 8 and 10 lie on either side of IDHELP, which
  // is 9, and 0xffff is the largest id the low word can hold.
  const Case cases[] = {
      {IDOK, 0, "ok"},
      {IDCANCEL, 0, "cancel"},
      {IDABORT, 0, "cancel"},
      {IDYES, 0, "yes"},
      {IDNO, 0, "no"},
      {IDHELP, 0, "help"},
      {0, 0, "command"},
      {IDRETRY, 0, "command"},
      {IDIGNORE, 0, "command"},
      {8, 0, "command"},
      {10, 0, "command"},
      {kEditId, 0, "command"},
      {0xffff, 0, "command"},
      {IDOK, 1, "command"},
      {IDCANCEL, EN_CHANGE, "command"},
      {IDHELP, BN_DBLCLK, "command"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(After(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0), c.expected) << "id " << c.id << " code " << c.code;
  }
}

TEST_F(DialogTest, OnCommandGetsIdAndNotificationCode) {
  // The id sits in the low word and the code in the high word: 120 is 0x78 and EN_CHANGE is 0x300,
  // so wParam is 0x03000078 and must come apart into exactly that pair.
  SendMessageA(dlg.hwnd, WM_COMMAND, MAKEWPARAM(kEditId, EN_CHANGE), 0);
  ASSERT_EQ(dlg.commandArgs.size(), 1u);
  EXPECT_EQ(dlg.commandArgs[0], std::make_pair(kEditId, static_cast<int>(EN_CHANGE)));
}

TEST_F(DialogTest, PropertySheetNotificationsReachTheirHandlers) {
  struct Case {
    UINT code;
    const char* expected;
  };
  // Notification codes are negative numbers kept in an unsigned field, hence the casts. Apply and
  // Reset share the handlers of OK and Cancel, and a code without a handler must log nothing.
  const Case cases[] = {{static_cast<UINT>(PSN_SETACTIVE), "setactive"},
                        {static_cast<UINT>(PSN_KILLACTIVE), "killactive"},
                        {static_cast<UINT>(PSN_APPLY), "ok"},
                        {static_cast<UINT>(PSN_RESET), "cancel"},
                        {static_cast<UINT>(PSN_HELP), "help"},
                        {static_cast<UINT>(-2) /* NM_CLICK */, ""}};
  for (const Case& c : cases) {
    NMHDR header{dlg.hwnd, 0, c.code};
    EXPECT_EQ(After(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), c.expected)
        << "code " << static_cast<int>(c.code);
  }
}

TEST_F(DialogTest, HelpIsShownOnlyForControlsWithAContext) {
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = IDOK;  // context 0: nothing is shown
  SendMessageA(dlg.hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  // The lookup was made for IDOK, so the empty shownHelp below comes from context 0 and not from a
  // message that got lost.
  EXPECT_EQ(dlg.helpAsked, std::vector<int>{IDOK});
  EXPECT_TRUE(dlg.shownHelp.empty());

  info.iCtrlId = kEditId;
  SendMessageA(dlg.hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(dlg.shownHelp, std::vector<int>{77});
  EXPECT_TRUE(dlg.calls.empty()) << "WM_HELP reached another handler";
}

TEST_F(DialogTest, ModelessDialogIsUnlinkedOnlyAtNcDestroy) {
  ASSERT_TRUE(Listed(&dlg));
  dlg.End(3);
  // End on a modeless dialog destroys the window before it returns, so everything below can be
  // checked without pumping messages.
  EXPECT_EQ(dlg.result, 3);
  EXPECT_FALSE(IsWindow(dlg.hwnd));
  EXPECT_TRUE(dlg.destroyedWhileListed) << "unlinked before WM_DESTROY had run";
  EXPECT_FALSE(Listed(&dlg));
}

TEST_F(DialogTest, ActiveDialogFollowsActivation) {
  // The activation messages are sent directly, so the test does not depend on which window really
  // has the focus.
  SendMessageA(dlg.hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(ActiveDialog, dlg.hwnd);
  SendMessageA(dlg.hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(ActiveDialog, nullptr) << "keyboard would still go to an inactive dialog";
  SendMessageA(dlg.hwnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  EXPECT_EQ(ActiveDialog, dlg.hwnd);
  DestroyWindow(dlg.hwnd);
  EXPECT_EQ(ActiveDialog, nullptr) << "a destroyed dialog stayed active";
}

TEST(DialogOpen, ModelessOpenFailsWithoutTemplateAndBindsNothing) {
  RecordingDialog dlg;
  EXPECT_FALSE(dlg.Open(nullptr, 4321));
  EXPECT_EQ(CreatingWindow, nullptr);
  // The dialog is a local object; a pointer to it left in the list or in CreatingWindow would
  // dangle after the test.
  EXPECT_FALSE(Listed(&dlg));
}

// Ends itself from inside its own modal loop with the value it was given.
class SelfEndingModal : public ModalDialog {
 public:
  explicit SelfEndingModal(int command) : command_(command) {}
  bool OnInitDialog() override {
    // Posted, not sent: the command is handled only after OnInitDialog has returned and the modal
    // loop is running, which is the path a real button press takes.
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command_, 0), 0);
    return true;
  }
  bool OnCommand(int id, int) override {
    if (id == kEditId) End(0x1ff);  // only the low 8 bits count, sign-extended
    return true;
  }

 private:
  int command_;
};

TEST(DialogOpen, ModalOpenReturnsTheResultTheDialogEndedWith) {
  struct Case {
    int command;
    int expected;
  };
  // The first four results come from the inherited handlers, since SelfEndingModal overrides only
  // OnCommand. For the edit id, End gets 0x1ff, whose low byte 0xff reads as -1 when
  // sign-extended.
  const Case cases[] = {{IDOK, 1}, {IDCANCEL, 0}, {IDYES, 1}, {IDNO, 0}, {kEditId, -1}};
  for (const Case& c : cases) {
    SelfEndingModal dlg(c.command);
    EXPECT_EQ(dlg.Open(nullptr, kTemplate), c.expected) << "command " << c.command;
    EXPECT_FALSE(Listed(&dlg));
    EXPECT_EQ(CreatingWindow, nullptr);
  }
}

TEST(DialogOpen, ModalOpenWithoutTemplateReturnsZeroAndBindsNothing) {
  SelfEndingModal dlg(IDOK);
  // A value left over from before, so that the 0 below can only come from the failed opening and
  // not from an untouched result.
  dlg.result = 9;
  EXPECT_EQ(dlg.Open(nullptr, 4321), 0);
  EXPECT_EQ(CreatingWindow, nullptr);
}

TEST(DialogOpen, ItemHelpersWorkOnTheDialogsControls) {
  RecordingDialog dlg;
  ASSERT_TRUE(dlg.Open(nullptr, kTemplate));
  ASSERT_TRUE(dlg.Item(kEditId));
  dlg.SendItem(kEditId, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
  char text[16] = "";
  // Read back with the plain Windows call, so the helper is not checked against itself.
  GetDlgItemTextA(dlg.hwnd, kEditId, text, sizeof text);
  EXPECT_STREQ(text, "abc");
  dlg.EnableItem(IDOK, false);
  EXPECT_FALSE(IsWindowEnabled(dlg.Item(IDOK)));
  dlg.EnableItem(IDOK, true);
  EXPECT_TRUE(IsWindowEnabled(dlg.Item(IDOK)));
  DestroyWindow(dlg.hwnd);
}

}  // namespace
