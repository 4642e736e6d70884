// The archive update: old members kept byte for byte, replacement by name, new members in reverse order,
// the end record, the limits of the format, and failures that leave the archive as it was.
#include "archive_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive_reader.h"
#include "code_pages.h"
#include "handles.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

std::vector<std::pair<std::string, std::string>> g_sources;  // (path, member name)
size_t g_next;
std::vector<std::string> g_kept;

bool next_source(const char** path, const char** name) {
  if (g_next >= g_sources.size()) return false;
  *path = g_sources[g_next].first.c_str();
  *name = g_sources[g_next].second.c_str();
  g_next++;
  return true;
}
void keep_source(const char* path) { g_kept.push_back(path); }

struct limits {
  uint64_t size = kLargestArchiveBytes;
  uint32_t members = kMostMembers;
  int threads = 0;  // encoder threads; 0: one per core
};

int update(const std::string& archive, std::vector<std::pair<std::string, std::string>> sources, limits lim = limits(),
           void (*after_member_data)(HFILE, uint64_t, uint64_t) = nullptr) {
  g_sources = std::move(sources);
  g_next = 0;
  g_kept.clear();
  writer_reset(g_writer);
  writer_options options;
  options.size_limit = lim.size;
  options.member_limit = lim.members;
  options.after_member_data = after_member_data;
  options.threads = lim.threads;
  ansi_to_wide(archive.c_str(), g_writer.archive_name, MAX_PATH);
  UniqueHFile f(_lopen(archive.c_str(), OF_READWRITE));
  if (!f) f.reset(_lcreat(archive.c_str(), 0));
  EXPECT_TRUE(f.valid());
  const member_source src = {next_source, keep_source};
  int status = archive_update(g_writer, f, src, options);
  EXPECT_TRUE(f.reset());
  return status;
}

struct read_back {
  int status = -1;
  archive_directory dir{};
  std::vector<zip_entry*> members;
  ~read_back() { free_directory(dir); }
};

void read_into(const std::string& archive, read_back& r) {
  UniqueHFile f(_lopen(archive.c_str(), OF_READ));
  ASSERT_NE(f.get(), HFILE_ERROR);
  r.status = read_archive(f.get(), r.dir);
  f.reset();
  for (zip_entry* e = r.dir.members; e; e = e->next) r.members.push_back(e);
}

std::string source(const std::string& name, const bytes& content) {
  CreateDirectoryA("T:\\src", nullptr);
  std::string path = "T:\\src\\" + name;
  EXPECT_TRUE(write_file(path, content));
  return path;
}

bytes sample_text(size_t n) {
  bytes b;
  const std::string line = "The quick brown fox jumps over the lazy dog. 0123456789\r\n";
  while (b.size() < n) append(b, line);
  b.resize(n);
  return b;
}

bytes noise(size_t n, uint32_t seed) {
  bytes b(n);
  for (auto& x : b) {
    seed = seed * 1103515245u + 12345u;
    x = static_cast<uint8_t>(seed >> 23);
  }
  return b;
}

std::vector<member> old_members() {
  member a;
  a.name = "C/old1.txt";
  a.data = text("old stored member");
  a.local_extra = bytes{'L', 'X', 0, 0};
  a.central_extra = text("CX");
  a.comment = "c1";
  a.external_attributes = 0x20;
  member b;
  b.name = "C/Data/Report.doc";
  b.data = text("the old report, to be replaced");
  member c;
  c.name = "C/desc.bin";
  c.data = text("data with a P and a PK in it");
  c.descriptor = true;
  c.sizes_in_local = false;
  return {a, b, c};
}

bytes slice(const bytes& b, size_t from, size_t to) { return bytes(b.begin() + from, b.begin() + to); }

// Old member i (local header, data, descriptor) stands unchanged in now, where record e places it.
void expect_kept(const bytes& old, const layout& old_layout, size_t i, const bytes& now, const zip_entry& e) {
  bytes was = slice(old, old_layout.local_at[i], old_layout.member_end[i]);
  size_t at = e.local_header_offset;
  ASSERT_LE(at + was.size(), now.size()) << e.name;
  EXPECT_EQ(slice(now, at, at + was.size()), was) << e.name;
}

