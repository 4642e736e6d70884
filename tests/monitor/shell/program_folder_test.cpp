// Files beside the program: the configuration program, the compression library and the help file are
// taken only from the folder of an absolute program path.
#include "program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FileBesideProgram, OnlyBesideAnAbsoluteProgramPath) {
  struct Case {
    const char* module;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"C:\\Program Files\\Corvana\\corvand.exe", "C:\\Program Files\\Corvana\\zip.dll"},
      {"D:\\corvand.exe", "D:\\zip.dll"},
      {"\\\\server\\share\\tools\\corvand.exe", "\\\\server\\share\\tools\\zip.dll"},
      {"\\\\?\\unix\\opt\\corvand.exe", "\\\\?\\unix\\opt\\zip.dll"},
      {"unix\\opt\\corvand.exe", nullptr},  // what Wine reports for a program started by its Linux path
      {"corvand.exe", nullptr},
      {"C:corvand.exe", nullptr},
      {"\\corvand.exe", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char out[260] = "untouched";
    bool ok = FileBesideProgram(c.module, "zip.dll", out, sizeof out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.module;
    EXPECT_STREQ(c.expected ? c.expected : "", out) << c.module;
  }
}

TEST(FileBesideProgram, RefusesAResultThatDoesNotFit) {
  std::string module = "C:\\" + std::string(240, 'a') + "\\corvand.exe";
  char out[260];
  EXPECT_TRUE(FileBesideProgram(module.c_str(), "zip.dll", out, sizeof out));
  std::string longer = "C:\\" + std::string(252, 'a') + "\\c.exe";  // folder fits, folder + zip.dll not
  EXPECT_FALSE(FileBesideProgram(longer.c_str(), "zip.dll", out, sizeof out));
}

TEST(ProgramFolderFile, NamesAFileInTheRunningProgramsFolder) {
  char module[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, module, MAX_PATH), 0u);
  char out[MAX_PATH] = "untouched";
  if (!std::strchr(module, ':') && std::strncmp(module, "\\\\", 2) != 0) {
    EXPECT_FALSE(ProgramFolderFile("corvset.exe", out, sizeof out)) << "a relative program path: " << module;
    EXPECT_STREQ("", out);
    return;
  }
  ASSERT_TRUE(ProgramFolderFile("corvset.exe", out, sizeof out)) << module;
  std::string expected(module, std::strrchr(module, '\\') + 1);
  EXPECT_EQ(expected + "corvset.exe", out);
}

}  // namespace
