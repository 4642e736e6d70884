#include "string_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StringList, AddUpperCasesTheCallersBufferAndStoresACopy) {
  cString list(2, 3);
  char text[] = "c:\\Backup";
  ASSERT_TRUE(list.Add(text));
  EXPECT_STREQ("C:\\BACKUP", text);
  ASSERT_EQ(1, list.count);
  EXPECT_STREQ(L"C:\\BACKUP", list.items[0]);
}

TEST(StringList, GrowsToIndexPlusStep) {
  cString list(2, 3);
  EXPECT_EQ(2, list.capacity);
  char a[] = "a", b[] = "b", c[] = "c";
  list.Add(a);
  list.Add(b);
  list.Add(c);  // index 2 is not below capacity 2: capacity becomes 2 + 3
  EXPECT_EQ(5, list.capacity);
  EXPECT_STREQ(L"A", list.items[0]);
  EXPECT_STREQ(L"C", list.items[2]);
  list.Slot(9) = nullptr;
  EXPECT_EQ(12, list.capacity);
  EXPECT_EQ(3, list.count);  // slot access does not count
}

TEST(StringList, ClearKeepsTheSlotArray) {
  cString list(1, 1);
  for (int i = 0; i < 10; ++i) {
    char text[] = "x";
    list.Add(text);
  }
  const int32_t capacity = list.capacity;
  list.Clear();
  EXPECT_EQ(0, list.count);
  EXPECT_EQ(capacity, list.capacity);
  char again[] = "y";
  list.Add(again);
  EXPECT_STREQ(L"Y", list.items[0]);
}

}  // namespace