TEST(ArchiveWriter, KeepsOldMembersReplacesByNameAndAddsNewOnesInReverse) {
  const std::string archive = drive_path("day.zip");
  layout old_layout;
  const bytes old = build(old_members(), "day archive", &old_layout);
  ASSERT_TRUE(write_file(archive, old));
  const bytes report = sample_text(20000);
  const bytes second = text("second new file");
  std::string report_path = source("report.doc", report);
  std::string second_path = source("new2.txt", second);

  ASSERT_EQ(update(archive, {{report_path, "C\\DATA\\report.doc"}, {second_path, "C\\new2.txt"}}), 0);
  EXPECT_TRUE(g_kept.empty());
  EXPECT_FALSE(exists(drive_path("day.zi$")));

  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 4u);
  EXPECT_STREQ(r.members[0]->name, "C/old1.txt");
  EXPECT_STREQ(r.members[1]->name, "C/desc.bin");
  EXPECT_STREQ(r.members[2]->name, "C/new2.txt");
  EXPECT_STREQ(r.members[3]->name, "C/DATA/report.doc");
  EXPECT_EQ(r.dir.comment_length, 11u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.dir.comment), 11), "day archive");

  const bytes now = read_file(archive);
  // Kept members: local header, data and descriptor as they were; only their offsets moved.
  expect_kept(old, old_layout, 0, now, *r.members[0]);
  expect_kept(old, old_layout, 2, now, *r.members[1]);
  EXPECT_EQ(r.members[0]->external_attributes, 0x20u);
  EXPECT_EQ(r.members[0]->comment_length, 2u);
  EXPECT_EQ(r.members[0]->central_extra_length, 2u);
  EXPECT_EQ(r.members[1]->local_flags, 8);

  const zip_entry& rep = *r.members[3];
  EXPECT_EQ(rep.crc32, crc32_of(report));
  EXPECT_EQ(rep.uncompressed_size, report.size());
  EXPECT_EQ(rep.method, 8);
  EXPECT_EQ(rep.version_needed, 20);
  EXPECT_EQ(rep.flags, 2);
  EXPECT_EQ(rep.version_made_by, 0x0B14);
  EXPECT_LT(rep.compressed_size, report.size() / 4);
  // The new member's local header carries the final values, without a descriptor.
  size_t at = rep.local_header_offset;
  EXPECT_EQ(get16(now, at + local_field::flags), 2);
  EXPECT_EQ(get32(now, at + local_field::crc), rep.crc32);
  EXPECT_EQ(get32(now, at + local_field::compressed_size), rep.compressed_size);
  EXPECT_EQ(std::string(now.begin() + at + local_field::name, now.begin() + at + local_field::name + 17),
            "C/DATA/report.doc");
}

TEST(ArchiveWriter, KeptMembersKeepTheirNameBytesAndMatchWhateverTheSeparator) {
  // Another writer's archive, with backslashes (and a mix) as separators.
  std::vector<member> theirs(3);
  theirs[0].name = "C\\Docs\\kept.txt";
  theirs[0].data = text("kept, named with backslashes");
  theirs[1].name = "C\\Old.txt";
  theirs[1].data = text("replaced by a new copy");
  theirs[2].name = "C/Mixed\\name.txt";
  theirs[2].data = text("kept, named with both");
  const std::string archive = drive_path("theirs.zip");
  layout old_layout;
  const bytes old = build(theirs, "", &old_layout);
  ASSERT_TRUE(write_file(archive, old));
  const bytes fresh = text("the new copy of old.txt");
  ASSERT_EQ(update(archive, {{source("old.txt", fresh), "C\\OLD.TXT"}}), 0);

  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 3u);
  EXPECT_STREQ(r.members[0]->name, "C\\Docs\\kept.txt");
  EXPECT_STREQ(r.members[1]->name, "C/Mixed\\name.txt");
  EXPECT_STREQ(r.members[2]->name, "C/OLD.TXT");
  const bytes now = read_file(archive);
  const size_t kept[] = {0, 2};
  for (size_t k = 0; k < 2; ++k) expect_kept(old, old_layout, kept[k], now, *r.members[k]);
  // The central headers repeat each kept name exactly as the local header has it.
  size_t central = get32(now, now.size() - end_field::end + end_field::directory_offset);
  for (size_t k = 0; k < 2; ++k) {
    const std::string& name = theirs[kept[k]].name;
    ASSERT_EQ(get32(now, central), 0x02014B50u);
    ASSERT_EQ(get16(now, central + central_field::name_length), name.size());
    EXPECT_EQ(std::string(now.begin() + central + central_field::name,
                          now.begin() + central + central_field::name + name.size()),
              name);
    central += central_field::name + name.size() + get16(now, central + central_field::extra_length) +
               get16(now, central + central_field::comment_length);
  }
}

