// The index of member names: names the same but for case find each other, whatever script they are in,
// also after the table has grown past what was reserved; other names never do.
#include "name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameIndex, FindsNamesTheSameButForCaseAcrossGrowth) {
  name_index index;
  ASSERT_TRUE(index.reserve(2));
  // Far more names than reserved, so that the table grows several times.
  std::vector<std::wstring> names;
  for (int i = 0; i < 3000; ++i) names.push_back(L"C\\Data\\file" + std::to_wstring(i) + L".txt");
  names.push_back(L"C\\\u0160x.txt");
  names.push_back(L"C\\\u03A9mega.txt");
  names.push_back(L"C\\\u65E5\u672C.txt");
  std::vector<zip_entry> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    bool already = true;
    ASSERT_TRUE(index.add(entries[i], names[i].c_str(), static_cast<uint32_t>(i), &already));
    EXPECT_FALSE(already);
  }
  const struct {
    const wchar_t* text;
    int entry;  // -1: not there
  } cases[] = {
      {L"C\\DATA\\FILE17.TXT", 17},
      {L"c\\data\\file2999.txt", 2999},
      {L"C\\\u0161X.TXT", 3000},
      {L"c\\\u03C9MEGA.txt", 3001},
      {L"C\\\u65E5\u672C.TXT", 3002},
      {L"C\\Data\\file3000.txt", -1},
      {L"C\\Sx.txt", -1},
      {L"C\\Omega.txt", -1},
      {L"", -1},
  };
  for (const auto& c : cases) {
    const zip_entry* found = index.find(c.text);
    uint32_t tag = 0;
    if (c.entry < 0) {
      EXPECT_EQ(found, nullptr);
      EXPECT_FALSE(index.tag_of(c.text, tag));
      continue;
    }
    EXPECT_EQ(found, &entries[c.entry]);
    ASSERT_TRUE(index.tag_of(c.text, tag));
    EXPECT_EQ(tag, static_cast<uint32_t>(c.entry));
    EXPECT_EQ(index.holders(c.text), 1u);
  }
  // A second holder of a name counts, and the first stays the one found.
  zip_entry again{};
  bool already = false;
  ASSERT_TRUE(index.add(again, L"C\\DATA\\FILE17.TXT", 99, &already));
  EXPECT_TRUE(already);
  EXPECT_EQ(index.holders(L"c\\data\\file17.txt"), 2u);
  EXPECT_EQ(index.find(L"c\\data\\file17.txt"), &entries[17]);
}

}  // namespace
