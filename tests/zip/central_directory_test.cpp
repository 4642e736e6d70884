// The reader for getting files back against layouts that other writers make: each archive is built
// here byte by byte, listed, and every row extracted, singly and all in one call.
#include "central_directory.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "member_access.h"
#include "zip_exports.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

const std::string kArchive = drive_path("foreign.zip");
const std::string kFolder = drive_path("rows");

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void put64(bytes& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}

constexpr uint64_t kExactTime = 0x01DB5A2C3D4E5F67ull;  // a moment with 100 ns in it, in 2024

bytes ntfs_extra(uint64_t write_time) {
  bytes b;
  put16(b, 0x000A);
  put16(b, 32);
  put32(b, 0);
  put16(b, 1);
  put16(b, 24);
  put64(b, write_time);
  put64(b, write_time - 1000);  // last access and creation: not taken
  put64(b, write_time - 2000);
  return b;
}

// One stored member in Zip64 form: every size and offset in the Zip64 fields, the end record all ones.
bytes zip64_archive(const std::string& name, const bytes& data, const std::string& prefix) {
  bytes out(prefix.begin(), prefix.end());
  const uint64_t base = out.size();
  put32(out, 0x04034B50);
  put16(out, 45);
  put16(out, 0);
  put16(out, 0);
  put32(out, 0x5B96A000);
  put32(out, crc32_of(data));
  put32(out, 0xFFFFFFFF);
  put32(out, 0xFFFFFFFF);
  put16(out, static_cast<uint32_t>(name.size()));
  put16(out, 20);
  append(out, name);
  put16(out, 1);
  put16(out, 16);
  put64(out, data.size());
  put64(out, data.size());
  append(out, data);
  const uint64_t directory_at = out.size() - base;
  put32(out, 0x02014B50);
  put16(out, 0x0B2D);
  put16(out, 45);
  put16(out, 0);
  put16(out, 0);
  put32(out, 0x5B96A000);
  put32(out, crc32_of(data));
  put32(out, 0xFFFFFFFF);
  put32(out, 0xFFFFFFFF);
  put16(out, static_cast<uint32_t>(name.size()));
  put16(out, 28);
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  put32(out, 0);
  put32(out, 0xFFFFFFFF);
  append(out, name);
  put16(out, 1);
  put16(out, 24);
  put64(out, data.size());
  put64(out, data.size());
  put64(out, 0);
  const uint64_t directory_size = out.size() - base - directory_at;
  const uint64_t zip64_end_at = out.size() - base;
  put32(out, 0x06064B50);
  put64(out, 44);
  put16(out, 45);
  put16(out, 45);
  put32(out, 0);
  put32(out, 0);
  put64(out, 1);
  put64(out, 1);
  put64(out, directory_size);
  put64(out, directory_at);
  put32(out, 0x07064B50);
  put32(out, 0);
  put64(out, zip64_end_at);
  put32(out, 1);
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, 0xFFFF);
  put16(out, 0xFFFF);
  put32(out, 0xFFFFFFFF);
  put32(out, 0xFFFFFFFF);
  put16(out, 0);
  return out;
}

member stored(const std::string& name, const std::string& content) {
  member m;
  m.name = name;
  m.data = text(content);
  return m;
}

// Adds n to every offset the records give (an archive behind a prefix whose writer counted it in).
void shift_offsets(bytes& b, const layout& l, uint32_t n) {
  for (size_t at : l.central_at)
    set32(b, at + central_field::local_offset, get32(b, at + central_field::local_offset) + n);
  set32(b, l.end_at + end_field::directory_offset, get32(b, l.end_at + end_field::directory_offset) + n);
}

const std::string kPrefix = "MZ" + std::string(5000, '\x90') + "PK\x03\x04 not a header";

struct row_expect {
  std::string name;
  std::string content;
};

struct layout_case {
  const char* what;
  bytes archive;
  int status;
  std::vector<row_expect> rows;
};

