#include "drive_record.h"

#include <algorithm>
#include <cstring>

#include "handles.h"
#include "wide_path.h"

namespace {

constexpr char kMagic[8] = {'C', 'V', 'L', 'O', 'O', 'K', '\r', '\n'};
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr size_t kUpperChunkChars = 256;
constexpr uint32_t kMarkBit = 1;
constexpr uint64_t kMostKeys = 1ull << 32;  // more than any drive holds: a larger count is damage

// The header's fields, at fixed offsets; the rest up to kRecordHeaderBytes is zero.
constexpr size_t kAtVersion = 8;
constexpr size_t kAtKeyBytes = 12;
constexpr size_t kAtBlockKeys = 16;
constexpr size_t kAtCount = 24;
constexpr size_t kAtLookTicks = 32;
constexpr size_t kAtHeaderSum = 56;

// A bijection that spreads every input bit over the whole word.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t Checksum(const void* bytes, size_t length, uint64_t seed) {
  uint64_t sum = Mix(seed ^ length);
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    sum = Mix(sum + word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p + i, length - i);
  return Mix(sum + tail);
}

uint64_t High(const RecordKey& k) { return (static_cast<uint64_t>(k.words[0]) << 32) | k.words[1]; }
uint32_t Low(const RecordKey& k) { return k.words[2] >> 1; }

void Put32(unsigned char* at, uint32_t v) { std::memcpy(at, &v, 4); }
void Put64(unsigned char* at, uint64_t v) { std::memcpy(at, &v, 8); }
uint32_t Get32(const unsigned char* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
uint64_t Get64(const unsigned char* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

bool ReadExactly(HANDLE file, void* into, DWORD bytes, DWORD* got) {
  *got = 0;
  unsigned char* p = static_cast<unsigned char*>(into);
  while (*got < bytes) {
    DWORD n = 0;
    if (!ReadFile(file, p + *got, bytes - *got, &n, nullptr)) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return error ? error : fallback;
}

bool WriteAll(HANDLE file, const void* bytes, size_t length) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) && written == length;
}

}  // namespace

void RecordPathHash::Add(const wchar_t* text, size_t length) {
  wchar_t upper[kUpperChunkChars];
  while (length > 0) {
    const size_t n = std::min(length, kUpperChunkChars);
    std::memcpy(upper, text, n * sizeof(wchar_t));
    CharUpperBuffW(upper, static_cast<DWORD>(n));
    for (size_t i = 0; i < n; ++i) state_ = (state_ ^ static_cast<uint16_t>(upper[i])) * kFnvPrime;
    text += n;
    length -= n;
  }
}

uint64_t RecordPathHash::Value() const { return Mix(state_); }

uint64_t PathHashOf(const std::wstring& path) {
  RecordPathHash hash;
  hash.Add(path);
  return hash.Value();
}

RecordKey KeyOf(uint64_t pathHash, const FileState& state) {
  uint64_t s = Mix(pathHash ^ state.written);
  s = Mix(s ^ state.size);
  s = Mix(s ^ state.created);
  const uint64_t path40 = pathHash >> 24;
  const uint64_t state55 = s >> 9;
  const uint64_t high = (path40 << 24) | (state55 >> 31);
  const uint32_t low = static_cast<uint32_t>(state55 & 0x7fffffffu) << 1;
  return RecordKey{{static_cast<uint32_t>(high >> 32), static_cast<uint32_t>(high), low}};
}

bool KeyBefore(const RecordKey& a, const RecordKey& b) {
  const uint64_t ha = High(a), hb = High(b);
  return ha != hb ? ha < hb : Low(a) < Low(b);
}

bool SameKey(const RecordKey& a, const RecordKey& b) { return High(a) == High(b) && Low(a) == Low(b); }

DriveRecord::DriveRecord(std::vector<RecordKey> keys, uint64_t lookTicks)
    : keys_(std::move(keys)), lookTicks_(lookTicks) {
  for (RecordKey& k : keys_) k.words[2] &= ~kMarkBit;
  std::sort(keys_.begin(), keys_.end(), KeyBefore);
}

