#include "leftover_copies.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "backup_fixture.h"
#include "engine.h"
#include "unicode_text.h"

namespace {

TEST(LeftoverCopies, OnlyTheWritersOwnNamesAreTemporary) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"cv~1A2B.tmp", true},   {"cv~0000.old", true},  {"cv~FFFF.tmp", true},      {"cv~1a2b.tmp", false},
      {"CV~1A2B.TMP", false},  {"cv~1A2B.bak", false}, {"cv~1A2.tmp", false},      {"cv~12345.tmp", false},
      {"xcv~1A2B.tmp", false}, {"cv~GHIJ.tmp", false}, {"cv~1A2B.tmp.doc", false}, {"cv~1A2B.old ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.temporary, IsWriterTemporaryName(WideFromAnsi(c.name))) << c.name;
}

TEST(LeftoverCopies, SourceOfABackupPathComesFromItsDriveFolder) {
  const struct {
    const char* folder;
    const char* path;
    const char* source;  // nullptr: in no drive folder
  } cases[] = {
      {"T:\\B", "T:\\B\\S\\x\\y.txt", "S:\\x\\y.txt"},
      {"T:\\B", "t:\\b\\s\\y.txt", "s:\\y.txt"},
      {"T:\\", "T:\\S\\y.txt", "S:\\y.txt"},
      {"T:\\B0609", "T:\\B0609\\C\\y.txt", "C:\\y.txt"},
      {"T:\\B", "T:\\B2\\S\\y.txt", nullptr},
      {"T:\\B", "T:\\B\\Letters\\y.txt", nullptr},
      {"T:\\B", "T:\\B\\y.txt", nullptr},
      {"T:\\B", "T:\\B\\S\\", nullptr},
  };
  for (const auto& c : cases) {
    std::wstring out;
    EXPECT_EQ(c.source != nullptr, SourceOfBackupPath(WideFromAnsi(c.folder), WideFromAnsi(c.path), &out)) << c.path;
    if (c.source) {
      EXPECT_EQ(WideFromAnsi(c.source), out) << c.path;
    }
  }
}

bool Never() { return false; }
bool AtOnce() { return true; }

class LeftoverTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FreshTestFolders(source, backup);
    name = source.substr(3);
    dated = backup + "0609";
    fixture::RemoveTree(dated);
    const std::string copies = backup + "\\U\\" + name;
    fixture::MakeFile(copies + "\\sub\\cv~1A2B.tmp", "part of a copy");
    fixture::MakeFile(copies + "\\cv~00FF.old", "a dropped version");
    SetFileAttributesA((copies + "\\cv~00FF.old").c_str(), FILE_ATTRIBUTE_READONLY);
    fixture::MakeFile(dated + "\\U\\" + name + "\\cv~3C3C.tmp", "part of a copy on another day");
    // What is no leftover of the writer: a user's file of such a name (its source exists), names of
    // another form, and anything outside the drive folders.
    fixture::MakeFile(source + "\\cv~0042.tmp", "the user's own");
    fixture::MakeFile(copies + "\\cv~0042.tmp", "the user's own");
    fixture::MakeFile(copies + "\\cv~1a2b.tmp", "another form");
    fixture::MakeFile(copies + "\\report.txt", "a copy");
    fixture::MakeFile(backup + "\\cv~1A2B.tmp", "beside the drive folders");
    fixture::MakeFile(backup + "\\Letters\\cv~1A2B.tmp", "in a user's folder");
    before = fixture::Tree(backup);
    beforeDated = fixture::Tree(dated);
  }
  void TearDown() override {
    fixture::RemoveTree(dated);
    fixture::RemoveTree(backup);
    fixture::RemoveTree(source);
  }
  std::string source, backup, dated, name;
  std::map<std::string, std::string> before, beforeDated;
};

TEST_F(LeftoverTree, RemovesTheWritersLeftoversInTheDriveFoldersAlone) {
  EXPECT_EQ(3, RemoveLeftoverCopiesOfBackupTree(Never));
  std::map<std::string, std::string> expected = before;
  expected.erase("U\\" + name + "\\sub\\cv~1A2B.tmp");
  expected.erase("U\\" + name + "\\cv~00FF.old");
  EXPECT_EQ(fixture::Describe(expected), fixture::Describe(fixture::Tree(backup)));
  std::map<std::string, std::string> expectedDated = beforeDated;
  expectedDated.erase("U\\" + name + "\\cv~3C3C.tmp");
  EXPECT_EQ(fixture::Describe(expectedDated), fixture::Describe(fixture::Tree(dated)));
}

TEST_F(LeftoverTree, StopsWhenAskedAndWithoutABackupFolder) {
  EXPECT_EQ(0, RemoveLeftoverCopiesOfBackupTree(AtOnce));
  fixture::SetBackupRoot("");
  EXPECT_EQ(0, RemoveLeftoverCopiesOfBackupTree(Never));
  EXPECT_EQ(fixture::Describe(before), fixture::Describe(fixture::Tree(backup)));
  EXPECT_EQ(fixture::Describe(beforeDated), fixture::Describe(fixture::Tree(dated)));
}

}  // namespace
