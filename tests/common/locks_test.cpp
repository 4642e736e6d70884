#include "locks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>

#include "handles.h"

namespace {

// Runs probe on a thread of its own and returns its answer: what another thread may do meanwhile.
bool OnOtherThread(const std::function<bool()>& probe) {
  struct Call {
    const std::function<bool()>* probe;
    bool answer;
  } call{&probe, false};
  UniqueHandle thread(CreateThread(
      nullptr, 0,
      [](LPVOID argument) -> DWORD {
        auto* c = static_cast<Call*>(argument);
        c->answer = (*c->probe)();
        return 0;
      },
      &call, 0, nullptr));
  if (!thread) return false;
  WaitForSingleObject(thread.get(), INFINITE);
  return call.answer;
}

bool CanWrite(SRWLOCK& lock) {
  return OnOtherThread([&] {
    if (!TryAcquireSRWLockExclusive(&lock)) return false;
    ReleaseSRWLockExclusive(&lock);
    return true;
  });
}

bool CanRead(SRWLOCK& lock) {
  return OnOtherThread([&] {
    if (!TryAcquireSRWLockShared(&lock)) return false;
    ReleaseSRWLockShared(&lock);
    return true;
  });
}

TEST(Locks, AGuardHoldsItsLockUntilItsScopeEnds) {
  SRWLOCK lock = SRWLOCK_INIT;
  {
    ExclusiveLock held(lock);
    EXPECT_FALSE(CanWrite(lock));
    EXPECT_FALSE(CanRead(lock));
  }
  EXPECT_TRUE(CanWrite(lock));
  {
    SharedLock held(lock);
    EXPECT_TRUE(CanRead(lock)) << "readers share";
    EXPECT_FALSE(CanWrite(lock));
  }
  EXPECT_TRUE(CanWrite(lock));
}

TEST(Locks, ASectionIsTheOwnersAloneAndItsOwnerMayEnterAgain) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  const auto canEnter = [&] {
    return OnOtherThread([&] {
      if (!TryEnterCriticalSection(&section)) return false;
      LeaveCriticalSection(&section);
      return true;
    });
  };
  {
    SectionLock held(section);
    EXPECT_FALSE(canEnter());
    { SectionLock again(section); }
    EXPECT_FALSE(canEnter()) << "the inner hold's end leaves the outer one";
  }
  EXPECT_TRUE(canEnter());
  DeleteCriticalSection(&section);
}

// Wait gives the lock up while it waits, so that the waking thread can take it, and holds it again
// when it returns.
TEST(Locks, WaitGivesTheLockUpUntilWoken) {
  struct Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE woken = CONDITION_VARIABLE_INIT;
    bool ready = false;
  } shared;
  UniqueHandle waker(CreateThread(
      nullptr, 0,
      [](LPVOID argument) -> DWORD {
        auto* s = static_cast<Shared*>(argument);
        {
          ExclusiveLock held(s->lock);
          s->ready = true;
        }
        WakeAllConditionVariable(&s->woken);
        return 0;
      },
      &shared, CREATE_SUSPENDED, nullptr));
  ASSERT_TRUE(waker);
  {
    ExclusiveLock held(shared.lock);
    ResumeThread(waker.get());  // it cannot set ready before this thread waits
    while (!shared.ready) held.Wait(shared.woken);
    EXPECT_FALSE(CanRead(shared.lock)) << "held again after the wait";
  }
  WaitForSingleObject(waker.get(), INFINITE);
}

}  // namespace