std::vector<layout_case> layout_cases() {
  std::vector<layout_case> c;
  const std::vector<member> two = {stored("C/a.txt", "first"), stored("C/Data/b.txt", "second member")};
  const std::vector<row_expect> two_rows = {{"C/a.txt", "first"}, {"C/Data/b.txt", "second member"}};
  c.push_back({"plain", build(two), kZipOk, two_rows});
  {
    bytes b = build(two, "an archive comment");
    c.push_back({"with an archive comment", b, kZipOk, two_rows});
    b.resize(b.size() - 5);  // the comment cut: its length no longer reaches the end
    c.push_back({"with a comment longer than the file", b, kZipOk, two_rows});
  }
  {
    bytes b(kPrefix.begin(), kPrefix.end());
    append(b, build(two));
    c.push_back({"behind a prefix, offsets from the archive's start", b, kZipOk, two_rows});
    layout l;
    bytes inner = build(two, "", &l);
    shift_offsets(inner, l, static_cast<uint32_t>(kPrefix.size()));
    bytes counted(kPrefix.begin(), kPrefix.end());
    append(counted, inner);
    c.push_back({"behind a prefix, offsets from the file's start", counted, kZipOk, two_rows});
  }
  c.push_back({"Zip64 records and extra fields",
               zip64_archive("C/z64.txt", text("sixty-four"), ""),
               kZipOk,
               {{"C/z64.txt", "sixty-four"}}});
  {
    member m = two[1];
    m.comment = std::string("PK\x06\x07", 4) + std::string(16, '\0');  // a Zip64 locator's look, no record
    c.push_back({"a member comment that looks like a Zip64 locator", build({two[0], m}), kZipOk, two_rows});
  }
  c.push_back({"Zip64 behind a prefix",
               zip64_archive("C/z64.txt", text("sixty-four"), kPrefix),
               kZipOk,
               {{"C/z64.txt", "sixty-four"}}});
  {
    member m = stored("C/d.txt", "described after the data");
    m.descriptor = true;
    m.sizes_in_local = false;
    m.descriptor_signature = false;
    member s = m;
    s.name = "C/e.txt";
    s.descriptor_signature = true;
    c.push_back({"descriptors with and without signature",
                 build({m, s, two[0]}),
                 kZipOk,
                 {{"C/d.txt", "described after the data"}, {"C/e.txt", "described after the data"}, two_rows[0]}});
  }
  {
    member m = stored("C/central.txt", "named twice");
    m.local_name = "C/some other, longer local name.txt";
    c.push_back(
        {"a local name that differs", build({m, two[1]}), kZipOk, {{"C/central.txt", "named twice"}, two_rows[1]}});
  }
  c.push_back({"an empty name", build({stored("", "nameless"), two[0]}), kZipOk, {{"", "nameless"}, two_rows[0]}});
  c.push_back({"a name longer than the listing holds: listed without it, its row extracts",
               build({stored("C/" + std::string(300, 'n'), "long named"), two[0]}),
               kZipOk,
               {{"", "long named"}, two_rows[0]}});
  {
    bytes end;
    put32(end, 0x06054B50);
    end.resize(22, 0);
    c.push_back({"an empty archive: the end record alone", end, kZipOk, {}});
    bytes commented = end;
    set16(commented, 20, 10);
    append(commented, std::string("0123456789"));
    c.push_back({"an empty archive with a comment (32 bytes)", commented, kZipOk, {}});
    for (size_t n : {0, 1, 21}) c.push_back({"a file too short for an end record", bytes(n, 0), kZipShortRead, {}});
    c.push_back({"32 bytes that hold no end record", bytes(32, 'P'), kZipShortRead, {}});
  }
  {
    layout l;
    bytes b = build(two, "", &l);
    set32(b, l.end_at + end_field::directory_offset, l.directory_at + 1);
    c.push_back({"a directory offset past where it lies", b, kZipBadLayout, {}});
    b = build(two, "", &l);
    set32(b, l.end_at + end_field::directory_size, static_cast<uint32_t>(l.end_at + 1));
    c.push_back({"a directory larger than the file before it", b, kZipBadLayout, {}});
    b = build(two, "", &l);
    set32(b, l.end_at + end_field::directory_offset, 5);
    c.push_back({"a prefix assumed where the first member is not", b, kZipBadLayout, {}});
    b = build(two, "", &l);
    set16(b, l.central_at[1] + central_field::extra_length, 200);
    c.push_back({"a central header running past the directory", b, kZipBadLayout, {}});
    b = build(two, "", &l);
    b.resize(l.end_at);
    c.push_back({"no end record", b, kZipShortRead, {}});
  }
  return c;
}

