#include "look_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "look_fixture.h"

namespace {

// Files as the comparison sees them: a path hash and a state.
using Files = std::map<uint64_t, FileState>;

Files RandomFiles(size_t count, std::mt19937_64& random) {
  Files files;
  while (files.size() < count) files[random()] = FileState{random(), random(), random() % 1000000};
  return files;
}

std::vector<RecordKey> SortedKeys(const Files& files) {
  std::vector<RecordKey> keys;
  for (const auto& [path, state] : files) keys.push_back(KeyOf(path, state));
  std::sort(keys.begin(), keys.end(), KeyBefore);
  return keys;
}

bool SameKeys(const std::vector<RecordKey>& expected, const std::vector<RecordKey>& actual) {
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!SameKey(expected[i], actual[i])) return false;
  }
  return true;
}

bool Holds(const Files& files, uint64_t path, const FileState& state) {
  auto it = files.find(path);
  return it != files.end() && it->second.written == state.written && it->second.size == state.size &&
         it->second.created == state.created;
}

// The next look's files: of the last look's, some kept as they were, some with one field changed
// (in either direction), some gone; and some new.
Files NextLook(const Files& last, int keptPercent, int changedPercent, size_t added, std::mt19937_64& random) {
  Files next;
  int field = 0;
  for (const auto& [path, state] : last) {
    const int roll = static_cast<int>(random() % 100);
    if (roll < keptPercent) {
      next[path] = state;
    } else if (roll < keptPercent + changedPercent) {
      FileState changed = state;
      switch (field++ % 4) {
        case 0:
          changed.written -= 10 * kTicksPerDay;
          break;  // touched to an older date
        case 1:
          changed.written += 1;
          break;
        case 2:
          changed.size += 1;
          break;
        case 3:
          changed.created -= 1;
          break;
      }
      next[path] = changed;
    }
  }
  Files fresh = RandomFiles(added, random);
  next.insert(fresh.begin(), fresh.end());
  return next;
}

TEST(LookComparison, JudgesEveryFileAndLeavesTheRecordOfWhatItMet) {
  struct Case {
    const char* what;
    size_t lastCount;
    int keptPercent, changedPercent;
    size_t added;
  } cases[] = {
      {"nothing changed", 5000, 100, 0, 0},        {"a tenth changed, a few new, a few gone", 5000, 88, 10, 50},
      {"most gone, many new", 5000, 5, 5, 8000},   {"everything new", 3000, 0, 0, 3000},
      {"a first record of nothing", 0, 0, 0, 200}, {"everything gone", 2000, 0, 0, 0},
  };
  std::mt19937_64 random(25);
  for (const Case& c : cases) {
    for (bool keepUnseen : {false, true}) {
      const Files last = RandomFiles(c.lastCount, random);
      const Files next = NextLook(last, c.keptPercent, c.changedPercent, c.added, random);
      LookComparison comparison(DriveRecord(SortedKeys(last), 1), true);
      uint64_t changed = 0;
      for (const auto& [path, state] : next) {
        const LookVerdict verdict = comparison.Judge(path, state);
        const LookVerdict expected = Holds(last, path, state) ? LookVerdict::kSame : LookVerdict::kChanged;
        ASSERT_EQ(expected, verdict) << c.what;
        changed += verdict == LookVerdict::kChanged;
      }
      EXPECT_EQ(changed, comparison.changed()) << c.what;
      EXPECT_EQ(0u, comparison.unjudged()) << c.what;
      Files expected = next;
      if (keepUnseen) {
        // Files not met keep their keys, beside the new keys of the changed ones.
        for (const auto& [path, state] : last) {
          if (!next.count(path)) expected[path] = state;
        }
      }
      std::vector<RecordKey> expectedKeys = SortedKeys(expected);
      if (keepUnseen) {
        for (const auto& [path, state] : last) {
          if (next.count(path) && !Holds(next, path, state)) expectedKeys.push_back(KeyOf(path, state));
        }
        std::sort(expectedKeys.begin(), expectedKeys.end(), KeyBefore);
      }
      const DriveRecord record = comparison.Finish(77, keepUnseen);
      EXPECT_EQ(77u, record.lookTicks()) << c.what;
      EXPECT_TRUE(SameKeys(expectedKeys, record.keys())) << c.what << (keepUnseen ? ", unseen kept" : "");
      // The next look over the same files finds nothing.
      LookComparison again(record, true);
      for (const auto& [path, state] : next) EXPECT_EQ(LookVerdict::kSame, again.Judge(path, state)) << c.what;
    }
  }
}

