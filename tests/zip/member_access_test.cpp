// Listing and extracting members, and the read-back check: one table of damages applied to an archive
// of real members, each with the status it must give and the target left as it was on failure.
#include "member_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "code_pages.h"
#include "deflate_test_util.h"
#include "handles.h"
#include "member_verify.h"
#include "zip_exports.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

// Field offsets inside the records.
constexpr size_t kLocalFlags = 6;
constexpr size_t kLocalMethod = 8;
constexpr size_t kLocalTime = 10;
constexpr size_t kLocalCrc = 14;
constexpr size_t kLocalSize = 22;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalData = 30;  // then the name
constexpr size_t kCentralFlags = 8;
constexpr size_t kCentralMethod = 10;
constexpr size_t kCentralTime = 12;
constexpr size_t kCentralCrc = 16;
constexpr size_t kCentralSize = 24;

constexpr uint32_t kTimeDate = 0x5B96A3C4;  // 2025-12-22 20:30:08

struct source_member {
  std::string name;  // as stored, with slashes
  bytes original;
};

std::vector<source_member> sources() {
  return {{"C/a.txt", text("a small stored member")},
          {"C/Data/report.doc", testutil::text_bytes(150000, 3)},
          {"C/Data/noise.bin", testutil::random_bytes(70000, 4)},
          {"C/empty.txt", {}}};
}

const size_t kStored = 0, kDeflated = 1, kNoise = 2, kEmpty = 3;

// An archive of the sources: the first stored as it is, the others through the encoder.
bytes build_archive(layout* where) {
  std::vector<member> members;
  std::vector<source_member> src = sources();
  std::vector<testutil::Encoded> coded;
  for (size_t i = 0; i < src.size(); ++i) {
    member m;
    m.name = src[i].name;
    m.time_date = kTimeDate;
    if (i == kStored) {
      m.data = src[i].original;
    } else {
      testutil::Encoded e = testutil::encode(src[i].original, "member");
      m.data = e.data;
      m.method = e.method;
      m.version_needed = 20;
    }
    members.push_back(m);
  }
  layout l;
  bytes b = build(members, "", &l);
  // The fixture states CRC and size of the member data; a coded member's are those of the original.
  for (size_t i = 0; i < src.size(); ++i) {
    set32(b, l.local_at[i] + kLocalCrc, crc32_of(src[i].original));
    set32(b, l.local_at[i] + kLocalSize, static_cast<uint32_t>(src[i].original.size()));
    set32(b, l.central_at[i] + kCentralCrc, crc32_of(src[i].original));
    set32(b, l.central_at[i] + kCentralSize, static_cast<uint32_t>(src[i].original.size()));
  }
  if (where) *where = l;
  return b;
}

size_t data_at(const layout& l, size_t i) { return l.local_at[i] + kLocalData + sources()[i].name.size(); }

const std::string kArchive = drive_path("members.zip");
const std::string kFolder = drive_path("out");
const std::string kTarget = kFolder + "\\restored.doc";
const bytes kOldContent = text("what the target held before");

std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  UniqueFind f(FindFirstFileA((folder + "\\*").c_str(), &fd));
  if (!f) return names;
  do {
    if (fd.cFileName[0] != '.') names.push_back(fd.cFileName);
  } while (FindNextFileA(f.get(), &fd));
  return names;
}

class MemberAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(kFolder.c_str(), nullptr);
    for (const std::string& n : files_in(kFolder)) DeleteFileA((kFolder + "\\" + n).c_str());
    ASSERT_TRUE(write_file(kTarget, kOldContent));
  }
};

struct damage_case {
  const char* what;
  std::function<void(bytes&, const layout&)> damage;
  size_t member;  // which member is extracted
  int status;
};

void set_both16(bytes& b, const layout& l, size_t i, size_t local, size_t central, uint32_t v) {
  set16(b, l.local_at[i] + local, v);
  set16(b, l.central_at[i] + central, v);
}
void set_both32(bytes& b, const layout& l, size_t i, size_t local, size_t central, uint32_t v) {
  set32(b, l.local_at[i] + local, v);
  set32(b, l.central_at[i] + central, v);
}