std::vector<std::string> listed_names(const std::string& archive, int& status, std::vector<ZipMemberInfo>* infos) {
  struct collected {
    std::vector<ZipMemberInfo> rows;
  } got;
  status = list_members(
      wide(archive).c_str(),
      [](const ZipMemberInfo* m, void* context) -> int32_t {
        static_cast<collected*>(context)->rows.push_back(*m);
        return 1;
      },
      &got);
  std::vector<std::string> names;
  for (const ZipMemberInfo& m : got.rows) names.push_back(m.name);
  if (infos) *infos = got.rows;
  return names;
}

class CentralDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(kFolder.c_str(), nullptr);
    for (const std::string& n : names_in(kFolder)) DeleteFileA((kFolder + "\\" + n).c_str());
  }
};

TEST_F(CentralDirectory, ForeignLayoutsAreListedAndEveryRowExtracts) {
  for (const layout_case& c : layout_cases()) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_TRUE(write_file(kArchive, c.archive));
    int status = -1;
    std::vector<std::string> names = listed_names(kArchive, status, nullptr);
    ASSERT_EQ(c.status, status);
    std::vector<std::string> expected;
    for (const row_expect& r : c.rows) expected.push_back(r.name);
    EXPECT_EQ(expected, names);
    for (uint32_t i = 0; i < c.rows.size(); ++i) {
      const std::string target = kFolder + "\\row" + std::to_string(i);
      EXPECT_EQ(kZipOk, extract_member_at(wide(kArchive).c_str(), i, wide(target).c_str())) << "row " << i;
      EXPECT_TRUE(read_file(target) == text(c.rows[i].content)) << "row " << i;
    }
    // All rows in one call give the same files.
    std::vector<std::wstring> targets;
    std::vector<ZipRowTarget> rows;
    for (uint32_t i = 0; i < c.rows.size(); ++i) targets.push_back(wide(kFolder + "\\all" + std::to_string(i)));
    for (uint32_t i = 0; i < c.rows.size(); ++i) rows.push_back({i, -1, targets[i].c_str()});
    EXPECT_EQ(c.status,
              extract_rows(wide(kArchive).c_str(), rows.data(), static_cast<uint32_t>(rows.size()), nullptr, nullptr));
    for (uint32_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(kZipOk, rows[i].status) << "row " << i;
      EXPECT_TRUE(read_file(kFolder + "\\all" + std::to_string(i)) == text(c.rows[i].content)) << "row " << i;
    }
    if (c.status != kZipOk) {
      EXPECT_TRUE(names_in(kFolder).empty()) << "nothing is written from a refused archive";
    }
  }
}

