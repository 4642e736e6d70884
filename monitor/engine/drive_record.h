// The record of a drive's last look: what each file in scope looked like then, so that the next look
// finds every file that is new or changed by comparison, whatever its times say.
//
// How it works. Each file is held as one 12-byte key, never as its path: 40 bits of a hash of the
// upper-cased path, then 55 bits of a hash of that path hash with the file's last-write time, size and
// creation time, then one bit the comparison uses to mark what it met. The keys are kept sorted, so a
// lookup is a binary search and a million files take 12 MB. A file whose key is in the record is
// unchanged; any other key means a new path or another time, size or creation time. A change goes
// unnoticed only when the 55 bits of its new state happen to equal those of its old one, about one
// change in 3.6e16.
//
// On disk (one file per drive in the configuration folder): a 64-byte header with its own checksum,
// then the keys in blocks of kRecordBlockKeys, each followed by a checksum of its bytes. A damaged
// block costs only the keys between its good neighbours: the comparison cannot judge a file whose key
// falls there. A truncated file loses its tail the same way. Written through a temporary file and a
// replace, so a crash leaves the old record or the new one.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handles.h"

constexpr uint32_t kRecordVersion = 1;
constexpr size_t kRecordHeaderBytes = 64;
constexpr size_t kRecordKeyBytes = 12;
constexpr size_t kRecordBlockKeys = 4096;
// A record written up to this much after the clock's now is still taken as written now: clocks are
// corrected by small steps.
constexpr uint64_t kRecordAheadToleranceTicks = 5ull * 60 * 10000000;

// What a look saw of one file, in FILETIME ticks and bytes.
struct FileState {
  uint64_t written = 0;
  uint64_t created = 0;
  uint64_t size = 0;
};

// A hash of a path's text upper-cased by the platform, fed in pieces: a folder's prefix once, then
// each name in it. Equal texts ignoring case hash equally whatever the pieces.
class RecordPathHash {
 public:
  void Add(const wchar_t* text, size_t length);
  void Add(const std::wstring& text) { Add(text.data(), text.size()); }
  uint64_t Value() const;

 private:
  uint64_t state_ = 0xcbf29ce484222325ull;
};

uint64_t PathHashOf(const std::wstring& path);

struct RecordKey {
  uint32_t words[3];
};
static_assert(sizeof(RecordKey) == kRecordKeyBytes, "a key is 12 bytes on disk and in memory");

RecordKey KeyOf(uint64_t pathHash, const FileState& state);
// Order and equality of keys, without the mark bit.
bool KeyBefore(const RecordKey& a, const RecordKey& b);
bool SameKey(const RecordKey& a, const RecordKey& b);

// The keys of one look, sorted, with the places where a damaged part of the file lost keys.
class DriveRecord {
 public:
  DriveRecord() = default;
  // Sorts keys. lookTicks: when the look began (UTC).
  DriveRecord(std::vector<RecordKey> keys, uint64_t lookTicks);

  size_t size() const { return keys_.size(); }
  uint64_t lookTicks() const { return lookTicks_; }
  const std::vector<RecordKey>& keys() const { return keys_; }
  // Positions p (0 to size()) where keys between keys()[p-1] and keys()[p] were lost; sorted.
  const std::vector<size_t>& gaps() const { return gaps_; }
  // Bytes the keys hold in memory.
  size_t MemoryBytes() const { return keys_.capacity() * sizeof(RecordKey) + gaps_.capacity() * sizeof(size_t); }

 private:
  friend class RecordReader;
  friend class LookComparison;
  std::vector<RecordKey> keys_;
  std::vector<size_t> gaps_;
  uint64_t lookTicks_ = 0;
};

// How a record file was found.
enum class RecordCondition {
  kWhole,          // every key read
  kPartlyDamaged,  // usable; some blocks were damaged or cut off (damagedBlocks)
  kMissing,        // no record: the drive was never looked at
  kDamaged,        // the header is damaged, of another version, or the keys are out of order
  kFromFuture,     // written after the clock's now (more than the tolerance): a clock that was ahead;
                   // usable, its keys hold no time (damagedBlocks as for kPartlyDamaged)
  kUnreadable,     // the file is there but could not be opened or read (error)
};

struct RecordLoad {
  RecordCondition condition = RecordCondition::kMissing;
  DriveRecord record;          // empty unless usable
  uint64_t damagedBlocks = 0;  // kPartlyDamaged: blocks lost, counting those cut off
  uint64_t lookTicks = 0;      // kFromFuture: the time the record claims
  DWORD error = 0;             // kUnreadable
  bool usable() const {
    return condition == RecordCondition::kWhole || condition == RecordCondition::kPartlyDamaged ||
           condition == RecordCondition::kFromFuture;
  }
};

// The record file of drive letter in configFolder (a full path without trailing backslash).
std::wstring DriveRecordPath(const std::wstring& configFolder, wchar_t letter);

// Reads the record at path; nowTicks is the clock's now (UTC ticks), against which a record from the
// future is told.
RecordLoad LoadDriveRecord(const std::wstring& path, uint64_t nowTicks);

// Writes a record file key by key, so that a look can stream its new record without a third copy of
// the keys: into a temporary file beside path, which End puts in path's place. Every call returns 0 or
// the error of the step that failed; after a failure the old record stays as it was.
class RecordFileWriter {
 public:
  RecordFileWriter() = default;
  ~RecordFileWriter();
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  // count: the keys that will follow, in order.
  DWORD Begin(const std::wstring& path, uint64_t count, uint64_t lookTicks);
  DWORD Put(const RecordKey* keys, size_t n);
  DWORD End();

 private:
  DWORD Fail(DWORD error);
  DWORD WriteBlock();

  std::wstring path_;
  std::wstring temporary_;
  UniqueFile file_;
  uint64_t expected_ = 0;
  uint64_t written_ = 0;
  uint64_t block_ = 0;
  std::vector<RecordKey> pending_;
  DWORD error_ = 0;
};

// Writes record to path through a temporary file beside it and a replace. 0, or the error of the step
// that failed (the old record then stays as it was).
DWORD SaveDriveRecord(const std::wstring& path, const DriveRecord& record);
