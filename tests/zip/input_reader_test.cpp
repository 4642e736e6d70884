// The member's input: counts, the Zip CRC-32, and failed reads.
#include "input_reader.h"

#include <gtest/gtest.h>

#include "deflate_test_util.h"
#include "handles.h"

namespace {

class InputReaderTest : public ::testing::Test {
 protected:
  HFILE open_with(const std::vector<uint8_t>& bytes) {
    path_ = testutil::t_path("input.bin");
    EXPECT_TRUE(testutil::write_file(path_, bytes));
    handle_.reset(_lopen(path_.c_str(), OF_READ));
    EXPECT_NE(handle_.get(), HFILE_ERROR);
    return handle_.get();
  }
  void TearDown() override {
    handle_.reset();
    DeleteFileA(path_.c_str());
  }
  std::string path_;
  UniqueHFile handle_;
  input_reader& in_ = testutil::state().input;
};

using testutil::reference_crc;

TEST_F(InputReaderTest, CrcAndCountOfKnownInputs) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t crc;
  };
  const std::string check = "123456789";
  const Case cases[] = {
      {"empty", {}, 0x00000000u},
      {"check string", std::vector<uint8_t>(check.begin(), check.end()), 0xCBF43926u},
      {"one zero byte", {0}, 0xD202EF8Du},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_begin(in_, open_with(c.bytes));
    uint8_t buf[64];
    uint32_t total = 0, got;
    while ((got = read_input(in_, buf, sizeof buf)) != 0) total += got;
    EXPECT_EQ(total, c.bytes.size());
    EXPECT_EQ(input_byte_count(in_), c.bytes.size());
    EXPECT_EQ(input_crc32(in_), c.crc);
    EXPECT_FALSE(input_read_failed(in_));
    handle_.reset();
  }
}

TEST_F(InputReaderTest, PiecesAddUpAndEachMemberStartsAfresh) {
  std::vector<uint8_t> bytes = testutil::random_bytes(200000, 11);
  input_begin(in_, open_with(bytes));
  std::vector<uint8_t> seen;
  uint8_t buf[7777];
  uint32_t got;
  while ((got = read_input(in_, buf, sizeof buf)) != 0) seen.insert(seen.end(), buf, buf + got);
  EXPECT_EQ(seen, bytes);
  EXPECT_EQ(input_crc32(in_), reference_crc(bytes));
  EXPECT_EQ(input_byte_count(in_), 200000u);
  handle_.reset();

  input_begin(in_, open_with({'a', 'b', 'c'}));
  EXPECT_EQ(input_byte_count(in_), 0u);
  EXPECT_EQ(read_input(in_, buf, sizeof buf), 3u);
  EXPECT_EQ(input_crc32(in_), reference_crc({'a', 'b', 'c'}));
}

TEST_F(InputReaderTest, FailedReadIsNeitherCountedNorTakenForTheEnd) {
  open_with({1, 2, 3, 4});
  handle_.reset();
  handle_.reset(_lopen(path_.c_str(), OF_WRITE));  // open for writing only: reads fail
  ASSERT_NE(handle_.get(), HFILE_ERROR);
  input_begin(in_, handle_.get());
  uint8_t buf[16];
  EXPECT_EQ(read_input(in_, buf, sizeof buf), 0u);
  EXPECT_TRUE(input_read_failed(in_));
  EXPECT_EQ(input_byte_count(in_), 0u);
  EXPECT_EQ(input_crc32(in_), 0u) << "nothing was added";
}

}  // namespace
