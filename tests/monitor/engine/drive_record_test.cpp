#include "drive_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "look_fixture.h"

namespace {

const std::wstring kFolder = L"T:\\DriveRecord";

std::vector<RecordKey> RandomKeys(size_t count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<RecordKey> keys;
  for (size_t i = 0; i < count; ++i) {
    FileState state{random(), random(), random() % 100000};
    keys.push_back(KeyOf(random(), state));
  }
  return keys;
}

bool SameKeys(const std::vector<RecordKey>& expected, const std::vector<RecordKey>& actual) {
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!SameKey(expected[i], actual[i])) return false;
  }
  return true;
}

std::string ReadBytes(const std::wstring& path) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  while (file && ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  ASSERT_TRUE(file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

TEST(RecordKeys, ThePathHashIgnoresCaseAndPiecesButNotTheText) {
  const uint64_t whole = PathHashOf(L"C:\\Ordner\\Größe.txt");
  RecordPathHash pieces;
  pieces.Add(L"c:\\ORDNER");
  pieces.Add(L"\\", 1);
  pieces.Add(L"gRÖSSE.TXT");
  EXPECT_NE(whole, pieces.Value()) << "ß and SS are different names";
  RecordPathHash samePieces;
  samePieces.Add(L"c:\\ORDNER");
  samePieces.Add(L"\\gröSSE.TXT");
  EXPECT_NE(whole, samePieces.Value());
  RecordPathHash upper;
  upper.Add(L"C:\\ORDNER\\");
  upper.Add(L"GRÖßE.TXT");
  EXPECT_EQ(whole, upper.Value());
  EXPECT_NE(whole, PathHashOf(L"C:\\Ordner\\Größe.txt2"));
  EXPECT_NE(whole, PathHashOf(L"D:\\Ordner\\Größe.txt"));
  // Long texts are upper-cased in chunks: the hash does not depend on where they end.
  const std::wstring longPath = L"C:\\" + std::wstring(700, L'ä') + L"\\x";
  RecordPathHash chunks;
  chunks.Add(longPath.substr(0, 300));
  chunks.Add(longPath.substr(300));
  EXPECT_EQ(PathHashOf(longPath), chunks.Value());
  EXPECT_EQ(PathHashOf(longPath), PathHashOf(L"c:\\" + std::wstring(700, L'Ä') + L"\\X"));
}

TEST(RecordKeys, EachOfTheStatesFieldsAndThePathChangeTheKey) {
  const uint64_t path = PathHashOf(L"C:\\a.txt");
  const FileState base{133000000000000000ull, 132000000000000000ull, 4096};
  const RecordKey key = KeyOf(path, base);
  EXPECT_TRUE(SameKey(key, KeyOf(path, base)));
  struct Case {
    const char* what;
    uint64_t path;
    FileState state;
  } cases[] = {
      {"last write a tick later", path, {base.written + 1, base.created, base.size}},
      {"last write a year earlier", path, {base.written - 365 * kTicksPerDay, base.created, base.size}},
      {"created a tick earlier", path, {base.written, base.created - 1, base.size}},
      {"a byte longer", path, {base.written, base.created, base.size + 1}},
      {"another path", PathHashOf(L"C:\\b.txt"), base},
      {"write and creation swapped", path, {base.created, base.written, base.size}},
  };
  for (const Case& c : cases) EXPECT_FALSE(SameKey(key, KeyOf(c.path, c.state))) << c.what;
}

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    look::RemoveTree(kFolder);
    look::MakeFolders(kFolder);
  }
  const std::wstring path_ = DriveRecordPath(kFolder, L't');
  const uint64_t now_ = look::NowTicks();
};

TEST_F(RecordFile, IsNamedAfterItsDriveAndReadsBackAsWritten) {
  EXPECT_EQ(kFolder + L"\\look-T.rec", path_);
  for (size_t count : {size_t(0), size_t(1), kRecordBlockKeys, kRecordBlockKeys * 2 + 17}) {
    const DriveRecord written(RandomKeys(count, static_cast<uint32_t>(count)), now_ - kTicksPerSecond);
    ASSERT_EQ(0u, SaveDriveRecord(path_, written)) << count;
    EXPECT_EQ(kRecordHeaderBytes + count * kRecordKeyBytes + (count + kRecordBlockKeys - 1) / kRecordBlockKeys * 8,
              ReadBytes(path_).size())
        << count;
    const RecordLoad load = LoadDriveRecord(path_, now_);
    EXPECT_EQ(RecordCondition::kWhole, load.condition) << count;
    EXPECT_EQ(written.lookTicks(), load.record.lookTicks()) << count;
    EXPECT_TRUE(SameKeys(written.keys(), load.record.keys())) << count;
    EXPECT_TRUE(load.record.gaps().empty()) << count;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((path_ + L".tmp").c_str())) << "no temporary file is left";
}