// Reads a record file block by block, keeping what its checksums vouch for.
class RecordReader {
 public:
  static RecordLoad Read(const std::wstring& path, uint64_t nowTicks) {
    RecordLoad load;
    UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        load.condition = RecordCondition::kUnreadable;
        load.error = error;
      }
      return load;
    }
    unsigned char header[kRecordHeaderBytes];
    DWORD got = 0;
    if (!ReadExactly(file.get(), header, sizeof header, &got)) return Unreadable(LastErrorOr(ERROR_READ_FAULT));
    load.condition = RecordCondition::kDamaged;
    if (got != sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) return load;
    if (Get64(header + kAtHeaderSum) != Checksum(header, kAtHeaderSum, 0)) return load;
    if (Get32(header + kAtVersion) != kRecordVersion || Get32(header + kAtKeyBytes) != kRecordKeyBytes ||
        Get32(header + kAtBlockKeys) != kRecordBlockKeys) {
      return load;
    }
    const uint64_t count = Get64(header + kAtCount);
    const uint64_t lookTicks = Get64(header + kAtLookTicks);
    if (count > kMostKeys) return load;
    LARGE_INTEGER fileBytes{};
    GetFileSizeEx(file.get(), &fileBytes);
    const uint64_t blocks = (count + kRecordBlockKeys - 1) / kRecordBlockKeys;

    DriveRecord& record = load.record;
    record.lookTicks_ = lookTicks;
    // A truncated file holds fewer keys than its header counts.
    record.keys_.reserve(static_cast<size_t>(std::min<uint64_t>(count, fileBytes.QuadPart / kRecordKeyBytes)));
    std::vector<unsigned char> block(kRecordBlockKeys * kRecordKeyBytes + 8);
    bool atEnd = false;
    for (uint64_t b = 0; b < blocks; ++b) {
      const uint64_t keys = std::min<uint64_t>(kRecordBlockKeys, count - b * kRecordBlockKeys);
      const DWORD bytes = static_cast<DWORD>(keys * kRecordKeyBytes + 8);
      if (!atEnd && !ReadExactly(file.get(), block.data(), bytes, &got))
        return Unreadable(LastErrorOr(ERROR_READ_FAULT));
      if (atEnd || got != bytes) {
        atEnd = true;
        Lose(record);
        ++load.damagedBlocks;
        continue;
      }
      const size_t keyBytes = bytes - 8;
      if (Get64(block.data() + keyBytes) != Checksum(block.data(), keyBytes, b + 1)) {
        Lose(record);
        ++load.damagedBlocks;
        continue;
      }
      const size_t first = record.keys_.size();
      record.keys_.resize(first + static_cast<size_t>(keys));
      std::memcpy(record.keys_.data() + first, block.data(), keyBytes);
      for (size_t i = first; i < record.keys_.size(); ++i) {
        record.keys_[i].words[2] &= ~kMarkBit;
        // Keys vouched for by their checksum but out of order were written wrongly: trust none.
        if (i > 0 && KeyBefore(record.keys_[i], record.keys_[i - 1])) {
          load.record = DriveRecord();
          load.damagedBlocks = 0;
          return load;
        }
      }
    }
    load.condition = load.damagedBlocks ? RecordCondition::kPartlyDamaged : RecordCondition::kWhole;
    // A clock that was ahead, or was set back: the keys hold no time and still compare.
    if (lookTicks > nowTicks + kRecordAheadToleranceTicks) {
      load.condition = RecordCondition::kFromFuture;
      load.lookTicks = lookTicks;
    }
    return load;
  }

 private:
  static RecordLoad Unreadable(DWORD error) {
    RecordLoad load;
    load.condition = RecordCondition::kUnreadable;
    load.error = error;
    return load;
  }

  // The keys of a lost block lay between the last key kept and the next one.
  static void Lose(DriveRecord& record) {
    const size_t at = record.keys_.size();
    if (record.gaps_.empty() || record.gaps_.back() != at) record.gaps_.push_back(at);
  }
};