TEST(ArchiveWriter, DoubleByteNamesKeepTheirSecondBytes) {
  // Shift-JIS: U+8868 and U+30BD end in the byte of a backslash.
  forced_code_pages sjis(932, 932);
  member old;
  old.name = "C/\x95\x5C/\x83\x5C.TXT";
  old.data = text("replaced");
  member other;
  other.name = "C/\x83\x5C\x83\x5C";
  other.data = text("kept");
  const std::string archive = drive_path("sjis.zip");
  ASSERT_TRUE(write_file(archive, build({old, other})));
  // The name comes in UTF-8; its Shift-JIS form reads back as the same text and is what is stored.
  ASSERT_EQ(update(archive, {{source("sjis.txt", text("new")), utf8_of(932, "C\\\x95\x5C\\\x83\x5C.txt")}}), 0);
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 2u);
  EXPECT_STREQ(r.members[0]->name, "C/\x83\x5C\x83\x5C");
  EXPECT_STREQ(r.members[1]->name, "C/\x95\x5C/\x83\x5C.txt");
}

TEST(ArchiveWriter, OfNewFilesOfOneNameTheFirstIsArchivedAndTheOthersWait) {
  // Among many names, so that the look-up by name is put to work; case aside, the names repeat.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < 300; ++i)
    sources.push_back({source("many" + std::to_string(i) + ".txt", text(std::to_string(i))),
                       "C\\d\\" + utf8_of(1252, "\xC4") + std::to_string(i) + ".txt"});
  const std::string later = source("later.txt", text("later"));
  sources.push_back({later, "c\\D\\" + utf8_of(1252, "\xE4") + "7.TXT"});
  const std::string archive = drive_path("repeated.zip");
  ASSERT_TRUE(write_file(archive, bytes()));
  ASSERT_EQ(update(archive, sources), 0);
  EXPECT_EQ(g_kept, std::vector<std::string>{later});
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.members.size(), 300u);
}

TEST(ArchiveWriter, EmptyAndIncompressibleFilesAreStored) {
  const std::string archive = drive_path("stored.zip");
  ASSERT_TRUE(write_file(archive, bytes()));
  const bytes random = noise(5000, 7);
  ASSERT_EQ(
      update(archive, {{source("empty.txt", bytes()), "C\\empty.txt"}, {source("noise.bin", random), "C\\noise.bin"}}),
      0);
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 2u);
  EXPECT_EQ(r.dir.comment_length, 0u);
  const bytes now = read_file(archive);
  for (zip_entry* e : r.members) {
    EXPECT_EQ(e->method, 0) << e->name;
    EXPECT_EQ(e->version_needed, 10) << e->name;
    EXPECT_EQ(e->flags, 2) << e->name;
    EXPECT_EQ(e->local_flags, 2) << e->name;
  }
  const zip_entry& noise_member = *r.members[0];
  EXPECT_EQ(noise_member.compressed_size, random.size());
  size_t data_at = noise_member.local_header_offset + local_field::name + noise_member.name_length +
                   get16(now, noise_member.local_header_offset + local_field::extra_length);
  EXPECT_EQ(slice(now, data_at, data_at + random.size()), random);
  const zip_entry& empty = *r.members[1];
  EXPECT_EQ(empty.compressed_size, 0u);
  EXPECT_EQ(empty.uncompressed_size, 0u);
  EXPECT_EQ(empty.crc32, 0u);
  EXPECT_EQ(get16(now, empty.local_header_offset + local_field::version_needed), 10);
}