TEST_F(RecordFile, AMissingRecordIsAFirstLookAndAFailedWriteKeepsTheOldOne) {
  EXPECT_EQ(RecordCondition::kMissing, LoadDriveRecord(path_, now_).condition);
  EXPECT_EQ(RecordCondition::kMissing, LoadDriveRecord(kFolder + L"\\no folder\\look-T.rec", now_).condition);
  const DriveRecord old(RandomKeys(10, 1), now_);
  ASSERT_EQ(0u, SaveDriveRecord(path_, old));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND),
            SaveDriveRecord(kFolder + L"\\no folder\\look-T.rec", DriveRecord(RandomKeys(5, 2), now_)));
  // A temporary file in the way that cannot be replaced: the write fails, the old record stays.
  ASSERT_TRUE(CreateDirectoryW((path_ + L".tmp").c_str(), nullptr));
  EXPECT_NE(0u, SaveDriveRecord(path_, DriveRecord(RandomKeys(5, 3), now_)));
  const RecordLoad load = LoadDriveRecord(path_, now_);
  EXPECT_EQ(RecordCondition::kWhole, load.condition);
  EXPECT_TRUE(SameKeys(old.keys(), load.record.keys()));
}

// The record's layout, for the damages below.
constexpr size_t kBlockBytes = kRecordBlockKeys * kRecordKeyBytes + 8;
constexpr size_t kCount = kRecordBlockKeys * 3 + 100;  // three whole blocks and a short one
constexpr size_t kAtVersion = 8;
size_t BlockAt(size_t block) { return kRecordHeaderBytes + block * kBlockBytes; }

TEST_F(RecordFile, DamageCostsOnlyTheKeysOfTheBlocksItHits) {
  const DriveRecord written(RandomKeys(kCount, 7), now_);
  const std::vector<RecordKey>& all = written.keys();
  auto keysOf = [&](std::vector<int> blocks) {
    std::vector<RecordKey> kept;
    for (int b : blocks) {
      const size_t first = b * kRecordBlockKeys;
      const size_t last = std::min(kCount, first + kRecordBlockKeys);
      kept.insert(kept.end(), all.begin() + first, all.begin() + last);
    }
    return kept;
  };
  auto flip = [](size_t at) { return [at](std::string& b) { b[at] ^= 0x10; }; };
  auto cut = [](size_t length) { return [length](std::string& b) { b.resize(length); }; };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    RecordCondition condition;
    std::vector<int> blocksKept;
    std::vector<size_t> gaps;  // positions in the kept keys
    uint64_t damagedBlocks;
  } cases[] = {
      {"untouched", [](std::string&) {}, RecordCondition::kWhole, {0, 1, 2, 3}, {}, 0},
      {"a byte of the magic", flip(0), RecordCondition::kDamaged, {}, {}, 0},
      {"a byte of the count", flip(24), RecordCondition::kDamaged, {}, {}, 0},
      {"a byte of the header's checksum", flip(60), RecordCondition::kDamaged, {}, {}, 0},
      {"cut inside the header", cut(40), RecordCondition::kDamaged, {}, {}, 0},
      {"an empty file", cut(0), RecordCondition::kDamaged, {}, {}, 0},
      {"a key of the first block", flip(BlockAt(0) + 100), RecordCondition::kPartlyDamaged, {1, 2, 3}, {0}, 1},
      {"a key of the second block",
       flip(BlockAt(1) + 5),
       RecordCondition::kPartlyDamaged,
       {0, 2, 3},
       {kRecordBlockKeys},
       1},
      {"the checksum of the third block",
       flip(BlockAt(3) - 1),
       RecordCondition::kPartlyDamaged,
       {0, 1, 3},
       {2 * kRecordBlockKeys},
       1},
      {"two blocks side by side",
       [](std::string& b) { b[BlockAt(1)] ^= 1, b[BlockAt(2)] ^= 1; },
       RecordCondition::kPartlyDamaged,
       {0, 3},
       {kRecordBlockKeys},
       2},
      {"cut inside the last block",
       cut(BlockAt(3) + 50),
       RecordCondition::kPartlyDamaged,
       {0, 1, 2},
       {3 * kRecordBlockKeys},
       1},
      {"cut inside the second block",
       cut(BlockAt(1) + 50),
       RecordCondition::kPartlyDamaged,
       {0},
       {kRecordBlockKeys},
       3},
      {"cut after the header", cut(kRecordHeaderBytes), RecordCondition::kPartlyDamaged, {}, {0}, 4},
      {"bytes added after the end", [](std::string& b) { b += "tail"; }, RecordCondition::kWhole, {0, 1, 2, 3}, {}, 0},
  };
  ASSERT_EQ(0u, SaveDriveRecord(path_, written));
  const std::string original = ReadBytes(path_);
  for (const Case& c : cases) {
    std::string bytes = original;
    c.damage(bytes);
    WriteBytes(path_, bytes);
    const RecordLoad load = LoadDriveRecord(path_, now_);
    EXPECT_EQ(c.condition, load.condition) << c.what;
    EXPECT_EQ(c.condition == RecordCondition::kWhole || c.condition == RecordCondition::kPartlyDamaged, load.usable())
        << c.what;
    EXPECT_TRUE(SameKeys(keysOf(c.blocksKept), load.record.keys())) << c.what;
    EXPECT_EQ(c.gaps, load.record.gaps()) << c.what;
    EXPECT_EQ(c.damagedBlocks, load.damagedBlocks) << c.what;
  }
}

