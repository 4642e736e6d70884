// The reader's accept/reject table: every strict check and the status it gives.
#include "archive_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "handles.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

std::vector<member> two_members() {
  member a;
  a.name = "C/Data/report01.doc";
  a.data = text("first member, stored");
  member b;
  b.name = "C/b.txt";
  b.data = text("second");
  b.method = 8;
  b.flags = 2;
  b.version_needed = 20;
  b.local_extra = bytes{'L', 'X', 0, 0};
  b.central_extra = bytes{'L', 'X', 0, 0};
  b.comment = "member comment";
  b.external_attributes = 0x20;
  return {a, b};
}

int read_bytes(const bytes& archive, archive_directory& dir) {
  std::string path = drive_path("reader.zip");
  EXPECT_TRUE(write_file(path, archive));
  UniqueHFile f(_lopen(path.c_str(), OF_READ));
  EXPECT_NE(f.get(), HFILE_ERROR);
  int status = read_archive(f.get(), dir);
  f.reset();
  return status;
}

struct reader_case {
  const char* what;
  std::function<bytes()> make;
  int status;
  uint32_t members;  // when accepted
};

bytes two_with(const std::function<void(bytes&, const layout&)>& damage, const std::string& comment = "") {
  layout l;
  bytes b = build(two_members(), comment, &l);
  damage(b, l);
  return b;
}

