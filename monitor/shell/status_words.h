// The monitor's state and history in the user's words: the state line of the tip and of the history
// window, a row of the history, the text of a notification. Numbers and dates as the user's locale
// writes them. GUI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "health_notices.h"
#include "history.h"

// A string of the table in the user's language (id + LanguageOffset).
std::string ShellText(UINT id);
// A moment for the user: its time alone when it is today, "yesterday 18:02", else the short date and
// the time. when and today are local times.
std::string MomentWords(const SYSTEMTIME& when, const SYSTEMTIME& today);

struct StatusFacts {
  int mode = 0;
  DWORD failure = 0;         // of the last drain; 0 while copies are made
  bool unreachable = false;  // the failure means the backup folder is out of reach
  std::string folder;        // the backup folder of the failure
  int pending = 0;
  FILETIME lastCopy{};       // UTC, zero before the first copy
  SYSTEMTIME today{};        // local now
  char scanning = 0;         // the drive a look runs on, or 0
  uint64_t scanned = 0;      // the files it looked at so far
  int32_t drainDone = 0;     // a drain running: entries done of drainTotal
  int32_t drainTotal = 0;    // 0 while none runs
  bool archiving = false;    // the daily archive is being made
  bool countingAll = false;  // "Back up everything now" counts the files
  uint64_t countedAll = 0;   // the files it looked at so far
};

// The window's line: the mode, the last backup, what waits, and what runs or fails, all of them.
std::string StatusLine(const StatusFacts& facts);
// The tip: the mode and the one part that matters most now (a failure, a look, a drain, the
// archive, the waiting files, the last backup).
std::string TipLine(const StatusFacts& facts);

// A row of the history window: the moment, then what happened. today is local now.
std::string HistoryRow(const HistoryEvent& event, const SYSTEMTIME& today);
// The system's text for an error, on one line.
std::string ReasonText(DWORD code);

// The balloon of a cause: its title and its text.
struct NoticeWords {
  std::string title;
  std::string text;
  bool warning = false;
};
struct NoticeDetail {
  std::string failingFile;  // the file whose copies fail
  std::string lookDrive;    // the drive of the look that found many missed changes ("C:")
  uint64_t lookFound = 0;   // the changes it found
};
NoticeWords NoticeText(NoticeCause cause, const StatusFacts& facts, const NoticeDetail& detail);
