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
  EXPECT_EQ((std::vector<std::string>{folder + "\\corvhelp.chm #309", folder + "\\corvhelp.chm #308"}), viewer.shown);
}

}  // namespace
