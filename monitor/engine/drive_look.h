// A look by comparison: walks a drive's tree (or one folder's), hands over every file in scope that is
// new or changed since the drive's record of its last look, whatever its times, and makes the new
// record. A first look (no usable record) hands over nothing and only makes the record.
//
// The walk has no policy of its own: which files and folders are in scope is the caller's predicate,
// the thread's priority and when to look are the caller's too. What it could not judge comes back as
// notes for the log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drive_record.h"

enum class LookItem { kFolder, kFile };

// True when path (a full path, no trailing backslash) is in scope: a folder to enter, a file to judge.
// Called on the look's thread.
using LookFilter = std::function<bool(const std::wstring& path, LookItem item)>;

// The look's view of the rest of the monitor.
class LookSink {
 public:
  virtual ~LookSink() = default;
  // Asked between folders and every few hundred files; true ends the look, which then makes no record.
  virtual bool StopRequested() = 0;
  // Files in scope met so far, every few hundred files and at the end.
  virtual void Progress(uint64_t filesMet) = 0;
  // A new or changed file in scope, by its full path.
  virtual void Changed(const std::wstring& path) = 0;
};

enum class LookNoteKind {
  kFirstLook,         // no record: count files recorded, none handed over
  kRecordDamaged,     // the record was damaged: count files could not be judged
  kRecordPartlyLost,  // blocks of the record were damaged or cut off (detail: the blocks); count not judged
  kRecordFromFuture,  // the record claims a time ahead of the clock (detail: its ticks); it served all the
                      // same, count not judged (in blocks lost)
  kRecordUnreadable,  // the record could not be read (error): count not judged
  kFolderUnreadable,  // path could not be listed (error); its files keep what the record held
  kRootUnreadable,    // the look's root could not be listed (error): no look, the record stays
  kRecordNotSaved,    // the new record could not be written (error); the old one stays
};

struct LookNote {
  LookNoteKind kind;
  std::wstring path;
  DWORD error = 0;
  uint64_t count = 0;
  uint64_t detail = 0;
};

struct LookResult {
  bool complete = false;    // walked to the end without a stop
  bool recordMade = false;  // the new record was written: a complete look of a drive, or of a folder
                            // against a usable record (a folder alone is no record of a drive)
  uint64_t filesMet = 0;    // files in scope
  uint64_t changed = 0;     // handed to the sink
  uint64_t unjudged = 0;
  uint64_t recordFiles = 0;  // the files the new record holds
  std::vector<LookNote> notes;
};

// Reads the record at recordFile, walks root (a drive "X:\" or a folder, with or without trailing
// backslash) comparing each file in scope with it, and writes the new record when the look was
// complete (a note says when that failed). Only a look at a drive's root drops the keys of files it
// did not meet; a folder's look, or one where a folder could not be read, keeps them. nowTicks: the
// clock (UTC) at the look's start, against which a record from the future is told (it still serves);
// the new record's time.
LookResult LookAndRecord(const std::wstring& root, const std::wstring& recordFile, const LookFilter& inScope,
                         LookSink& sink, uint64_t nowTicks);
