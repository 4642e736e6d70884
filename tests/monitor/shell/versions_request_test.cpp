// "/versions PATH" on the command line, and the hand-over of the path to a running monitor's window.
#include "versions_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VersionsRequestOf, ReadsTheSwitchAndOnePath) {
  struct Case {
    const char* commandLine;
    const char* path;  // null: no request
  };
  const std::string tooLong = "/versions C:\\" + std::string(260, 'a');
  const Case cases[] = {
      {"/versions \"C:\\My Files\\report.doc\"", "C:\\My Files\\report.doc"},
      {"  /VERSIONS   C:\\Data\\x.txt  ", "C:\\Data\\x.txt"},
      {"/versions \"C:\\a.txt\" extra", nullptr},
      {"/versions \"C:\\a.txt", nullptr},
      {"/versions", nullptr},
      {"/versions   ", nullptr},
      {"/versionsC:\\a.txt", nullptr},
      {"/ver", nullptr},
      {"", nullptr},
      {"C:\\a.txt", nullptr},
      {tooLong.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    std::string path = "untouched";
    EXPECT_EQ(c.path != nullptr, VersionsRequestOf(c.commandLine, path)) << c.commandLine;
    EXPECT_EQ(c.path ? c.path : "untouched", path) << c.commandLine;
  }
}

std::string Received;

LRESULT CALLBACK Receiver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->dwData != kVersionsHandOver) return FALSE;
    Received.assign(static_cast<const char*>(data->lpData), data->cbData);
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(HandOverVersionsRequest, SendsThePathWithItsTerminator) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Receiver;
  wc.lpszClassName = "VersionsReceiver";
  RegisterClassA(&wc);
  HWND window = CreateWindowA("VersionsReceiver", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_TRUE(HandOverVersionsRequest(window, "C:\\Data\\x.txt"));
  EXPECT_EQ(std::string("C:\\Data\\x.txt") + std::string(1, '\0'), Received);
  DestroyWindow(window);
}

}  // namespace