TEST(ArchiveWriter, FailuresLeaveTheArchiveAsItWas) {
  struct failure {
    const char* what;
    bool corrupt_archive;
    bool temp_blocked;
  };
  const failure cases[] = {
      {"corrupt existing archive", true, false},
      {"temporary file cannot be created", false, true},
  };
  // One thread opens the sources ahead of the coding thread; several code them.
  for (int threads : {1, 0}) {
    for (const failure& c : cases) {
      SCOPED_TRACE(threads == 1 ? "one thread" : "all cores");
      const std::string archive = drive_path("fail.zip");
      bytes old = build(old_members(), "keep me");
      if (c.corrupt_archive) old[old.size() - 30] ^= 0x55;
      ASSERT_TRUE(write_file(archive, old));
      std::string good = source("good.txt", sample_text(3000));
      std::string other = source("other.txt", sample_text(100));
      if (c.temp_blocked) CreateDirectoryA(drive_path("fail.zi$").c_str(), nullptr);

      limits lim;
      lim.threads = threads;
      int status = update(archive, {{good, "C\\good.txt"}, {other, "C\\other.txt"}}, lim);
      EXPECT_NE(status, 0) << c.what;
      EXPECT_EQ(read_file(archive), old) << c.what;
      if (c.temp_blocked) {
        RemoveDirectoryA(drive_path("fail.zi$").c_str());
      } else {
        EXPECT_FALSE(exists(drive_path("fail.zi$"))) << c.what;
      }
    }
  }
}

// A source that cannot be opened: gone since the sweep, or held by another program that shares nothing.
enum class unopenable { vanished, held };

// Makes the source of case how at path; the returned handle holds it while it lives.
UniqueFile make_unopenable(unopenable how, const std::string& path) {
  if (how == unopenable::vanished) {
    DeleteFileA(path.c_str());
    return UniqueFile();
  }
  EXPECT_TRUE(write_file(path, sample_text(700)));
  UniqueFile held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_NE(held.get(), INVALID_HANDLE_VALUE);
  return held;
}

TEST(ArchiveWriter, ASourceThatCannotBeOpenedIsLeftOutAndTheRestGoesIn) {
  for (int threads : {1, 0}) {
    for (unopenable how : {unopenable::vanished, unopenable::held}) {
      SCOPED_TRACE(std::string(threads == 1 ? "one thread" : "all cores") +
                   (how == unopenable::held ? ", held" : ", vanished"));
      const std::string archive = drive_path("open.zip");
      layout old_layout;
      const bytes old = build(old_members(), "kept", &old_layout);
      ASSERT_TRUE(write_file(archive, old));
      const bytes first = sample_text(3000), last = noise(2000, 7);
      const std::string a = source("a.txt", first);
      const std::string b = source("b.txt", last);
      const std::string bad = "T:\\src\\bad.txt";
      UniqueFile held = make_unopenable(how, bad);
      limits lim;
      lim.threads = threads;
      ASSERT_EQ(update(archive, {{a, "C\\a.txt"}, {bad, "C\\bad.txt"}, {b, "C\\b.txt"}}, lim), 0);
      held.reset();
      EXPECT_EQ(g_kept, std::vector<std::string>{bad});
      EXPECT_FALSE(exists(drive_path("open.zi$")));
      const bytes now = read_file(archive);
      read_back r;
      read_into(archive, r);
      ASSERT_EQ(r.status, 0);
      ASSERT_EQ(r.members.size(), 5u);
      for (size_t i = 0; i < 3; ++i) expect_kept(old, old_layout, i, now, *r.members[i]);
      EXPECT_STREQ(r.members[3]->name, "C/b.txt");
      EXPECT_STREQ(r.members[4]->name, "C/a.txt");
      EXPECT_EQ(r.members[3]->crc32, crc32_of(last));
      EXPECT_EQ(r.members[4]->crc32, crc32_of(first));
      DeleteFileA(bad.c_str());
    }
  }
}