const reader_case kCases[] = {
    {"more local headers than the directory lists",
     [] {
       std::vector<member> m = two_members();
       layout l;
       bytes b = build(m, "", &l);
       // The second member's central header goes: its local header is one more than listed.
       const size_t central_bytes = l.end_at - l.central_at[1];
       b.erase(b.begin() + static_cast<std::ptrdiff_t>(l.central_at[1]),
               b.begin() + static_cast<std::ptrdiff_t>(l.end_at));
       set16(b, b.size() - 22 + end_field::disk_entries, 1);
       set16(b, b.size() - 22 + end_field::total_entries, 1);
       set32(b, b.size() - 22 + end_field::directory_size,
             static_cast<uint32_t>(l.end_at - l.directory_at - central_bytes));
       return b;
     },
     kZipBadLayout, 0},
    {"zero-length file", [] { return bytes(); }, kZipOk, 0},
    {"end record only", [] { return build({}); }, kZipOk, 0},
    {"end record with a comment, 32 bytes", [] { return build({}, "ten bytes!"); }, kZipOk, 0},
    {"32 bytes of anything", [] { return bytes(32, 0xAB); }, kZipBadLayout, 0},
    {"one byte", [] { return bytes(1, 'P'); }, kZipBadLayout, 0},
    {"version needed 0xFFFF in both headers",
     [] {
       return two_with([](bytes& b, const layout& l) {
         set16(b, l.local_at[0] + local_field::version_needed, 0xFFFF);
         set16(b, l.central_at[0] + central_field::version_needed, 0xFFFF);
       });
     },
     kZipBadLayout, 0},
    {"version needed 6.3 in both headers",
     [] {
       return two_with([](bytes& b, const layout& l) {
         set16(b, l.local_at[0] + local_field::version_needed, 63);
         set16(b, l.central_at[0] + central_field::version_needed, 63);
       });
     },
     kZipOk, 2},
    {"local extra field running past its block",
     [] { return two_with([](bytes& b, const layout& l) { b[l.local_at[1] + local_field::name + 7 + 2] = 1; }); },
     kZipBadLayout, 0},
    {"central extra field running past its block",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[1] + central_field::name + 7 + 2] = 9; }); },
     kZipBadLayout, 0},
    {"a name flagged UTF-8 that is not",
     [] {
       return two_with([](bytes& b, const layout& l) {
         set16(b, l.local_at[0] + local_field::flags, 0x0800);
         set16(b, l.central_at[0] + central_field::flags, 0x0800);
         b[l.local_at[0] + local_field::name + 2] = '\xC3';
         b[l.central_at[0] + central_field::name + 2] = '\xC3';
       });
     },
     kZipBadLayout, 0},
    {"33 bytes of anything", [] { return bytes(33, 0xAB); }, kZipBadLayout, 0},
    {"two members", [] { return build(two_members()); }, kZipOk, 2},
    {"archive comment", [] { return build(two_members(), "kept comment"); }, kZipOk, 2},
    {"wrong first signature", [] { return two_with([](bytes& b, const layout&) { b[0] = 'X'; }); }, kZipShortRead, 0},
    {"bytes before the first member",
     [] {
       bytes b = build(two_members());
       b.insert(b.begin(), 4, 0);
       return b;
     },
     kZipShortRead, 0},
    {"end record: other entries on this disk",
     [] { return two_with([](bytes& b, const layout& l) { set16(b, l.end_at + end_field::disk_entries, 3); }); },
     kZipBadLayout, 0},
    {"end record: other total entries (not checked)",
     [] { return two_with([](bytes& b, const layout& l) { set16(b, l.end_at + end_field::total_entries, 7); }); },
     kZipOk, 2},
    {"end record: other directory size (the directory is not where other readers look)",
     [] { return two_with([](bytes& b, const layout& l) { set32(b, l.end_at + end_field::directory_size, 1); }); },
     kZipBadLayout, 0},
    {"end record: other directory offset",
     [] { return two_with([](bytes& b, const layout& l) { set32(b, l.end_at + end_field::directory_offset, 5); }); },
     kZipBadLayout, 0},
    {"end record cut short",
     [] {
       bytes b = build(two_members());
       b.resize(b.size() - 5);
       return b;
     },
     kZipShortRead, 0},
    {"central header: other CRC-32",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::crc] ^= 1; }); },
     kZipBadLayout, 0},
    {"central header: other method",
     [] { return two_with([](bytes& b, const layout& l) { set16(b, l.central_at[1] + central_field::method, 0); }); },
     kZipBadLayout, 0},
    {"central header: other version needed",
     [] {
       return two_with(
           [](bytes& b, const layout& l) { set16(b, l.central_at[0] + central_field::version_needed, 20); });
     },
     kZipBadLayout, 0},
    {"central header: other date",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::date] ^= 1; }); },
     kZipBadLayout, 0},
    {"central header: other uncompressed size",
     [] {
       return two_with([](bytes& b, const layout& l) { b[l.central_at[1] + central_field::uncompressed_size] ^= 1; });
     },
     kZipBadLayout, 0},
    {"central header: flag bits 13 to 15 differ (ignored)",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::flags_high] |= 0xE0; }); },
     kZipOk, 2},
    {"central header: flag bit 12 differs",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::flags_high] |= 0x10; }); },
     kZipBadLayout, 0},
    {"central header: other local header offset",
     [] {
       return two_with([](bytes& b, const layout& l) { set32(b, l.central_at[1] + central_field::local_offset, 1); });
     },
     kZipBadLayout, 0},
    {"central header: other name",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::name] = 'D'; }); },
     kZipBadLayout, 0},
    {"central header: slash and backslash agree",
     [] { return two_with([](bytes& b, const layout& l) { b[l.central_at[0] + central_field::name + 1] = '\\'; }); },
     kZipOk, 2},
    {"central header: other name length",
     [] {
       return two_with([](bytes& b, const layout& l) { set16(b, l.central_at[0] + central_field::name_length, 3); });
     },
     kZipBadLayout, 0},
    {"more central headers than members",
     [] {
       layout l;
       bytes b = build(two_members(), "", &l);
       bytes extra(b.begin() + l.central_at[1], b.begin() + l.end_at);
       b.insert(b.begin() + l.end_at, extra.begin(), extra.end());
       return b;
     },
     kZipBadLayout, 0},
    {"fewer central headers than members",
     [] {
       layout l;
       bytes b = build(two_members(), "", &l);
       b.erase(b.begin() + l.central_at[1], b.begin() + l.end_at);
       return b;
     },
     kZipBadLayout, 0},
    {"gap between members",
     [] {
       layout l;
       bytes b = build(two_members(), "", &l);
       b.insert(b.begin() + l.local_at[1], 1, 0);
       return b;
     },
     kZipBadLayout, 0},
    {"name length 0",
     [] { return two_with([](bytes& b, const layout& l) { set16(b, l.local_at[0] + local_field::name_length, 0); }); },
     kZipBadLayout, 0},
    {"name longer than a record holds",
     [] {
       std::vector<member> m = two_members();
       m[0].name = std::string(260, 'n');
       return build(m);
     },
     kZipBadLayout, 0},
    {"name of 259 characters",
     [] {
       std::vector<member> m = two_members();
       m[0].name = std::string(259, 'n');
       return build(m);
     },
     kZipOk, 2},
    {"local header cut short",
     [] {
       layout l;
       bytes b = build(two_members(), "", &l);
       b.resize(l.local_at[1] + local_field::compressed_size + 2);
       return b;
     },
     kZipShortRead, 0},
    {"compressed size past the end of the file",
     [] {
       return two_with(
           [](bytes& b, const layout& l) { set32(b, l.local_at[0] + local_field::compressed_size, 0xFFFFFFF0); });
     },
     kZipShortRead, 0},
    {"descriptor after sizes in the local header",
     [] {
       std::vector<member> m = two_members();
       m[0].descriptor = true;
       return build(m);
     },
     kZipOk, 2},
    {"descriptor expected but missing",
     [] {
       std::vector<member> m = two_members();
       m[0].descriptor = true;
       layout l;
       bytes b = build(m, "", &l);
       b[l.member_end[0] - descriptor_field::end] = 'Q';
       return b;
     },
     kZipBadLayout, 0},
    {"descriptor with another size than the local header",
     [] {
       std::vector<member> m = two_members();
       m[0].descriptor = true;
       layout l;
       bytes b = build(m, "", &l);
       b[l.member_end[0] - descriptor_field::end + descriptor_field::compressed_size] ^= 1;
       return b;
     },
     kZipBadLayout, 0},
    {"descriptor found by the scan",
     [] {
       std::vector<member> m = two_members();
       m[0].descriptor = true;
       m[0].sizes_in_local = false;
       m[0].data = text("data with P and PK inside");
       return build(m);
     },
     kZipOk, 2},
    {"scan finds a descriptor signature inside the data first",
     [] {
       std::vector<member> m = two_members();
       m[0].descriptor = true;
       m[0].sizes_in_local = false;
       m[0].data = text(
           "xxPK\x07\x08"
           "0123456789abcdefgh");
       return build(m);
     },
     kZipBadLayout, 0},
    {"scan runs into the end of the file",
     [] {
       std::vector<member> m = two_members();
       m[1].descriptor = true;
       m[1].sizes_in_local = false;
       m[1].descriptor_signature = false;  // no signature to find: the scan reaches the end
       return build(m);
     },
     kZipBadLayout, 0},
    {"cut inside a descriptor: no end record",
     [] {
       std::vector<member> m = two_members();
       m[1].descriptor = true;
       m[1].sizes_in_local = false;
       layout l;
       bytes b = build(m, "", &l);
       b.resize(l.member_end[1] - descriptor_field::end);
       return b;
     },
     kZipShortRead, 0},
};