const damage_case kDamages[] = {
    {"intact, stored", [](bytes&, const layout&) {}, kStored, kZipOk},
    {"intact, coded", [](bytes&, const layout&) {}, kDeflated, kZipOk},
    {"intact, incompressible", [](bytes&, const layout&) {}, kNoise, kZipOk},
    {"intact, empty", [](bytes&, const layout&) {}, kEmpty, kZipOk},
    {"coded data: a byte flipped in the middle",
     [](bytes& b, const layout& l) { b[(data_at(l, kDeflated) + l.member_end[kDeflated]) / 2] ^= 0x10; }, kDeflated,
     kZipDamaged},
    {"coded data: first byte flipped", [](bytes& b, const layout& l) { b[data_at(l, kDeflated)] ^= 0x04; }, kDeflated,
     kZipDamaged},
    {"stored data: a byte flipped", [](bytes& b, const layout& l) { b[data_at(l, kStored) + 3] ^= 1; }, kStored,
     kZipDamaged},
    {"other CRC-32 in both headers",
     [](bytes& b, const layout& l) {
       set_both32(b, l, kDeflated, kLocalCrc, kCentralCrc, get32(b, l.local_at[kDeflated] + kLocalCrc) ^ 1);
     },
     kDeflated, kZipDamaged},
    {"size one more in both headers",
     [](bytes& b, const layout& l) {
       set_both32(b, l, kDeflated, kLocalSize, kCentralSize, get32(b, l.local_at[kDeflated] + kLocalSize) + 1);
     },
     kDeflated, kZipDamaged},
    {"size one less in both headers",
     [](bytes& b, const layout& l) {
       set_both32(b, l, kDeflated, kLocalSize, kCentralSize, get32(b, l.local_at[kDeflated] + kLocalSize) - 1);
     },
     kDeflated, kZipDamaged},
    {"empty member said to hold a byte",
     [](bytes& b, const layout& l) { set_both32(b, l, kEmpty, kLocalSize, kCentralSize, 1); }, kEmpty, kZipDamaged},
    {"method 12 in both headers",
     [](bytes& b, const layout& l) { set_both16(b, l, kDeflated, kLocalMethod, kCentralMethod, 12); }, kDeflated,
     kZipUnsupportedMethod},
    {"encrypted flag in both headers",
     [](bytes& b, const layout& l) { set_both16(b, l, kStored, kLocalFlags, kCentralFlags, 1); }, kStored,
     kZipUnsupportedMethod},
    {"another member damaged: this one still extracts",
     [](bytes& b, const layout& l) { b[data_at(l, kDeflated) + 10] ^= 0xFF; }, kStored, kZipOk},
    {"local name differs: the central one holds", [](bytes& b, const layout& l) { b[l.local_at[kStored] + 31] = 'x'; },
     kStored, kZipOk},
    {"local name length differs: the data is read where the local header puts it",
     [](bytes& b, const layout& l) { set16(b, l.local_at[kStored] + kLocalNameLength, 6); }, kStored, kZipDamaged},
    {"no local header where the directory points", [](bytes& b, const layout& l) { b[l.local_at[kDeflated]] ^= 1; },
     kDeflated, kZipBadLayout},
    {"archive cut inside the directory", [](bytes& b, const layout& l) { b.resize(l.directory_at + 10); }, kStored,
     kZipShortRead},
    {"archive cut inside the last member", [](bytes& b, const layout& l) { b.resize(l.local_at[kEmpty] + 40); },
     kStored, kZipShortRead},
    {"archive of zero bytes: no archive", [](bytes& b, const layout&) { b.clear(); }, kStored, kZipShortRead},
    {"an empty archive: no such member",
     [](bytes& b, const layout&) {
       b.assign(22, 0);
       set32(b, 0, 0x06054B50);
     },
     kStored, kZipNotFound},
};

TEST_F(MemberAccess, ExtractionGivesWhatTheDamageTableSays) {
  for (const damage_case& c : kDamages) {
    SCOPED_TRACE(c.what);
    SetUp();
    layout l;
    bytes archive = build_archive(&l);
    c.damage(archive, l);
    ASSERT_TRUE(write_file(kArchive, archive));
    std::string name = sources()[c.member].name;
    EXPECT_EQ(c.status, extract_member(kArchive.c_str(), name.c_str(), kTarget.c_str()));
    if (c.status == kZipOk) {
      EXPECT_TRUE(read_file(kTarget) == sources()[c.member].original);
    } else {
      EXPECT_TRUE(read_file(kTarget) == kOldContent) << "the target is as it was";
    }
    EXPECT_EQ(std::vector<std::string>{"restored.doc"}, files_in(kFolder)) << "no temporary file is left";
  }
}

