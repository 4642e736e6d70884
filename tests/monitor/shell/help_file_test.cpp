#include "help_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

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

}  // namespace