// Names of 260 characters and more: the record's fields stay empty, full_name has the whole text
// (UTF-8 under bit 11, else the OEM code page) during the callback, and each row extracts its own bytes.
TEST_F(CentralDirectory, ANameOfAnyLengthIsListedWholeAndItsRowExtracts) {
  std::string cyrillic;
  for (int i = 0; i < 149; ++i) cyrillic += "\xD1\x8F";  // U+044F in UTF-8
  const struct {
    std::string stored;
    uint16_t flags;
    std::wstring text;
  } names[] = {
      {"C/" + cyrillic + "/" + std::string(148, 'x'), 0x0800,
       L"C/" + std::wstring(149, L'\x044F') + L"/" + std::wstring(148, L'x')},
      {"C/" + std::string(298, 'n'), 0, L"C/" + std::wstring(298, L'n')},
      {"C/short.txt", 0, L"C/short.txt"},
  };
  ASSERT_EQ(300u, names[0].text.size());
  ASSERT_EQ(300u, names[1].text.size());
  std::vector<member> members;
  for (size_t i = 0; i < 3; ++i) {
    members.push_back(stored(names[i].stored, "row " + std::to_string(i)));
    members.back().flags = names[i].flags;
  }
  ASSERT_TRUE(write_file(kArchive, build(members)));
  struct listed {
    std::vector<std::wstring> full;
    std::vector<std::wstring> record;
  } got;
  ASSERT_EQ(kZipOk, list_members(
                        wide(kArchive).c_str(),
                        [](const ZipMemberInfo* m, void* context) -> int32_t {
                          auto& out = *static_cast<listed*>(context);
                          out.full.push_back(m->full_name ? m->full_name : L"(null)");
                          out.record.push_back(m->wide_name);
                          return 1;
                        },
                        &got));
  ASSERT_EQ(3u, got.full.size());
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(got.full[i] == names[i].text) << "the whole name";
    EXPECT_TRUE(got.record[i] == (i == 2 ? names[i].text : L"")) << "the record's field holds what fits";
    const std::string target = kFolder + "\\long" + std::to_string(i);
    ASSERT_EQ(kZipOk, extract_member_at(wide(kArchive).c_str(), i, wide(target).c_str()));
    EXPECT_TRUE(read_file(target) == text("row " + std::to_string(i)));
  }
}

TEST_F(CentralDirectory, ExactTimeIsListedAndGivenToTheExtractedFile) {
  member exact = stored("C/exact.txt", "to the tick");
  exact.central_extra = ntfs_extra(kExactTime);
  exact.local_extra = exact.central_extra;
  member old = stored("C/dos.txt", "two-second steps");
  old.time_date = 0x5B96A3C4;  // 2025-12-22 20:30:08
  ASSERT_TRUE(write_file(kArchive, build({exact, old})));
  int status = -1;
  std::vector<ZipMemberInfo> infos;
  listed_names(kArchive, status, &infos);
  ASSERT_EQ(kZipOk, status);
  ASSERT_EQ(2u, infos.size());
  EXPECT_EQ(kExactTime, infos[0].write_time);
  EXPECT_EQ(0u, infos[1].write_time) << "no NTFS field: the DOS time alone";
  for (uint32_t i = 0; i < 2; ++i) {
    const std::string target = kFolder + "\\timed" + std::to_string(i);
    ASSERT_EQ(kZipOk, extract_member_at(wide(kArchive).c_str(), i, wide(target).c_str()));
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &a));
    if (i == 0) {
      EXPECT_EQ(kExactTime, ticks_of(a.ftLastWriteTime));
    } else {
      FILETIME local;
      WORD date = 0, time = 0;
      ASSERT_TRUE(FileTimeToLocalFileTime(&a.ftLastWriteTime, &local));
      ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
      EXPECT_EQ(old.time_date, (static_cast<uint32_t>(date) << 16) | time);
    }
  }
}

struct stop_after {
  int calls = 0;
  int limit = 0;
};