TEST_F(MemberAccess, ExtractedFileTakesTheMembersTime) {
  ASSERT_TRUE(write_file(kArchive, build_archive(nullptr)));
  ASSERT_EQ(kZipOk, extract_member(kArchive.c_str(), "C/Data/report.doc", kTarget.c_str()));
  WIN32_FILE_ATTRIBUTE_DATA a;
  ASSERT_TRUE(GetFileAttributesExA(kTarget.c_str(), GetFileExInfoStandard, &a));
  FILETIME local;
  WORD date = 0, time = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(&a.ftLastWriteTime, &local));
  ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
  EXPECT_EQ(kTimeDate, (static_cast<uint32_t>(date) << 16) | time);
}

TEST_F(MemberAccess, MemberWithoutAValidTimeStillExtracts) {
  layout l;
  bytes archive = build_archive(&l);
  set_both32(archive, l, kStored, kLocalTime, kCentralTime, 0x00000000);  // month 0, day 0
  ASSERT_TRUE(write_file(kArchive, archive));
  EXPECT_EQ(kZipOk, extract_member(kArchive.c_str(), "C/a.txt", kTarget.c_str()));
  EXPECT_TRUE(read_file(kTarget) == sources()[kStored].original);
}

TEST_F(MemberAccess, NamesMatchWithoutRegardToCaseOrSeparator) {
  ASSERT_TRUE(write_file(kArchive, build_archive(nullptr)));
  EXPECT_EQ(kZipOk, extract_member(kArchive.c_str(), "c\\DATA/Report.DOC", kTarget.c_str()));
  EXPECT_TRUE(read_file(kTarget) == sources()[kDeflated].original);
  EXPECT_EQ(kZipNotFound, extract_member(kArchive.c_str(), "C/Data/report.do", kTarget.c_str()));
  EXPECT_EQ(kZipNotFound, extract_member(kArchive.c_str(), "Data/report.doc", kTarget.c_str()));
}

