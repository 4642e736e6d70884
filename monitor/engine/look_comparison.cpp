#include "look_comparison.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kMarkBit = 1;

// Merges sorted other into the first count keys of into (sorted), from the back, so that into's own
// keys are never overwritten before they are read. Requires: into.size() == count + other.size().
void MergeFromBack(std::vector<RecordKey>& into, size_t count, const std::vector<RecordKey>& other) {
  size_t i = count, j = other.size(), k = into.size();
  while (j > 0) {
    if (i > 0 && KeyBefore(other[j - 1], into[i - 1])) {
      into[--k] = into[--i];
    } else {
      into[--k] = other[--j];
    }
  }
}

}  // namespace

LookComparison::LookComparison(DriveRecord previous, bool usable) : previous_(std::move(previous)), usable_(usable) {
  if (!usable_) previous_ = DriveRecord();
}

LookVerdict LookComparison::Judge(uint64_t pathHash, const FileState& state) {
  const RecordKey key = KeyOf(pathHash, state);
  std::vector<RecordKey>& keys = previous_.keys_;
  auto at = std::lower_bound(keys.begin(), keys.end(), key, KeyBefore);
  if (usable_ && at != keys.end() && SameKey(*at, key)) {
    // Two files may share a key only by a hash collision; each marks one entry while one is left.
    while (at + 1 != keys.end() && (at->words[2] & kMarkBit) && SameKey(at[1], key)) ++at;
    at->words[2] |= kMarkBit;
    return LookVerdict::kSame;
  }
  met_.push_back(key);
  const std::vector<size_t>& gaps = previous_.gaps_;
  if (!usable_ || std::binary_search(gaps.begin(), gaps.end(), static_cast<size_t>(at - keys.begin()))) {
    ++unjudged_;
    return LookVerdict::kUnjudged;
  }
  ++changed_;
  return LookVerdict::kChanged;
}

DriveRecord LookComparison::Finish(uint64_t lookTicks, bool keepUnseen) {
  std::vector<RecordKey> keys = std::move(previous_.keys_);
  previous_ = DriveRecord();
  size_t kept = 0;
  for (RecordKey& key : keys) {
    if (!keepUnseen && !(key.words[2] & kMarkBit)) continue;
    key.words[2] &= ~kMarkBit;
    keys[kept++] = key;
  }
  std::sort(met_.begin(), met_.end(), KeyBefore);
  const size_t total = kept + met_.size();
  DriveRecord result;
  result.lookTicks_ = lookTicks;
  if (kept == 0) {
    // A first look, or nothing left of the last one: the keys met are the record.
    keys = std::vector<RecordKey>();
    result.keys_ = std::move(met_);
  } else {
    // Merged in whichever buffer has the room, so that a look needs no third copy of the keys.
    if (keys.capacity() >= total || met_.capacity() < total) {
      keys.resize(total);
      MergeFromBack(keys, kept, met_);
      result.keys_ = std::move(keys);
    } else {
      const size_t metCount = met_.size();
      keys.resize(kept);
      met_.resize(total);
      MergeFromBack(met_, metCount, keys);
      result.keys_ = std::move(met_);
    }
  }
  met_ = std::vector<RecordKey>();
  return result;
}
