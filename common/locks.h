// Scoped holds of a lock: taken when the guard is made, given back when its scope ends, on every way
// out of it. Not copyable: one guard, one hold.
//
//   void Note(...) {
//     ExclusiveLock held(tableLock);
//     ... change the table, return from anywhere ...
//   }
#pragma once

#include <windows.h>

// An SRW lock held alone, for changes.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  // Gives the lock up until condition is woken, and holds it again before it returns.
  void Wait(CONDITION_VARIABLE& condition) { SleepConditionVariableSRW(&condition, &lock_, INFINITE, 0); }

 private:
  SRWLOCK& lock_;
};

// An SRW lock held with other readers, for looks that change nothing.
class SharedLock {
 public:
  explicit SharedLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockShared(&lock_); }
  ~SharedLock() { ReleaseSRWLockShared(&lock_); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  SRWLOCK& lock_;
};

// A critical section, which its owner may enter again while it holds it.
class SectionLock {
 public:
  explicit SectionLock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~SectionLock() { LeaveCriticalSection(&section_); }
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};
