// Routing of messages to window objects, binding at the first message, unlinking, closing, the loop.
#include "window.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog.h"

namespace {

// A child-less top-level window that records what reaches its operations.
class RecordingWindow : public Window {
 public:
  DWORD Style() override { return WS_OVERLAPPEDWINDOW; }
  const char* ClassName() override { return "CorvTestRecording"; }
  bool CanClose() override { return closable; }
  void OnCreate() override { created = true; }
  void OnDestroy() override { destroyed = true; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class acts on it, so the first entry is the message that bound the
    // handle, and messages that end the window are recorded too.
    messages.push_back(message);
    return Window::WndProc(message, wParam, lParam);
  }

  std::vector<UINT> messages;
  bool closable = true;
  bool created = false;
  bool destroyed = false;
};

// A main window that ends its own loop: OnStart queues the wanted commands and then a close, so
// Run returns without any user input.
class RecordingMain : public MainWindow {
 public:
  DWORD Style() override { return WS_OVERLAPPEDWINDOW; }
  const char* ClassName() override { return "CorvTestMain"; }
  void OnCommand(int id) override { commands.push_back(id); }
  void OnStart() override {
    started = true;
    for (int id : startCommands) PostMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    // Posted and not sent, so it waits in the queue behind the commands; sent, it would destroy
    // the window before they were delivered.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }

  std::vector<int> startCommands;
  std::vector<int> commands;
  bool started = false;
};

// Follows the next pointers from the head, so the result has the list's own order, newest first.
std::vector<WinBase*> ListedObjects() {
  std::vector<WinBase*> out;
  for (WinBase* w = WindowList; w; w = w->next) out.push_back(w);
  return out;
}

bool Listed(const WinBase* object) {
  for (WinBase* w = WindowList; w; w = w->next)
    if (w == object) return true;
  return false;
}

// A window of a class that the framework does not know.
HWND ForeignWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "CorvTestForeign";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "CorvTestForeign", "before", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // No test leaves anything for the next one to trip over.
    EXPECT_EQ(CreatingWindow, nullptr);
  }
};

TEST_F(WindowTest, MessageForUnknownHandleGoesToDefWindowProc) {
  RecordingWindow listed;
  ASSERT_TRUE(listed.Create(nullptr, "listed"));
  HWND foreign = ForeignWindow();
  ASSERT_TRUE(foreign);
  // Creating the window has already recorded messages, so the test compares counts instead of
  // expecting none.
  size_t before = listed.messages.size();

  // WM_SETTEXT handled by DefWindowProcA changes the caption.
  LRESULT r = RouteMessage(foreign, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after"));
  EXPECT_EQ(r, TRUE);
  char text[32] = "";
  GetWindowTextA(foreign, text, sizeof text);
  EXPECT_STREQ(text, "after");
  EXPECT_EQ(listed.messages.size(), before) << "a listed object got a stranger's message";
  DestroyWindow(foreign);
  DestroyWindow(listed.hwnd);
}

TEST_F(WindowTest, FirstMessageOfNewHandleBindsTheObjectUnderConstruction) {
  RecordingWindow older;
  ASSERT_TRUE(older.Create(nullptr, "older"));
  RecordingWindow w;
  HWND h = w.Create(nullptr, "title");
  ASSERT_TRUE(h);
  EXPECT_EQ(w.hwnd, h);
  ASSERT_FALSE(w.messages.empty());
  // Windows and Wine send WM_GETMINMAXINFO or WM_NCCREATE first; either way it came to the object.
  EXPECT_TRUE(w.messages.front() == WM_GETMINMAXINFO || w.messages.front() == WM_NCCREATE)
      << "first message was 0x" << std::hex << w.messages.front();
  EXPECT_TRUE(w.created);
  EXPECT_EQ(WindowList, &w) << "the newest object heads the list";
  EXPECT_EQ(w.next, &older);
  DestroyWindow(h);
  DestroyWindow(older.hwnd);
}

TEST_F(WindowTest, BindingByRouteMessageLinksNewestFirst) {
  RecordingWindow a, b;
  WinBase* head = WindowList;
  // Made-up handle values are enough here: binding only stores the handle, and WM_NULL asks
  // nothing of a window.
  HWND fakeA = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7001));
  HWND fakeB = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7002));
  // Sets by hand the pointer that RouteMessage uses for a handle it does not know. Binding clears
  // it again, so each object needs its own assignment.
  CreatingWindow = &a;
  RouteMessage(fakeA, WM_NULL, 0, 0);
  CreatingWindow = &b;
  RouteMessage(fakeB, WM_NULL, 0, 0);
  EXPECT_EQ(CreatingWindow, nullptr);
  EXPECT_EQ(a.hwnd, fakeA);
  EXPECT_EQ(b.hwnd, fakeB);
  EXPECT_EQ(WindowList, &b);
  EXPECT_EQ(b.next, &a);
  // Compared with the earlier head and not with null, so objects already listed do not disturb the
  // test.
  EXPECT_EQ(a.next, head);
  // A later message for a bound handle goes to its object, not to one under construction.
  RecordingWindow c;
  CreatingWindow = &c;
  RouteMessage(fakeA, WM_USER + 5, 0, 0);
  EXPECT_EQ(a.messages.back(), static_cast<UINT>(WM_USER + 5));
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(CreatingWindow, &c);
  // c was never bound, so nothing else has cleared the pointer. It would outlive c, and TearDown
  // expects null.
  CreatingWindow = nullptr;
  // No window exists behind the made-up handles, so no destroy message will come to unlink these
  // objects.
  a.Unlink();
  b.Unlink();
}

