#include "help_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine.h"

namespace {

class RecordingViewer : public HelpViewer {
 public:
  RecordingViewer() : override_(*this) {}
  void Show(const char* file, unsigned context) override {
    shown.push_back(std::string(file) + " #" + std::to_string(context));
  }
  std::vector<std::string> shown;

 private:
  SeamOverride<HelpViewer> override_;
};

TEST(HelpFile, OpensTheContextInTheHelpFileBesideTheProgram) {
  char program[MAX_PATH];
  ASSERT_NE(0u, GetModuleFileNameA(nullptr, program, MAX_PATH));
  std::string folder = program;
  folder.resize(folder.rfind('\\'));

  RecordingViewer viewer;
  LanguageOffset = 1000;
  ShowHelpContext(309);
  ShowHelpContext(308);
  // A program started by a relative path (as Wine names one started by its Linux path) has no folder
  // it can trust, and opens no help file at all.
  const bool absolute = folder.size() > 2 && folder[1] == ':' && folder[2] == '\\';
  const std::vector<std::string> expected =
      absolute ? std::vector<std::string>{folder + "\\corvhelp.chm #309", folder + "\\corvhelp.chm #308"}
               : std::vector<std::string>{};
  EXPECT_EQ(expected, viewer.shown);
}

// German users get the German help file beside the program; where it is missing, the English one.
TEST(HelpFile, TheHelpFileFollowsTheLanguageAndFallsBackToEnglish) {
  char program[MAX_PATH];
  ASSERT_NE(0u, GetModuleFileNameA(nullptr, program, MAX_PATH));
  std::string folder = program;
  folder.resize(folder.rfind('\\'));
  if (!(folder.size() > 2 && folder[1] == ':' && folder[2] == '\\')) GTEST_SKIP() << "started by a relative path";
  const std::string german = folder + "\\corvhelp-de.chm";
  struct Case {
    int32_t languageOffset;
    bool germanFileThere;
    const char* opened;
  };
  const Case cases[] = {
      {0, true, "corvhelp-de.chm"},
      {0, false, "corvhelp.chm"},
      {1000, true, "corvhelp.chm"},
      {1000, false, "corvhelp.chm"},
  };
  for (const Case& c : cases) {
    DeleteFileA(german.c_str());
    if (c.germanFileThere) {
      HANDLE file =
          CreateFileA(german.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, file);
      CloseHandle(file);
    }
    RecordingViewer viewer;
    LanguageOffset = c.languageOffset;
    ShowHelpContext(10);
    EXPECT_EQ(std::vector<std::string>{folder + "\\" + c.opened + " #10"}, viewer.shown)
        << "offset " << c.languageOffset << ", German file there: " << c.germanFileThere;
  }
  DeleteFileA(german.c_str());
  LanguageOffset = 1000;
}

}  // namespace