TEST_F(MemberAccess, ExtractionFailsCleanlyOutsideTheArchive) {
  ASSERT_TRUE(write_file(kArchive, build_archive(nullptr)));
  EXPECT_EQ(kZipNoArchive, extract_member(drive_path("none.zip").c_str(), "C/a.txt", kTarget.c_str()));
  EXPECT_EQ(kZipTargetFailed,
            extract_member(kArchive.c_str(), "C/a.txt", (kFolder + "\\no such folder\\a.txt").c_str()));
  // A folder in the target's place stays a folder.
  std::string folder_target = kFolder + "\\taken";
  ASSERT_TRUE(CreateDirectoryA(folder_target.c_str(), nullptr));
  EXPECT_EQ(kZipTargetFailed, extract_member(kArchive.c_str(), "C/a.txt", folder_target.c_str()));
  EXPECT_TRUE(GetFileAttributesA(folder_target.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  RemoveDirectoryA(folder_target.c_str());
  EXPECT_EQ(std::vector<std::string>{"restored.doc"}, files_in(kFolder));
}

TEST_F(MemberAccess, ExtractionReadsAnArchiveOpenForWritingElsewhere) {
  ASSERT_TRUE(write_file(kArchive, build_archive(nullptr)));
  UniqueHFile held(_lopen(kArchive.c_str(), OF_READWRITE));  // as a compression holds it
  ASSERT_NE(HFILE_ERROR, held.get());
  EXPECT_EQ(kZipOk, extract_member(kArchive.c_str(), "C/a.txt", kTarget.c_str()));
  held.reset();
}

struct listing {
  std::vector<ZipMemberInfo> members;
  int stop_after = 1000;
};

int32_t WINAPI collect(const ZipMemberInfo* m, void* context) {
  listing* l = static_cast<listing*>(context);
  l->members.push_back(*m);
  return static_cast<int>(l->members.size()) < l->stop_after ? 1 : 0;
}

TEST_F(MemberAccess, ListingReportsEveryMemberInDirectoryOrder) {
  bytes archive = build_archive(nullptr);
  ASSERT_TRUE(write_file(kArchive, archive));
  listing got;
  ASSERT_EQ(kZipOk, list_members(kArchive.c_str(), collect, &got));
  std::vector<source_member> src = sources();
  ASSERT_EQ(src.size(), got.members.size());
  for (size_t i = 0; i < src.size(); ++i) {
    SCOPED_TRACE(src[i].name);
    EXPECT_EQ(src[i].name, got.members[i].name);
    EXPECT_EQ(src[i].original.size(), got.members[i].size);
    EXPECT_EQ(crc32_of(src[i].original), got.members[i].crc32);
    EXPECT_EQ(kTimeDate, got.members[i].dos_time);
  }
  EXPECT_EQ(0u, got.members[kStored].method);
  EXPECT_EQ(8u, got.members[kDeflated].method);
  EXPECT_LT(got.members[kDeflated].compressed_size, got.members[kDeflated].size);

  listing first_two;
  first_two.stop_after = 2;
  ASSERT_EQ(kZipOk, list_members(kArchive.c_str(), collect, &first_two));
  EXPECT_EQ(2u, first_two.members.size());
}

// Under a double-byte code page the second byte of a character can be the byte of '\\': listing keeps
// it, and extraction finds the member by that name.
TEST_F(MemberAccess, DoubleByteNamesAreListedAndFoundWhole) {
  forced_code_pages shift_jis(932, 932);
  member m;
  m.name = "C/\x95\\.txt";
  m.time_date = kTimeDate;
  m.data = text("a double-byte name");
  layout l;
  bytes archive = build({m}, "", &l);
  set32(archive, l.local_at[0] + kLocalCrc, crc32_of(m.data));
  set32(archive, l.central_at[0] + kCentralCrc, crc32_of(m.data));
  ASSERT_TRUE(write_file(kArchive, archive));
  listing got;
  ASSERT_EQ(kZipOk, list_members(kArchive.c_str(), collect, &got));
  ASSERT_EQ(1u, got.members.size());
  EXPECT_EQ(m.name, got.members[0].name) << "a trail byte became a separator";
  EXPECT_EQ(kZipOk, extract_member(kArchive.c_str(), m.name.c_str(), kTarget.c_str()));
  EXPECT_TRUE(read_file(kTarget) == m.data);
}

TEST_F(MemberAccess, ListingOfABadArchiveReportsNothing) {
  layout l;
  bytes archive = build_archive(&l);
  set32(archive, l.end_at + 16, 5);  // the end record's directory offset
  ASSERT_TRUE(write_file(kArchive, archive));
  listing got;
  EXPECT_EQ(kZipBadLayout, list_members(kArchive.c_str(), collect, &got));
  EXPECT_TRUE(got.members.empty());
  EXPECT_EQ(kZipNoArchive, list_members(drive_path("none.zip").c_str(), collect, &got));
  ASSERT_TRUE(write_file(kArchive, {}));
  EXPECT_EQ(kZipShortRead, list_members(kArchive.c_str(), collect, &got));
  EXPECT_TRUE(got.members.empty());
}

TEST_F(MemberAccess, VerificationReadsBackEachMember) {
  layout l;
  bytes archive = build_archive(&l);
  size_t flipped = (data_at(l, kDeflated) + l.member_end[kDeflated]) / 2;
  bytes damaged = archive;
  damaged[flipped] ^= 0x10;
  ASSERT_TRUE(write_file(kArchive, archive));
  ASSERT_TRUE(write_file(drive_path("damaged.zip"), damaged));
  UniqueHFile good(_lopen(kArchive.c_str(), OF_READ));
  UniqueHFile bad(_lopen(drive_path("damaged.zip").c_str(), OF_READ));
  ASSERT_NE(HFILE_ERROR, good.get());
  ASSERT_NE(HFILE_ERROR, bad.get());
  std::vector<source_member> src = sources();
  inflater kept;
  for (size_t i = 0; i < src.size(); ++i) {
    SCOPED_TRACE(src[i].name);
    uint32_t crc = crc32_of(src[i].original), size = static_cast<uint32_t>(src[i].original.size());
    uint32_t at = static_cast<uint32_t>(l.local_at[i]);
    EXPECT_EQ(kZipOk, verify_member(good.get(), at, crc, size));
    EXPECT_EQ(kZipOk, verify_member(good.get(), at, crc, size, &kept));
    EXPECT_EQ(kZipDamaged, verify_member(good.get(), at, crc ^ 1, size));
    EXPECT_EQ(kZipDamaged, verify_member(good.get(), at, crc, size + 1));
    EXPECT_EQ(i == kDeflated ? kZipDamaged : kZipOk, verify_member(bad.get(), at, crc, size, &kept));
  }
  EXPECT_EQ(kZipBadLayout, verify_member(good.get(), static_cast<uint32_t>(l.local_at[1] + 1), 0, 0));
  EXPECT_EQ(kZipShortRead, verify_member(good.get(), static_cast<uint32_t>(archive.size() - 4), 0, 0));
  good.reset();
  bad.reset();
}

}  // namespace