TEST_F(WindowTest, UnlinkRemovesHeadMiddleOrNothing) {
  RecordingWindow a, b, c, stranger;
  WinBase* head = WindowList;
  for (auto* w : {&a, &b, &c}) {
    CreatingWindow = w;
    RouteMessage(reinterpret_cast<HWND>(w), WM_NULL, 0, 0);  // any distinct handle value will do
  }
  std::vector<WinBase*> all = {&c, &b, &a};
  std::vector<WinBase*> listed = ListedObjects();
  // Keeps the three newest, as older objects may follow. A list that is too short is filled up
  // with nulls and fails the comparison.
  listed.resize(3);
  EXPECT_EQ(listed, all);

  stranger.Unlink();  // not in the list: nothing changes
  listed = ListedObjects();
  listed.resize(3);
  EXPECT_EQ(listed, all);

  b.Unlink();  // the middle
  EXPECT_EQ(WindowList, &c);
  EXPECT_EQ(c.next, &a);
  c.Unlink();  // the head
  EXPECT_EQ(WindowList, &a);
  a.Unlink();
  EXPECT_EQ(WindowList, head);
}

TEST_F(WindowTest, DestroyingAWindowCallsOnDestroyAndUnlinksIt) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(nullptr, "x"));
  ASSERT_TRUE(Listed(&w));
  // DestroyWindow sends its messages before it returns, so the results can be checked without
  // running a loop.
  DestroyWindow(w.hwnd);
  EXPECT_TRUE(w.destroyed);
  EXPECT_FALSE(Listed(&w));
}

TEST_F(WindowTest, CloseIsRefusedWhileCanCloseIsFalse) {
  RecordingWindow w;
  w.closable = false;
  ASSERT_TRUE(w.Create(nullptr, "stays"));
  EXPECT_EQ(SendMessageA(w.hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(w.hwnd));
  EXPECT_FALSE(w.destroyed);
  // The same CanClose answer decides here: 0 refuses the end of the session, as the window also
  // refused WM_CLOSE.
  EXPECT_EQ(SendMessageA(w.hwnd, WM_QUERYENDSESSION, 0, 0), 0);

  w.closable = true;
  EXPECT_EQ(SendMessageA(w.hwnd, WM_QUERYENDSESSION, 0, 0), 1);
  SendMessageA(w.hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(w.destroyed);
  EXPECT_FALSE(IsWindow(w.hwnd));
}

// Both objects name the same window class, so the second registration fails because the class
// exists. Create must not take that for a failure of its own.
TEST_F(WindowTest, SecondCreateOfTheSameClassStillCreatesAWindow) {
  RecordingWindow first, second;
  HWND a = first.Create(nullptr, "1");
  HWND b = second.Create(nullptr, "2");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  EXPECT_EQ(second.hwnd, b);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(WindowTest, DefaultWindowStylesAndClass) {
  Window plain;
  MainWindow main;
  // The style bits are pinned as literal values, so a flag added to or dropped from the defaults
  // shows up here.
  EXPECT_EQ(plain.Style(), 0x56000000u);
  EXPECT_EQ(main.Style(), 0x12cf0000u);
  EXPECT_EQ(plain.ClassStyle(), 11u);
  EXPECT_EQ(plain.ClassName(), nullptr);
  EXPECT_STREQ(main.ClassName(), "MAIN");
}

TEST_F(WindowTest, RunDeliversCommandsAndEndsWhenTheMainWindowIsDestroyed) {
  RecordingMain main;
  main.startCommands = {101, 0x10000 | 999};  // the high word is not part of the id
  // Run returns only once its loop has ended, so all the checks below see the final state.
  EXPECT_EQ(main.Run(nullptr, ""), 0);
  EXPECT_TRUE(main.started);
  // 0x10000 | 999 is 0x103E7; its low word 0x3E7 is 999, which is what OnCommand receives.
  EXPECT_EQ(main.commands, (std::vector<int>{101, 999}));
  EXPECT_FALSE(IsWindow(main.hwnd));
  // The main window is never unlinked: its end is the end of the loop.
  EXPECT_TRUE(Listed(&main));
  main.Unlink();
}

// A main window whose creation has to fail. A failed registration alone is not enough, because
// Create carries on when the class already exists; the class name must also be one that no other
// test registers.
class Uncreatable : public MainWindow {
 public:
  const char* ClassName() override { return "CorvTestNeverRegistered"; }
  void ModifyClass(WNDCLASSA& wc) override { wc.lpszClassName = nullptr; }  // registration fails
  void OnStart() override { started = true; }
  bool started = false;
};

TEST_F(WindowTest, RunEndsAtOnceWhenTheMainWindowCannotBeCreated) {
  Uncreatable main;
  // OnStart does not run in this case, so nothing would post a close. If Run entered its loop all
  // the same, this call would hang.
  EXPECT_EQ(main.Run(nullptr, ""), 0);
  EXPECT_FALSE(main.started);
  EXPECT_EQ(main.hwnd, nullptr);
  EXPECT_FALSE(Listed(&main));
}

TEST_F(WindowTest, ObjectDestroyedWhileListedLeavesTheList) {
  WinBase* head = WindowList;
  {
    // The block ends the object's life while it is still listed. Nobody calls Unlink, so its
    // destructor has to take it out, or WindowList would point at dead stack memory.
    RecordingWindow w;
    CreatingWindow = &w;
    RouteMessage(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7100)), WM_NULL, 0, 0);
    ASSERT_EQ(WindowList, &w);
  }
  EXPECT_EQ(WindowList, head);
}

}  // namespace
