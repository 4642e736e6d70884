#include "system_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

std::string SystemFolder() {
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, sizeof folder);
  return std::string(folder, n);
}

// The path and its NUL fill the buffer exactly, or miss it by one byte: a path cut short must never be
// taken for the file.
TEST(SystemFolderFile, FitsExactlyOrNotAtAll) {
  const std::string expected = SystemFolder() + "\\notepad.exe";
  ASSERT_GT(expected.size(), std::strlen("\\notepad.exe"));
  struct Case {
    UINT bytes;
    bool fits;
  } cases[] = {
      {static_cast<UINT>(expected.size() + 1), true},
      {static_cast<UINT>(expected.size()), false},
      {static_cast<UINT>(SystemFolder().size()), false},
      {MAX_PATH, true},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH + 1];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(SystemFolderFile("notepad.exe", out, c.bytes), c.fits) << c.bytes;
    if (c.fits) {
      EXPECT_EQ(std::string(out), expected) << c.bytes;
    }
  }
}

TEST(SystemFolderFile, TheHelpViewerComesFromThere) {
  UniqueModule library;
  const HtmlHelpFn viewer = LoadSystemHelpViewer(library);
  ASSERT_NE(viewer, nullptr);
  char loaded[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(library.get(), loaded, sizeof loaded), 0u);
  EXPECT_EQ(lstrcmpiA(loaded, (SystemFolder() + "\\hhctrl.ocx").c_str()), 0) << loaded;
}

}  // namespace
