// When to tell the user about the health of the backup, without a window: each cause is told once,
// and again only after it went away and came back; once every told cause is gone, that is told too.
// Codes only: the shell words them.
#pragma once

#include <windows.h>

#include <cstdint>

enum class NoticeCause : int {
  kNone = 0,
  kFolderUnreachable,  // the backup folder or its drive cannot be reached
  kDiskFull,           // the backup drive is full
  kCopiesFailing,      // copies of a file have failed for kFailingNoticeSeconds
  kNothingBackedUp,    // files wait and nothing was copied for kIdleNoticeDays
  kManyMissed,         // a look found at least kManyMissedChanges changes the watching had missed
  kHealthy,            // every cause told before is gone
};

// An hour of failed attempts: the quiet timer and the wake schedule try a file many times in it, so a
// failure that lasts this long does not pass by itself.
constexpr int64_t kFailingNoticeSeconds = 60 * 60;
// Two days: a day or a night in Stop mode, or a drive left at the office overnight, is no news; a
// second day of changes at risk is. Counted only while files wait, so a quiet weekend says nothing.
constexpr int64_t kIdleNoticeDays = 2;
// Fewer than this are the usual changes of the minutes between the end of watching and a look.
constexpr uint64_t kManyMissedChanges = 100;

// What the tray knows at a moment; times are UTC, zero when unknown.
struct HealthFacts {
  FILETIME now{};
  bool folderUnreachable = false;
  bool diskFull = false;
  FILETIME failingSince{};  // since when copies of a file fail (not for the two causes above)
  int pending = 0;
  FILETIME lastCopy{};         // the last copy made, or zero
  FILETIME watchingSince{};    // the start of the monitor: the reference while no copy was made
  uint64_t lookMissedSeq = 0;  // counts the looks that found many missed changes
};

class HealthNotices {
 public:
  // The next cause to tell, or kNone. Call again to get the next one when several are due.
  NoticeCause Next(const HealthFacts& facts);

 private:
  bool told_[5] = {};    // by cause: told, and not gone since
  bool unwell_ = false;  // a lasting cause was told and health has not been told back
  uint64_t lookSeqTold_ = 0;
};