TEST_F(CentralDirectory, ManyRowsInOneCallReportEachRowAndStopWhenAsked) {
  std::vector<member> members;
  for (int i = 0; i < 6; ++i)
    members.push_back(stored("C/f" + std::to_string(i) + ".txt", "file " + std::to_string(i)));
  ASSERT_TRUE(write_file(kArchive, build(members)));
  std::vector<std::wstring> targets;
  for (int i = 0; i < 6; ++i) targets.push_back(wide(kFolder + "\\f" + std::to_string(i)));
  // Rows in any order, one twice, one past the end, one into a folder that is not there.
  const std::wstring nowhere = wide(kFolder + "\\no such folder\\x");
  std::vector<ZipRowTarget> rows = {{5, -1, targets[5].c_str()},
                                    {0, -1, targets[0].c_str()},
                                    {9, -1, targets[1].c_str()},
                                    {2, -1, nowhere.c_str()},
                                    {0, -1, targets[3].c_str()}};
  ASSERT_EQ(kZipOk, extract_rows(wide(kArchive).c_str(), rows.data(), 5, nullptr, nullptr));
  EXPECT_EQ(kZipOk, rows[0].status);
  EXPECT_EQ(kZipOk, rows[1].status);
  EXPECT_EQ(kZipNotFound, rows[2].status);
  EXPECT_EQ(kZipTargetFailed, rows[3].status);
  EXPECT_EQ(kZipOk, rows[4].status);
  EXPECT_TRUE(read_file(kFolder + "\\f5") == text("file 5"));
  EXPECT_TRUE(read_file(kFolder + "\\f3") == text("file 0"));
  EXPECT_EQ((std::vector<std::string>{"f0", "f3", "f5"}), names_in(kFolder)) << "no temporary file is left";

  stop_after stop;
  stop.limit = 2;
  std::vector<ZipRowTarget> all;
  for (uint32_t i = 0; i < 6; ++i) all.push_back({i, -1, targets[i].c_str()});
  SetUp();
  EXPECT_EQ(kZipStopped, extract_rows(
                             wide(kArchive).c_str(), all.data(), 6,
                             [](const ZipRowTarget*, void* context) -> int32_t {
                               stop_after* s = static_cast<stop_after*>(context);
                               return ++s->calls < s->limit ? 1 : 0;
                             },
                             &stop));
  EXPECT_EQ(2, stop.calls);
  EXPECT_EQ(kZipOk, all[1].status);
  EXPECT_EQ(kZipStopped, all[2].status);
  EXPECT_EQ((std::vector<std::string>{"f0", "f1"}), names_in(kFolder));

  std::vector<ZipRowTarget> none = {{0, -1, targets[0].c_str()}};
  EXPECT_EQ(kZipNoArchive, extract_rows(wide(drive_path("none.zip")).c_str(), none.data(), 1, nullptr, nullptr));
  EXPECT_EQ(kZipNoArchive, none[0].status);
}

// A file of nothing but local headers (no directory) costs no memory per header: it is refused from its
// end, and with an end record of an empty directory it lists as empty.
TEST_F(CentralDirectory, BareLocalHeadersTakeNoMemory) {
  bytes b;
  b.reserve(400000 * 31 + 22);
  for (int i = 0; i < 400000; ++i) {
    put32(b, 0x04034B50);
    b.resize(b.size() + 22, 0);
    put16(b, 1);
    put16(b, 0);
    b.push_back('x');
  }
  ASSERT_TRUE(write_file(kArchive, b));
  bytes().swap(b);
  PROCESS_MEMORY_COUNTERS before = {};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
  int status = -1;
  EXPECT_TRUE(listed_names(kArchive, status, nullptr).empty());
  EXPECT_EQ(kZipShortRead, status);
  bytes end;
  put32(end, 0x06054B50);
  end.resize(22, 0);
  HANDLE f = CreateFileA(kArchive.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(f, end.data(), 22, &done, nullptr));
  CloseHandle(f);
  EXPECT_TRUE(listed_names(kArchive, status, nullptr).empty());
  EXPECT_EQ(kZipOk, status);
  PROCESS_MEMORY_COUNTERS after = {};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
  EXPECT_LT(after.PeakPagefileUsage, before.PeakPagefileUsage + 4 * 1024 * 1024);
}

}  // namespace
