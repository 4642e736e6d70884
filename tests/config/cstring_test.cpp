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
  const wchar_t* words[] = {L"bak", L"LOG", L"tmp", L"Old", L"a", L"b", L"c", L"d", L"e", L"f"};
  for (const wchar_t* w : words) list.Append(w);
  ASSERT_EQ(list.Count, 10);
  EXPECT_STREQ(list.Items[9], L"f");
  EXPECT_EQ(list.IndexOf(L"log"), 1);
  EXPECT_EQ(list.IndexOf(L"OLD"), 3);
  EXPECT_EQ(list.IndexOf(L"none"), -1);
  list.RemoveAt(1);
  EXPECT_EQ(list.Count, 9);
  EXPECT_STREQ(list.Items[1], L"tmp");
  EXPECT_EQ(list.IndexOf(L"log"), -1);
  list.RemoveAt(42);  // out of range: nothing
  EXPECT_EQ(list.Count, 9);
  int capacity = list.Capacity;
  list.Clear();
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Capacity, capacity);
  list.Append(L"again");
  EXPECT_EQ(list.IndexOf(L"AGAIN"), 0);
}

TEST(cString, KeepsItsOwnCopies) {
  cString list;
  wchar_t text[] = L"abc";
  list.Append(text);
  text[0] = L'x';
  EXPECT_STREQ(list.Items[0], L"abc");
}

// Types named outside the code page: found ignoring case by the Unicode rules, and never taken for the
// plain letters that an ANSI stand-in would show.
TEST(cString, FindsNamesOutsideTheCodePageIgnoringCase) {
  cString list;
  list.Append(L"\u03C9mega");  // ωmega
  list.Append(L"omega");
  list.Append(L"\u0436\u0443\u043A");  // жук
  EXPECT_EQ(list.IndexOf(L"\u03A9MEGA"), 0);
  EXPECT_EQ(list.IndexOf(L"OMEGA"), 1);
  EXPECT_EQ(list.IndexOf(L"\u0416\u0423\u041A"), 2);
  EXPECT_EQ(list.IndexOf(L"???"), -1);
}