TEST(LookComparison, WithoutARecordNothingIsJudgedAndEverythingRecorded) {
  std::mt19937_64 random(3);
  const Files files = RandomFiles(1000, random);
  // An unusable record's keys are not consulted, even where they would match.
  LookComparison comparison(DriveRecord(SortedKeys(files), 1), false);
  for (const auto& [path, state] : files) EXPECT_EQ(LookVerdict::kUnjudged, comparison.Judge(path, state));
  EXPECT_EQ(1000u, comparison.unjudged());
  EXPECT_EQ(0u, comparison.changed());
  EXPECT_TRUE(SameKeys(SortedKeys(files), comparison.Finish(2, false).keys()));
}

TEST(LookComparison, OnlyKeysWhereADamagedBlockLostItsKeysGoUnjudged) {
  const std::wstring folder = L"T:\\LookComparison";
  look::RemoveTree(folder);
  look::MakeFolders(folder);
  const std::wstring file = folder + L"\\look-T.rec";
  std::mt19937_64 random(11);
  const Files last = RandomFiles(kRecordBlockKeys * 3, random);
  const std::vector<RecordKey> all = SortedKeys(last);
  ASSERT_EQ(0u, SaveDriveRecord(file, DriveRecord(all, 1)));
  {
    // Damage a key of the middle block.
    UniqueFile f(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f.valid());
    const LONG at = static_cast<LONG>(kRecordHeaderBytes + (kRecordBlockKeys * kRecordKeyBytes + 8) + 40);
    SetFilePointer(f.get(), at, nullptr, FILE_BEGIN);
    char byte = 0x5a;
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(f.get(), &byte, 1, &n, nullptr));
  }
  RecordLoad load = LoadDriveRecord(file, 2);
  ASSERT_EQ(RecordCondition::kPartlyDamaged, load.condition);
  const RecordKey lastKept = all[kRecordBlockKeys - 1], nextKept = all[2 * kRecordBlockKeys];
  auto inLostRange = [&](const RecordKey& k) { return KeyBefore(lastKept, k) && KeyBefore(k, nextKept); };

  const Files next = NextLook(last, 60, 40, 3000, random);
  LookComparison comparison(std::move(load.record), true);
  uint64_t unjudged = 0, changed = 0;
  for (const auto& [path, state] : next) {
    const RecordKey key = KeyOf(path, state);
    LookVerdict expected = LookVerdict::kChanged;
    if (inLostRange(key)) {
      expected = LookVerdict::kUnjudged;
    } else if (Holds(last, path, state)) {
      expected = LookVerdict::kSame;
    }
    ASSERT_EQ(expected, comparison.Judge(path, state));
    unjudged += expected == LookVerdict::kUnjudged;
    changed += expected == LookVerdict::kChanged;
  }
  EXPECT_LT(0u, unjudged) << "some files fall where the keys were lost";
  EXPECT_LT(0u, changed) << "the others are judged";
  EXPECT_EQ(unjudged, comparison.unjudged());
  // The new record holds every file met, so the next look judges all of them again.
  EXPECT_TRUE(SameKeys(SortedKeys(next), comparison.Finish(3, false).keys()));
  look::RemoveTree(folder);
}

}  // namespace
