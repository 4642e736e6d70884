#include "handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

namespace {

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// True while value names an open kernel object of this process.
bool IsOpen(HANDLE value) {
  DWORD flags = 0;
  return GetHandleInformation(value, &flags) != FALSE;
}

TEST(UniqueHandle, ResetClosesWhatItOwnsAndSaysWhetherTheCloseWorked) {
  const HANDLE event = NewEvent();
  ASSERT_NE(event, nullptr);
  UniqueHandle owner(event);
  EXPECT_TRUE(owner.reset());
  EXPECT_FALSE(owner.valid());
  EXPECT_FALSE(IsOpen(event));
  EXPECT_TRUE(owner.reset()) << "nothing owned: nothing to fail";

  // A handle closed behind the owner's back: its close fails, and reset says so.
  const HANDLE other = NewEvent();
  ASSERT_NE(other, nullptr);
  UniqueHandle stale(other);
  ASSERT_TRUE(CloseHandle(other));
  EXPECT_FALSE(stale.reset());
  EXPECT_FALSE(stale.valid());
}

TEST(UniqueHandle, OneOwnerAtATime) {
  const HANDLE first = NewEvent();
  const HANDLE second = NewEvent();
  ASSERT_TRUE(first && second);
  UniqueHandle a(first);
  UniqueHandle b(std::move(a));
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(b.get(), first);

  UniqueHandle c(second);
  c = std::move(b);  // the handle c owned before is closed, the moved one kept open
  EXPECT_FALSE(IsOpen(second));
  EXPECT_TRUE(IsOpen(first));
  EXPECT_EQ(c.get(), first);

  const HANDLE given = c.release();
  EXPECT_FALSE(c.valid());
  EXPECT_TRUE(IsOpen(given)) << "release gives the handle up without closing it";
  CloseHandle(given);
}

TEST(UniqueHandle, PutClosesTheOwnedHandleBeforeItIsReplaced) {
  const HANDLE first = NewEvent();
  ASSERT_NE(first, nullptr);
  UniqueHandle owner(first);
  HANDLE* slot = owner.put();
  EXPECT_FALSE(IsOpen(first));
  *slot = NewEvent();
  EXPECT_TRUE(owner.valid());
  EXPECT_TRUE(IsOpen(owner.get()));
}

// Each kind has its own failure value: a failed open is never taken for a handle, nor closed.
TEST(UniqueHandle, AFailedOpenOwnsNothing) {
  const char* missing = "Z:\\no such folder\\no such file";
  UniqueFile file(CreateFileA(missing, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(file);
  EXPECT_TRUE(file.reset());
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA(missing, &found));
  EXPECT_FALSE(search);
  OFSTRUCT opened;
  UniqueHFile old(OpenFile(missing, &opened, OF_READ));
  EXPECT_FALSE(old);
  UniqueModule library(LoadLibraryA("no such library.dll"));
  EXPECT_FALSE(library);
  EXPECT_FALSE(UniqueHandle());
}

}  // namespace
