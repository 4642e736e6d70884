#include "box_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "box_thread.h"

namespace {

TEST(WrapLongRuns, BreaksLongRunsAtTheirSeparators) {
  struct Case {
    const wchar_t* text;
    size_t most;
    const wchar_t* wrapped;
  } cases[] = {
      {L"short words stay as they are", 8, L"short words stay as they are"},
      {L"C:\\data\\report.doc", 19, L"C:\\data\\report.doc"},
      {L"C:\\data\\report.doc", 10, L"C:\\data\\\nreport.doc"},
      {L"at C:\\a\\bb\\ccc\\dddd: failed", 8, L"at C:\\a\\\nbb\\ccc\\\ndddd: failed"},
      {L"C:\\aaaaaaaaaaaa\\b", 6, L"C:\\\naaaaaa\naaaaaa\n\\b"},
      {L"//server/share/x", 9, L"//server/\nshare/x"},
      {L"line one\nC:\\x\\yyyyyyyy", 6, L"line one\nC:\\x\\\nyyyyyy\nyy"},
      // A surrogate pair stays whole: the break moves before it.
      {L"abcd\U0001F600ef", 5, L"abcd\n\U0001F600ef"},
      {L"", 5, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.wrapped, WrapLongRuns(c.text, c.most)) << c.most;
}

TEST(WrapLongRuns, NoLineOfAWrappedPathIsLongerThanAsked) {
  std::wstring path = L"C:";
  while (path.size() < 1000) path += L"\\\u5199\u771F\U0001F600folder";
  const std::wstring wrapped = WrapLongRuns(L"The file " + path + L" cannot be copied.", 60);
  size_t start = 0;
  for (size_t end = wrapped.find(L'\n'); start < wrapped.size(); end = wrapped.find(L'\n', start)) {
    if (end == std::wstring::npos) end = wrapped.size();
    EXPECT_LE(end - start, 60u) << start;
    start = end + 1;
  }
  std::wstring joined = wrapped;
  joined.erase(std::remove(joined.begin(), joined.end(), L'\n'), joined.end());
  EXPECT_EQ(L"The file " + path + L" cannot be copied.", joined) << "nothing lost or added but line ends";
}

// The real box under the display: with a path of 1,000 characters it stays within the screen, and its
// text is broken at the path's separators into lines of at most BoxLineChars (Wine's box would break the
// path anywhere by itself; Windows' grows with its longest line).
std::atomic<bool> boxOpen{false};

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  char cls[16] = "";
  GetClassNameA(window, cls, sizeof cls);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId() && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

TEST(BoxText, ABoxWithAVeryLongPathIsNoWiderThanTheScreen) {
  std::wstring path = L"C:";
  while (path.size() < 1000) path += L"\\DeeplyNestedFolder";
  ASSERT_TRUE(ShowWarningOnItsOwnThread(boxOpen, L"The file " + path + L" could not be backed up."));
  HWND box = nullptr;
  for (int wait = 0; wait < 100 && !box; ++wait) {
    Sleep(50);
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
  }
  ASSERT_NE(nullptr, box) << "the box did not show";
  RECT rect{};
  GetWindowRect(box, &rect);
  EXPECT_LE(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN)) << "the box is wider than the screen";
  EXPECT_GT(rect.right - rect.left, 0);
  std::wstring shown;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[2048] = L"";
    GetWindowTextW(child, text, 2048);
    if (std::wstring(text).find(L"DeeplyNested") != std::wstring::npos) shown = text;
  }
  ASSERT_FALSE(shown.empty()) << "the box's text";
  size_t lines = 0;
  for (size_t start = 0, end = 0; start < shown.size(); start = end + 1, ++lines) {
    end = shown.find(L'\n', start);
    if (end == std::wstring::npos) end = shown.size();
    EXPECT_LE(end - start, BoxLineChars()) << lines;
    if (end < shown.size()) EXPECT_EQ(L'\\', shown[end - 1]) << "a break after a separator, line " << lines;
  }
  EXPECT_GT(lines, 5u);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int wait = 0; wait < 100 && boxOpen; ++wait) Sleep(50);
  EXPECT_FALSE(boxOpen.load()) << "the box closed";
}

}  // namespace
