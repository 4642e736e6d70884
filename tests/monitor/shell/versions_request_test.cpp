// "/versions PATH" on the command line, and the hand-over of the path to a running monitor's window.
#include "versions_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VersionsRequestOf, ReadsTheSwitchAndOnePath) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* path;  // null: no request
  };
  const std::wstring longest = L"C:\\" + std::wstring(32766 - 3, L'a');
  const std::wstring atLimit = L"/versions " + longest;
  const std::wstring tooLong = atLimit + L"a";
  const std::wstring unicode = L"/versions \"C:\\\u5199\u771F\\\U0001F600 \u0130.txt\"";
  const Case cases[] = {
      {L"/versions \"C:\\My Files\\report.doc\"", L"C:\\My Files\\report.doc"},
      {L"  /VERSIONS   C:\\Data\\x.txt  ", L"C:\\Data\\x.txt"},
      {unicode.c_str(), L"C:\\\u5199\u771F\\\U0001F600 \u0130.txt"},
      {L"/versions \"C:\\a.txt\" extra", nullptr},
      {L"/versions \"C:\\a.txt", nullptr},
      {L"/versions", nullptr},
      {L"/versions   ", nullptr},
      {L"/versionsC:\\a.txt", nullptr},
      {L"/ver", nullptr},
      {L"", nullptr},
      {L"C:\\a.txt", nullptr},
      {atLimit.c_str(), longest.c_str()},
      {tooLong.c_str(), nullptr},
  };
  int row = 0;
  for (const Case& c : cases) {
    std::wstring path = L"untouched";
    EXPECT_EQ(c.path != nullptr, VersionsRequestOf(c.commandLine, path)) << "row " << row;
    EXPECT_EQ(c.path ? c.path : L"untouched", path) << "row " << row;
    ++row;
  }
}

std::wstring Received;

LRESULT CALLBACK Receiver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return HandedOverPath(reinterpret_cast<const COPYDATASTRUCT*>(lParam), Received);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(HandOverVersionsRequest, SendsThePathWithItsTerminator) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Receiver;
  wc.lpszClassName = "VersionsReceiver";
  RegisterClassA(&wc);
  HWND window = CreateWindowA("VersionsReceiver", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  const std::wstring path = L"C:\\\u0414\u0430\u043D\u043D\u044B\u0435\\" + std::wstring(400, L'x') + L"\U0001F600.txt";
  EXPECT_TRUE(HandOverVersionsRequest(window, path));
  EXPECT_EQ(path, Received);
  DestroyWindow(window);
}

// What a start of an earlier version hands over (ANSI), and what is no whole path.
TEST(HandedOverPath, TakesTheAnsiFormAndOnlyTerminatedPaths) {
  char ansi[] = "C:\\Daten\\M\xFCller.doc";
  COPYDATASTRUCT data{kVersionsHandOver, sizeof ansi, ansi};
  std::wstring path;
  ASSERT_TRUE(HandedOverPath(&data, path));
  EXPECT_EQ(L"C:\\Daten\\M\u00FCller.doc", path);
  data.cbData = sizeof ansi - 1;  // no terminator
  EXPECT_FALSE(HandedOverPath(&data, path));
  wchar_t wide[] = L"C:\\x";
  COPYDATASTRUCT unterminated{kVersionsHandOverWide, sizeof wide - sizeof(wchar_t), wide};
  EXPECT_FALSE(HandedOverPath(&unterminated, path));
  COPYDATASTRUCT other{0x1234, sizeof wide, wide};
  EXPECT_FALSE(HandedOverPath(&other, path));
}

}  // namespace
