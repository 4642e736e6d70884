#include "look_comparison.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace {

constexpr uint32_t kMarkBit = 1;
constexpr size_t kChunkKeys = 4096;
constexpr size_t kEmitKeys = 4096;

struct Cursor {
  const RecordKey* at;
  const RecordKey* end;
};

struct LaterCursor {
  bool operator()(const Cursor& a, const Cursor& b) const { return KeyBefore(*b.at, *a.at); }
};

}  // namespace

LookComparison::LookComparison(DriveRecord previous, bool usable) : previous_(std::move(previous)), usable_(usable) {
  if (!usable_) previous_ = DriveRecord();
}

LookVerdict LookComparison::Judge(uint64_t pathHash, const FileState& state) {
  const RecordKey key = KeyOf(pathHash, state);
  std::vector<RecordKey>& keys = previous_.keys_;
  auto at = std::lower_bound(keys.begin(), keys.end(), key, KeyBefore);
  if (at != keys.end() && SameKey(*at, key)) {
    // Two files share a key only by a hash collision; each marks one entry while one is left.
    while (at + 1 != keys.end() && (at->words[2] & kMarkBit) && SameKey(at[1], key)) ++at;
    at->words[2] |= kMarkBit;
    return LookVerdict::kSame;
  }
  if (met_.empty() || met_.back().size() == kChunkKeys) {
    met_.emplace_back();
    met_.back().reserve(kChunkKeys);
  }
  met_.back().push_back(key);
  const std::vector<size_t>& gaps = previous_.gaps_;
  if (!usable_ || std::binary_search(gaps.begin(), gaps.end(), static_cast<size_t>(at - keys.begin()))) {
    ++unjudged_;
    return LookVerdict::kUnjudged;
  }
  ++changed_;
  return LookVerdict::kChanged;
}

size_t LookComparison::MemoryBytes() const {
  size_t bytes = previous_.MemoryBytes() + met_.capacity() * sizeof(std::vector<RecordKey>);
  for (const std::vector<RecordKey>& chunk : met_) bytes += chunk.capacity() * sizeof(RecordKey);
  return bytes;
}

uint64_t LookComparison::Settle(bool keepUnseen) {
  std::vector<RecordKey>& keys = previous_.keys_;
  kept_ = 0;
  for (RecordKey& key : keys) {
    if (!keepUnseen && !(key.words[2] & kMarkBit)) continue;
    key.words[2] &= ~kMarkBit;
    keys[kept_++] = key;
  }
  uint64_t count = kept_;
  for (std::vector<RecordKey>& chunk : met_) {
    std::sort(chunk.begin(), chunk.end(), KeyBefore);
    count += chunk.size();
  }
  return count;
}

void LookComparison::Emit(const std::function<bool(const RecordKey*, size_t)>& put) {
  std::priority_queue<Cursor, std::vector<Cursor>, LaterCursor> next;
  const RecordKey* keys = previous_.keys_.data();
  if (kept_ > 0) next.push({keys, keys + kept_});
  for (const std::vector<RecordKey>& chunk : met_) {
    if (!chunk.empty()) next.push({chunk.data(), chunk.data() + chunk.size()});
  }
  std::vector<RecordKey> run;
  run.reserve(kEmitKeys);
  while (!next.empty()) {
    Cursor c = next.top();
    next.pop();
    // Take from this source while it stays ahead of every other one.
    const RecordKey* limit = next.empty() ? nullptr : next.top().at;
    do {
      run.push_back(*c.at++);
      if (run.size() == kEmitKeys) {
        if (!put(run.data(), run.size())) return;
        run.clear();
      }
    } while (c.at != c.end && (!limit || !KeyBefore(*limit, *c.at)));
    if (c.at != c.end) next.push(c);
  }
  if (!run.empty()) put(run.data(), run.size());
}

DWORD LookComparison::FinishInto(const std::wstring& recordFile, uint64_t lookTicks, bool keepUnseen, uint64_t* files) {
  RecordFileWriter writer;
  const uint64_t count = Settle(keepUnseen);
  if (files) *files = count;
  DWORD error = writer.Begin(recordFile, count, lookTicks);
  if (error == 0) {
    Emit([&](const RecordKey* keys, size_t n) { return (error = writer.Put(keys, n)) == 0; });
  }
  if (error == 0) error = writer.End();
  previous_ = DriveRecord();
  met_.clear();
  return error;
}

DriveRecord LookComparison::Finish(uint64_t lookTicks, bool keepUnseen) {
  std::vector<RecordKey> keys;
  keys.reserve(static_cast<size_t>(Settle(keepUnseen)));
  Emit([&](const RecordKey* run, size_t n) {
    keys.insert(keys.end(), run, run + n);
    return true;
  });
  previous_ = DriveRecord();
  met_.clear();
  return DriveRecord(std::move(keys), lookTicks);
}