TEST(ArchiveReader, AcceptsAndRejectsAsTheTableSays) {
  for (const reader_case& c : kCases) {
    archive_directory dir{};
    int status = read_bytes(c.make(), dir);
    EXPECT_EQ(c.status, status) << c.what;
    if (status == 0 && c.status == 0) {
      EXPECT_EQ(dir.entry_count, c.members) << c.what;
    }
    free_directory(dir);
  }
}

TEST(ArchiveReader, TakesRecordsFromTheCentralDirectory) {
  layout l;
  archive_directory dir{};
  ASSERT_EQ(kZipOk, read_bytes(build(two_members(), "kept comment", &l), dir));
  ASSERT_EQ(dir.entry_count, 2u);
  ASSERT_EQ(dir.comment_length, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dir.comment), 12), "kept comment");
  zip_entry* a = dir.members;
  zip_entry* b = a->next;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_STREQ(a->name, "C/Data/report01.doc");
  EXPECT_EQ(a->local_header_offset, 0u);
  EXPECT_EQ(b->local_header_offset, l.local_at[1]);
  EXPECT_EQ(b->method, 8);
  EXPECT_EQ(b->flags, 2);
  EXPECT_EQ(b->local_flags, 2);
  EXPECT_EQ(b->version_made_by, 0x0B14);
  EXPECT_EQ(b->version_needed, 20);
  EXPECT_EQ(b->external_attributes, 0x20u);
  EXPECT_EQ(b->crc32, crc32_of(text("second")));
  EXPECT_EQ(b->compressed_size, 6u);
  EXPECT_EQ(b->comment_length, 14u);
  // Equal extra fields share one buffer.
  EXPECT_EQ(b->central_extra, b->local_extra);
  free_directory(dir);
}

TEST(ArchiveReader, KeepsTheCentralNameBytes) {
  layout l;
  bytes b = build(two_members(), "", &l);
  b[l.central_at[0] + central_field::name + 1] =
      '\\';  // a backslash after "C" in the directory, a slash in the local header
  archive_directory dir{};
  ASSERT_EQ(kZipOk, read_bytes(b, dir));
  EXPECT_STREQ(dir.members->name, "C\\Data/report01.doc");
  free_directory(dir);
}

TEST(ArchiveReader, TakesSizesFromAScannedDescriptor) {
  std::vector<member> m = two_members();
  m[0].descriptor = true;
  m[0].sizes_in_local = false;
  m[0].data = text("PPPP scanned data");
  archive_directory dir{};
  ASSERT_EQ(kZipOk, read_bytes(build(m), dir));
  EXPECT_EQ(dir.members->compressed_size, m[0].data.size());
  EXPECT_EQ(dir.members->uncompressed_size, m[0].data.size());
  EXPECT_EQ(dir.members->crc32, crc32_of(m[0].data));
  EXPECT_EQ(dir.members->local_flags, 8);
  free_directory(dir);
}

TEST(ArchiveReader, KeepsADifferentCentralExtraApart) {
  std::vector<member> m = two_members();
  m[1].central_extra = text("CX");
  archive_directory dir{};
  ASSERT_EQ(kZipOk, read_bytes(build(m), dir));
  zip_entry* b = dir.members->next;
  EXPECT_NE(b->central_extra, b->local_extra);
  EXPECT_EQ(b->central_extra_length, 2u);
  EXPECT_EQ(b->local_extra_length, 4u);
  free_directory(dir);
}

}  // namespace
