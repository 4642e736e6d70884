// The string list of the configuration program.
#include <gtest/gtest.h>

#include "cstring.h"

TEST(cString, GrowsInStepsOfFourBeyondItsFirstEightSlots) {
  cString list;
  EXPECT_EQ(list.Capacity, 8);
  EXPECT_EQ(list.Step, 4);
  EXPECT_EQ(list.Count, 0);
  struct {
    int slot;
    int capacity;
  } table[] = {{0, 8}, {7, 8}, {8, 12}, {11, 12}, {12, 16}, {16, 20}, {21, 28}, {100, 104}};
  for (const auto& c : table) {
    ASSERT_NE(list.Slot(c.slot), nullptr);
    EXPECT_EQ(list.Capacity, c.capacity) << "slot " << c.slot;
  }
}

TEST(cString, AppendRemoveFindAndClear) {
  cString list;
  const char* words[] = {"bak", "LOG", "tmp", "Old", "a", "b", "c", "d", "e", "f"};
  for (const char* w : words) list.Append(w);
  ASSERT_EQ(list.Count, 10);
  EXPECT_STREQ(list.Items[9], "f");
  EXPECT_EQ(list.IndexOf("log"), 1);
  EXPECT_EQ(list.IndexOf("OLD"), 3);
  EXPECT_EQ(list.IndexOf("none"), -1);
  list.RemoveAt(1);
  EXPECT_EQ(list.Count, 9);
  EXPECT_STREQ(list.Items[1], "tmp");
  EXPECT_EQ(list.IndexOf("log"), -1);
  list.RemoveAt(42);  // out of range: nothing
  EXPECT_EQ(list.Count, 9);
  int capacity = list.Capacity;
  list.Clear();
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Capacity, capacity);
  list.Append("again");
  EXPECT_EQ(list.IndexOf("AGAIN"), 0);
}

TEST(cString, KeepsItsOwnCopies) {
  cString list;
  char text[] = "abc";
  list.Append(text);
  text[0] = 'x';
  EXPECT_STREQ(list.Items[0], "abc");
}