TEST(ArchiveWriter, AnOldMemberStaysWhenTheCopyThatWouldReplaceItIsLeftOut) {
  // C/Data/Report.doc (old member 1) is to be replaced by a new copy under another letter case.
  enum class why { vanished, held, too_large, size_limit, member_limit };
  const struct {
    const char* what;
    why reason;
  } cases[] = {
      {"source gone", why::vanished},
      {"source held open", why::held},
      {"source of 4 GiB", why::too_large},
      {"archive size limit", why::size_limit},
      {"archive member limit", why::member_limit},
  };
  const std::string archive = drive_path("replace.zip");
  layout old_layout;
  const bytes old = build(old_members(), "", &old_layout);
  const bytes other_data = sample_text(900);
  const std::string other = source("other.txt", other_data);
  const std::string report = "T:\\src\\report.doc";
  // The archive with only the other new member added: what the size limit is set just above.
  ASSERT_TRUE(write_file(archive, old));
  ASSERT_EQ(update(archive, {{other, "C\\other.txt"}}), 0);
  const uint64_t without_report = read_file(archive).size();
  for (int threads : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (threads == 1 ? ", one thread" : ", all cores"));
      ASSERT_TRUE(write_file(archive, old));
      UniqueFile held;
      limits lim;
      lim.threads = threads;
      switch (c.reason) {
        case why::vanished:
          held = make_unopenable(unopenable::vanished, report);
          break;
        case why::held:
          held = make_unopenable(unopenable::held, report);
          break;
        case why::too_large: {
          UniqueFile f(CreateFileA(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
          ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
          LARGE_INTEGER size;
          size.QuadPart = 0x100000000LL;  // sparse on the Linux side
          ASSERT_TRUE(SetFilePointerEx(f.get(), size, nullptr, FILE_BEGIN));
          ASSERT_TRUE(SetEndOfFile(f.get()));
          break;
        }
        case why::size_limit:
          ASSERT_TRUE(write_file(report, noise(5000, 3)));
          lim.size = without_report + 1000;
          break;
        case why::member_limit:
          ASSERT_TRUE(write_file(report, text("new report")));
          lim.members = 4;  // three old members and the other new one
          break;
      }
      // The other member is added first (new members go in in reverse), the report last.
      ASSERT_EQ(update(archive, {{report, "C\\DATA\\report.doc"}, {other, "C\\other.txt"}}, lim), 0);
      held.reset();
      EXPECT_EQ(g_kept, std::vector<std::string>{report});
      const bytes now = read_file(archive);
      EXPECT_LE(now.size(), lim.size);
      read_back r;
      read_into(archive, r);
      ASSERT_EQ(r.status, 0);
      std::vector<std::string> names;
      for (const zip_entry* e : r.members) names.push_back(e->name);
      EXPECT_EQ(names, (std::vector<std::string>{"C/old1.txt", "C/desc.bin", "C/other.txt", "C/Data/Report.doc"}));
      ASSERT_EQ(r.members.size(), 4u);
      expect_kept(old, old_layout, 1, now, *r.members[3]);
      EXPECT_EQ(r.members[2]->crc32, crc32_of(other_data));
      DeleteFileA(report.c_str());
    }
  }
}

// The member, counted from 1 in the order written, that flip_nth_member_byte damages.
int g_damage_at = 0;
int g_members_written = 0;
void flip_nth_member_byte(HFILE temp, uint64_t data_at, uint64_t data_bytes) {
  if (++g_members_written == g_damage_at) flip_member_byte(temp, data_at, data_bytes);
}

TEST(ArchiveWriter, AMemberDamagedOnItsWayToDiskFailsTheUpdate) {
  const struct {
    const char* what;
    bytes content;
  } cases[] = {
      {"deflated", sample_text(40000)},
      {"stored", noise(3000, 5)},
  };
  for (const auto& c : cases) {
    // On one thread the members are read back while the next are coded: the first and the last written
    // must both be caught.
    for (int threads : {1, 0}) {
      for (int damaged : {1, 3}) {
        SCOPED_TRACE(std::string(c.what) + (threads == 1 ? ", one thread" : ", all cores") + ", member " +
                     std::to_string(damaged));
        const std::string archive = drive_path("verify.zip");
        const bytes old = build(old_members(), "as it was");
        ASSERT_TRUE(write_file(archive, old));
        const std::vector<std::pair<std::string, std::string>> sources = {
            {source("verify.bin", c.content), "C\\verify.bin"},
            {source("other1.txt", sample_text(5000)), "C\\other1.txt"},
            {source("other2.txt", sample_text(7000)), "C\\other2.txt"},
        };
        limits lim;
        lim.threads = threads;
        g_damage_at = damaged;
        g_members_written = 0;
        EXPECT_NE(kZipOk, update(archive, sources, lim, flip_nth_member_byte));
        EXPECT_EQ(read_file(archive), old);
        EXPECT_FALSE(exists(drive_path("verify.zi$")));
        EXPECT_EQ(kZipOk, update(archive, sources, lim));
      }
    }
  }
}