// A record from the future is told, and its keys still serve; one of another version is refused.
TEST_F(RecordFile, ARecordFromTheFutureIsToldAndOneOfAnotherVersionRefused) {
  struct Case {
    const char* what;
    int64_t aheadTicks;
    RecordCondition condition;
  } cases[] = {
      {"written a second ago", -static_cast<int64_t>(kTicksPerSecond), RecordCondition::kWhole},
      {"written a minute ahead of the clock", 60 * static_cast<int64_t>(kTicksPerSecond), RecordCondition::kWhole},
      {"written a day ahead", static_cast<int64_t>(kTicksPerDay), RecordCondition::kFromFuture},
      {"written ten years ahead", 3650 * static_cast<int64_t>(kTicksPerDay), RecordCondition::kFromFuture},
  };
  for (const Case& c : cases) {
    const uint64_t when = now_ + c.aheadTicks;
    ASSERT_EQ(0u, SaveDriveRecord(path_, DriveRecord(RandomKeys(20, 5), when)));
    const RecordLoad load = LoadDriveRecord(path_, now_);
    EXPECT_EQ(c.condition, load.condition) << c.what;
    if (c.condition == RecordCondition::kFromFuture) {
      EXPECT_EQ(when, load.lookTicks) << c.what;
      EXPECT_EQ(20u, load.record.size()) << c.what;
      EXPECT_TRUE(load.usable()) << c.what;
    }
  }
  // A header changed in its version alone (a later version's record) is not read.
  ASSERT_EQ(0u, SaveDriveRecord(path_, DriveRecord(RandomKeys(20, 5), now_)));
  std::string bytes = ReadBytes(path_);
  bytes[kAtVersion] = 2;
  WriteBytes(path_, bytes);
  EXPECT_EQ(RecordCondition::kDamaged, LoadDriveRecord(path_, now_).condition);
}

TEST_F(RecordFile, ABlockInAnotherPlaceIsDamage) {
  // Each block's checksum is seeded by its place: two good blocks swapped are both lost, not read in
  // the wrong order.
  ASSERT_EQ(0u, SaveDriveRecord(path_, DriveRecord(RandomKeys(kRecordBlockKeys * 2, 9), now_)));
  const std::string bytes = ReadBytes(path_);
  WriteBytes(path_, bytes.substr(0, BlockAt(0)) + bytes.substr(BlockAt(1), kBlockBytes) +
                        bytes.substr(BlockAt(0), kBlockBytes));
  const RecordLoad load = LoadDriveRecord(path_, now_);
  EXPECT_EQ(RecordCondition::kPartlyDamaged, load.condition);
  EXPECT_EQ(2u, load.damagedBlocks);
  EXPECT_EQ(0u, load.record.size());
}

}  // namespace
