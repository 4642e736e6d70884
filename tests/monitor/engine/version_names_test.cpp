#include "version_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VersionNames, CutAtTheLastDotOfTheWholePath) {
  struct Case {
    const char* target;
    unsigned k;
    const char* expected;
  };
  const Case cases[] = {
      {"D:\\BACKUP\\C\\Data\\report.doc", 1, "D:\\BACKUP\\C\\Data\\report01.doc"},
      {"D:\\BACKUP\\C\\Data\\report.doc", 0, "D:\\BACKUP\\C\\Data\\report00.doc"},
      {"D:\\BACKUP\\C\\Data\\report.doc", 10, "D:\\BACKUP\\C\\Data\\report010.doc"},
      {"D:\\BACKUP\\C\\Data\\README", 1, "D:\\BACKUP\\C\\Data\\README01"},
      {"D:\\BACKUP\\C\\my.dir\\README", 1, "D:\\BACKUP\\C\\my01.dir\\README"},
      {"D:\\BACKUP\\C\\a.tar.gz", 2, "D:\\BACKUP\\C\\a.tar02.gz"},
      {"D:\\BACKUP\\C\\name.", 3, "D:\\BACKUP\\C\\name03."},
  };
  for (const Case& c : cases) {
    char out[260];
    ASSERT_TRUE(VersionName(c.target, c.k, out)) << c.target;
    EXPECT_STREQ(c.expected, out) << c.target << " version " << c.k;
  }
}

TEST(VersionNames, ANameThatDoesNotFitIsRefused) {
  const std::string target = "D:\\" + std::string(252, 'x') + ".txt";  // 259 characters
  char out[260] = "junk";
  EXPECT_FALSE(VersionName(target.c_str(), 1, out));
  EXPECT_STREQ("", out);
}

TEST(VersionNames, VersionsLieBesideTheCopyOnlyWhenTheDotIsInTheFileName) {
  EXPECT_TRUE(VersionsBesideCopy("D:\\B\\C\\Data\\report.doc"));
  EXPECT_TRUE(VersionsBesideCopy("D:\\B\\C\\Data\\README"));
  EXPECT_FALSE(VersionsBesideCopy("D:\\B\\C\\my.dir\\README"));
  EXPECT_FALSE(VersionsBesideCopy("D:\\MY.BACKUP\\C\\README"));
  EXPECT_TRUE(VersionsBesideCopy("D:\\MY.BACKUP\\C\\README.TXT"));
}

TEST(VersionNames, FolderCreationStartsAfterTheDriveOrTheServer) {
  EXPECT_EQ(3, FirstFolderOffset("D:\\BACKUP\\C\\x"));
  // The share is the first folder checked; it is never created.
  const char* network = "\\\\server\\share\\backup\\C\\x";
  EXPECT_EQ(std::string("share\\backup\\C\\x"), network + FirstFolderOffset(network));
  EXPECT_EQ(8, FirstFolderOffset("\\\\server")) << "a server without share: nothing to check";
}

}  // namespace