TEST(ArchiveWriter, MembersEncodedOnSeveralThreadsGiveTheBytesOfOne) {
  // A mixed tree: text, noise (stored whole), empty and one-byte files, runs, sizes across 64 KiB.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < 40; ++i) {
    bytes content;
    switch (i % 5) {
      case 0:
        content = sample_text(1000 + 7919 * static_cast<size_t>(i));
        break;
      case 1:
        content = noise(65536 + static_cast<size_t>(i) - 20, static_cast<uint32_t>(i));
        break;
      case 2:
        content = bytes(static_cast<size_t>(i % 3));
        break;
      case 3:
        content = bytes(200000, static_cast<uint8_t>(i));
        break;
      default:
        content = sample_text(300), append(content, noise(70000, 99));
        break;
    }
    std::string name = "mixed" + std::to_string(i) + ".bin";
    sources.push_back({source(name, content), "C\\Mixed\\" + name});
  }
  const std::string archive = drive_path("threads.zip");
  const bytes old = build(old_members(), "old comment");
  bytes one_thread;
  for (int threads : {1, 4, 16, 0}) {
    ASSERT_TRUE(write_file(archive, old));
    limits lim;
    lim.threads = threads;
    ASSERT_EQ(kZipOk, update(archive, sources, lim)) << threads << " threads";
    const bytes now = read_file(archive);
    if (threads == 1) {
      one_thread = now;
      read_back r;
      read_into(archive, r);
      ASSERT_EQ(kZipOk, r.status);
      EXPECT_EQ(old_members().size() + sources.size(), r.members.size());
    } else {
      EXPECT_TRUE(now == one_thread) << threads << " threads: the archive differs from one thread's";
    }
    WIN32_FIND_DATAA spill;
    UniqueFind left(FindFirstFileA(drive_path("threads.zi$.*").c_str(), &spill));
    EXPECT_FALSE(left) << "spill files are removed, but " << spill.cFileName << " is left";
  }
}

TEST(ArchiveWriter, ThreadsThatFillTheirSpillFilesTakeThemAgainAndGiveTheBytesOfOne) {
  // About 20 MB of data that is stored whole: each thread's spill file fills after a few members and is
  // taken again once the writer is done with them; small members between the large ones share a file.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int i = 0; i < 72; ++i) {
    const bytes content = i % 3 == 2 ? sample_text(500 + static_cast<size_t>(i))
                                     : noise(400000 + 997 * static_cast<size_t>(i), static_cast<uint32_t>(i));
    std::string name = "large" + std::to_string(i) + ".bin";
    sources.push_back({source(name, content), "C\\Large\\" + name});
  }
  const std::string archive = drive_path("spills.zip");
  bytes one_thread;
  for (int threads : {1, 2, 3, 16}) {
    ASSERT_TRUE(write_file(archive, build({}, "")));
    limits lim;
    lim.threads = threads;
    ASSERT_EQ(kZipOk, update(archive, sources, lim)) << threads << " threads";
    const bytes now = read_file(archive);
    if (threads == 1)
      one_thread = now;
    else
      EXPECT_TRUE(now == one_thread) << threads << " threads: the archive differs from one thread's";
    WIN32_FIND_DATAA spill;
    UniqueFind left(FindFirstFileA(drive_path("spills.zi$.*").c_str(), &spill));
    EXPECT_FALSE(left) << "spill files are removed, but " << spill.cFileName << " is left";
  }
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(kZipOk, r.status);
  EXPECT_EQ(sources.size(), r.members.size());
}

TEST(ArchiveWriter, LeavesOutWhatWouldPassTheArchiveLimits) {
  const std::string archive = drive_path("limit.zip");
  const bytes old = build(old_members());
  std::string a = source("a.bin", noise(4000, 1));
  std::string b = source("b.bin", noise(4000, 2));
  std::vector<std::pair<std::string, std::string>> both = {{a, "C\\a.bin"}, {b, "C\\b.bin"}};

  ASSERT_TRUE(write_file(archive, old));
  ASSERT_EQ(update(archive, both), 0);
  const uint64_t full_size = read_file(archive).size();

  // Exactly at the limit everything fits; one byte less and the member added last waits.
  ASSERT_TRUE(write_file(archive, old));
  ASSERT_EQ(update(archive, both, {full_size, kMostMembers}), 0);
  EXPECT_TRUE(g_kept.empty());
  EXPECT_EQ(read_file(archive).size(), full_size);

  ASSERT_TRUE(write_file(archive, old));
  ASSERT_EQ(update(archive, both, {full_size - 1, kMostMembers}), 0);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0], a);
  {
    read_back r;
    read_into(archive, r);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.members.size(), 4u);
    EXPECT_STREQ(r.members[3]->name, "C/b.bin");
    EXPECT_LE(read_file(archive).size(), full_size - 1);
  }

  // The member count: three old members and room for one more.
  ASSERT_TRUE(write_file(archive, old));
  ASSERT_EQ(update(archive, both, {kLargestArchiveBytes, 4}), 0);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0], a);
}

