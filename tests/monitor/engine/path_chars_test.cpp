// Paths under a double-byte code page: in code page 932 the character 0x95 0x5C ends in the byte of
// "\", and 0x83 0x7C in that of "|"; neither is a separator.
#include "path_chars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backup_fixture.h"
#include "backup_writer.h"
#include "engine.h"
#include "filters.h"
#include "recording_fakes.h"
#include "version_names.h"

namespace {

const std::string kTable = "\x95\x5c";  // one character in code page 932, a letter of a name
const std::string kSo = "\x83\x7c";

class DoubleByteNames : public ::testing::Test {
 protected:
  fixture::ForcedCodePage codePage{932};
};

TEST_F(DoubleByteNames, SeparatorsAreFoundByCharacter) {
  const std::string path = "C:\\A" + kTable + "\\B" + kTable;
  EXPECT_EQ(path.c_str() + 4 + kTable.size(), LastChar(path.c_str(), '\\'));
  EXPECT_EQ(path.c_str() + 2, FindChar(path.c_str(), '\\'));
  EXPECT_EQ(nullptr, FindChar(kTable.c_str(), '\\'));
  EXPECT_FALSE(EndsWithSeparator(("C:\\" + kTable).c_str()));
  EXPECT_TRUE(EndsWithSeparator(("C:\\" + kTable + "\\").c_str()));
  const std::string cutLead = "C:\\\x95";  // a lead byte before the terminator stands alone
  EXPECT_EQ(cutLead.c_str() + cutLead.size(), NextChar(cutLead.c_str() + 3));
}

TEST_F(DoubleByteNames, BackupPathsAndVersionNames) {
  char target[kPathBytes];
  ASSERT_TRUE(BackupPathOf(("T:\\" + kTable).c_str(), "C:\\a.txt", target));
  EXPECT_EQ("T:\\" + kTable + "\\C\\a.txt", target) << "a folder ending in such a character gets its separator";

  char version[kPathBytes];
  ASSERT_TRUE(VersionName(("T:\\B\\C\\" + kTable + ".txt").c_str(), 1, version));
  EXPECT_EQ("T:\\B\\C\\" + kTable + "01.txt", version);
  // The last "." lies in a folder name: the versions would be in another folder.
  EXPECT_FALSE(VersionsBesideCopy(("T:\\B\\dir.x\\" + kTable).c_str()));
  EXPECT_TRUE(VersionsBesideCopy(("T:\\B\\dir.x\\a." + kTable).c_str())) << "an extension of that character";
  const std::string share = "\\\\S" + kTable + "\\share\\b";
  EXPECT_EQ(4 + static_cast<int>(kTable.size()), FirstFolderOffset(share.c_str()));
}

}  // namespace