std::wstring DriveRecordPath(const std::wstring& configFolder, wchar_t letter) {
  return configFolder + L"\\look-" + static_cast<wchar_t>(towupper(letter)) + L".rec";
}

RecordLoad LoadDriveRecord(const std::wstring& path, uint64_t nowTicks) { return RecordReader::Read(path, nowTicks); }

RecordFileWriter::~RecordFileWriter() {
  if (file_) Fail(ERROR_CANCELLED);
}

DWORD RecordFileWriter::Fail(DWORD error) {
  if (error_ == 0) error_ = error;
  if (file_) {
    file_.reset();
    DeleteFileW(temporary_.c_str());
  }
  return error_;
}

DWORD RecordFileWriter::Begin(const std::wstring& path, uint64_t count, uint64_t lookTicks) {
  path_ = WidePath(path).ForPlatform();
  temporary_ = WidePath(path + L".tmp").ForPlatform();
  expected_ = count;
  file_.reset(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_) {
    error_ = LastErrorOr(ERROR_OPEN_FAILED);
    return error_;
  }
  unsigned char header[kRecordHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  Put32(header + kAtVersion, kRecordVersion);
  Put32(header + kAtKeyBytes, kRecordKeyBytes);
  Put32(header + kAtBlockKeys, kRecordBlockKeys);
  Put64(header + kAtCount, count);
  Put64(header + kAtLookTicks, lookTicks);
  Put64(header + kAtHeaderSum, Checksum(header, kAtHeaderSum, 0));
  if (!WriteAll(file_.get(), header, sizeof header)) return Fail(LastErrorOr(ERROR_WRITE_FAULT));
  pending_.reserve(kRecordBlockKeys + 1);
  return 0;
}

DWORD RecordFileWriter::WriteBlock() {
  const size_t keyBytes = pending_.size() * kRecordKeyBytes;
  unsigned char sum[8];
  Put64(sum, Checksum(pending_.data(), keyBytes, ++block_));
  if (!WriteAll(file_.get(), pending_.data(), keyBytes) || !WriteAll(file_.get(), sum, sizeof sum)) {
    return Fail(LastErrorOr(ERROR_WRITE_FAULT));
  }
  pending_.clear();
  return 0;
}

DWORD RecordFileWriter::Put(const RecordKey* keys, size_t n) {
  if (error_ != 0 || !file_) return error_ ? error_ : ERROR_INVALID_HANDLE;
  for (size_t i = 0; i < n; ++i) {
    RecordKey key = keys[i];
    key.words[2] &= ~kMarkBit;
    pending_.push_back(key);
    if (pending_.size() == kRecordBlockKeys && WriteBlock() != 0) return error_;
  }
  written_ += n;
  return 0;
}

DWORD RecordFileWriter::End() {
  if (error_ != 0 || !file_) return error_ ? error_ : ERROR_INVALID_HANDLE;
  if (written_ != expected_) return Fail(ERROR_INVALID_DATA);
  if (!pending_.empty() && WriteBlock() != 0) return error_;
  if (!FlushFileBuffers(file_.get())) return Fail(LastErrorOr(ERROR_WRITE_FAULT));
  const bool closed = file_.reset();
  if (!closed || !MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = LastErrorOr(ERROR_WRITE_FAULT);
    DeleteFileW(temporary_.c_str());
  }
  return error_;
}

DWORD SaveDriveRecord(const std::wstring& path, const DriveRecord& record) {
  RecordFileWriter writer;
  DWORD error = writer.Begin(path, record.size(), record.lookTicks());
  if (error == 0) error = writer.Put(record.keys().data(), record.size());
  if (error == 0) error = writer.End();
  return error;
}