TEST(ArchiveWriter, LeavesOutFilesOfFourGibibytesOrMore) {
  const std::string big = "T:\\src\\big.bin";
  CreateDirectoryA("T:\\src", nullptr);
  UniqueFile f(CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_NE(f.get(), INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 0x100000000LL + 10;
  ASSERT_TRUE(SetFilePointerEx(f.get(), size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(f.get()));  // sparse on the Linux side
  f.reset();

  const std::string archive = drive_path("big.zip");
  ASSERT_TRUE(write_file(archive, bytes()));
  std::string small = source("small.txt", sample_text(500));
  ASSERT_EQ(update(archive, {{big, "C\\big.bin"}, {small, "C\\small.txt"}}), 0);
  ASSERT_EQ(g_kept.size(), 1u);
  EXPECT_EQ(g_kept[0], big);
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 1u);
  EXPECT_STREQ(r.members[0]->name, "C/small.txt");
  DeleteFileA(big.c_str());
}

TEST(ArchiveWriter, ClampsDatesToWhatDosDatesHold) {
  SYSTEMTIME early = {1970, 1, 5, 2, 12, 0, 0, 0};
  SYSTEMTIME late = {2150, 6, 1, 1, 12, 0, 0, 0};
  FILETIME early_ft, late_ft;
  ASSERT_TRUE(SystemTimeToFileTime(&early, &early_ft));
  ASSERT_TRUE(SystemTimeToFileTime(&late, &late_ft));
  std::string e = source("early.txt", text("early"));
  std::string l = source("late.txt", text("late"));
  ASSERT_TRUE(set_write_time(e, early_ft));
  ASSERT_TRUE(set_write_time(l, late_ft));
  const std::string archive = drive_path("dates.zip");
  ASSERT_TRUE(write_file(archive, bytes()));
  ASSERT_EQ(update(archive, {{e, "C\\early.txt"}, {l, "C\\late.txt"}}), 0);
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 2u);
  // 2107-12-31 23:59:58 and 1980-01-01 00:00:00: date in the high half, time in the low half.
  EXPECT_EQ(r.members[0]->dos_time_date, (0xFF9Fu << 16) | 0xBF7D);
  EXPECT_EQ(r.members[1]->dos_time_date, 0x0021u << 16);
}

}  // namespace

namespace {

// The NTFS field's last-write time of a member's extra block, or 0.
uint64_t ntfs_time(const uint8_t* extra, uint32_t length) {
  if (length != 36 || !extra) return 0;
  bytes b(extra, extra + length);
  if (get16(b, 0) != 0x000A || get16(b, 2) != 32 || get16(b, 8) != 1 || get16(b, 10) != 24) return 0;
  return get32(b, 12) | (static_cast<uint64_t>(get32(b, 16)) << 32);
}

TEST(ArchiveWriter, NewMembersCarryTheirExactTimeAndKeepItWhenCopied) {
  const std::string archive = drive_path("exact.zip");
  ASSERT_TRUE(write_file(archive, bytes()));
  const uint64_t first_time = 0x01DB5A2C3D4E5F67ull, second_time = first_time + 12345678;  // not on 2 s
  const std::string first = source("first.txt", text("first file"));
  const std::string second = source("second.txt", text("second file"));
  ASSERT_TRUE(set_write_time(first, filetime_of(first_time)));
  ASSERT_TRUE(set_write_time(second, filetime_of(second_time)));
  ASSERT_EQ(update(archive, {{first, "C\\first.txt"}}), 0);
  ASSERT_EQ(update(archive, {{second, "C\\second.txt"}}), 0);
  read_back r;
  read_into(archive, r);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.members.size(), 2u);
  for (const zip_entry* e : r.members) {
    const uint64_t expected = std::string(e->name) == "C/first.txt" ? first_time : second_time;
    EXPECT_EQ(expected, ntfs_time(e->central_extra, e->central_extra_length)) << e->name;
    EXPECT_EQ(expected, ntfs_time(e->local_extra, e->local_extra_length)) << e->name;
  }
}

}  // namespace
