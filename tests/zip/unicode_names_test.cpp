// Member names whatever the code pages hold: a name that reads back from the OEM code page as the same
// text keeps its OEM bytes, any other is stored in UTF-8 with flag bit 11; names that differ only
// where the OEM code page cannot tell them apart stay two members across the calls of a day; a
// foreign archive's duplicate names are kept, and every row extracts its own bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "clock.h"
#include "code_pages.h"
#include "compress.h"
#include "handles.h"
#include "member_access.h"
#include "member_names.h"
#include "zip_exports.h"
#include "zip_fixture.h"

using namespace fixture;

namespace {

constexpr UINT kWestern = 1252, kGermanOem = 850, kUsOem = 437, kShiftJis = 932;

std::string utf8(const std::wstring& w) {
  char out[2048];
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), out, sizeof out, nullptr, nullptr);
  return std::string(out, n > 0 ? n : 0);
}

TEST(StoredNames, OemWhereTheTextReadsBackElseUtf8) {
  const struct {
    UINT oem;
    std::wstring name;  // as handed in, '\' between folders
    std::string stored;
    bool utf8;
  } cases[] = {
      {kGermanOem, L"C\\Sx.txt", "C/Sx.txt", false},
      {kGermanOem, L"C\\\u00C4pfel\\\u00FC.txt",
       "C/\x8E"
       "pfel/\x81.txt",
       false},                                                                  // as the OEM code page has them
      {kGermanOem, L"C\\\u0160x.txt", utf8(L"C/\u0160x.txt"), true},            // would be fitted to "Sx.txt"
      {kGermanOem, L"C\\\u03A9mega.txt", utf8(L"C/\u03A9mega.txt"), true},      // would be fitted to "Omega.txt"
      {kGermanOem, L"C\\\u20ACuro.txt", utf8(L"C/\u20ACuro.txt"), true},        // would be "?uro.txt"
      {kGermanOem, L"C\\\U0001F600.txt", utf8(L"C/\U0001F600.txt"), true},      // a surrogate pair
      {kUsOem, L"C\\\u03A9mega.txt", "C/\xEAmega.txt", false},                  // this OEM code page has it
      {kShiftJis, L"C\\\u8868\\\u30BD.txt", "C/\x95\x5C/\x83\x5C.txt", false},  // second bytes of '\' stay
  };
  for (const auto& c : cases) {
    forced_code_pages pages(kWestern, c.oem);
    char stored[kMaxNameBytes + 1];
    wchar_t wide[kMaxNameBytes + 1];
    uint32_t length = 0;
    bool is_utf8 = false;
    ASSERT_TRUE(stored_member_name(utf8(c.name).c_str(), stored, length, is_utf8, wide)) << c.stored;
    EXPECT_EQ(std::string(stored, length), c.stored);
    EXPECT_EQ(is_utf8, c.utf8) << c.stored;
    EXPECT_EQ(std::wstring(wide), c.name) << c.stored;
  }
}

TEST(StoredNames, TheTextOfAStoredNameAndWhichNamesAreTheSame) {
  forced_code_pages pages(kWestern, kGermanOem);
  // The Unicode path field: version 1, the CRC-32 of the stored name, the name in UTF-8.
  auto path_field = [](const std::string& stored, const std::string& text) {
    bytes field;
    put16(field, 0x7075);
    put16(field, static_cast<uint32_t>(5 + text.size()));
    field.push_back(1);
    put32(field, crc32_of(fixture::text(stored)));
    append(field, text);
    return field;
  };
  bytes other_field;  // a field of another kind before it is skipped
  put16(other_field, 0x5455);
  put16(other_field, 1);
  other_field.push_back(0);
  const struct {
    std::string stored;
    uint16_t flags;
    bytes extra;
    std::wstring text;
  } cases[] = {
      {"C/\x8E.txt", 0, {}, L"C\\\u00C4.txt"},
      {utf8(L"C/\u03A9.txt"), kFlagUtf8, {}, L"C\\\u03A9.txt"},
      {"C/?x.txt", 0, path_field("C/?x.txt", utf8(L"C/\u0160x.txt")), L"C\\\u0160x.txt"},
      {"C/?x.txt", 0,
       [&] {
         bytes b = other_field;
         append(b, path_field("C/?x.txt", utf8(L"C/\u0160x.txt")));
         return b;
       }(),
       L"C\\\u0160x.txt"},
      // The name was changed after the field was written: the field no longer tells.
      {"C/Bx.txt", 0, path_field("C/?x.txt", utf8(L"C/\u0160x.txt")), L"C\\Bx.txt"},
  };
  for (const auto& c : cases) {
    zip_entry e{};
    std::snprintf(e.name, sizeof e.name, "%s", c.stored.c_str());
    e.name_length = static_cast<uint32_t>(c.stored.size());
    e.flags = c.flags;
    bytes extra = c.extra;
    e.central_extra = extra.data();
    e.central_extra_length = static_cast<uint32_t>(extra.size());
    wchar_t text[kMaxNameBytes + 1];
    ASSERT_TRUE(unicode_member_name(e, text)) << c.stored;
    EXPECT_EQ(std::wstring(text), c.text) << c.stored;
  }

  const struct {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } pairs[] = {
      {L"C\\\u0160x.txt", L"C\\Sx.txt", false},
      {L"C\\\u03A9mega.txt", L"C\\Omega.txt", false},
      {L"C\\\u0160X.TXT", L"c\\\u0161x.txt", true},
      {L"C\\\u03A9MEGA.txt", L"C\\\u03C9mega.txt", true},
      {L"C\\a.txt", L"C\\A.TXT", true},
      {L"C\\a.txt", L"C\\a.txt.", false},
  };
  for (const auto& p : pairs) EXPECT_EQ(same_unicode_name(p.a, p.b), p.same) << utf8(p.a) << " | " << utf8(p.b);
}

// Files of the tree by their UTF-16 names: the code pages cannot name them all.
void remove_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW f;
  UniqueFind h(FindFirstFileW((folder + L"\\*").c_str(), &f));
  if (h) {
    do {
      std::wstring name = f.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h.get(), &f));
    h.reset();
  }
  RemoveDirectoryW(folder.c_str());
}

bool write_wide(const std::wstring& path, const bytes& data, const FILETIME& written) {
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD done = 0;
  return f && WriteFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr) && done == data.size() &&
         SetFileTime(f.get(), nullptr, nullptr, &written);
}

bytes read_wide(const std::wstring& path) {
  bytes out;
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return out;
  uint8_t buf[4096];
  DWORD got = 0;
  while (ReadFile(f.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.insert(out.end(), buf, buf + got);
  return out;
}

bool exists_wide(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct row {
  std::string stored;
  uint32_t flags;
  std::wstring text;
  uint32_t index;
};

int32_t WINAPI collect(const ZipMemberInfo* m, void* context) {
  static_cast<std::vector<row>*>(context)->push_back({m->name, m->flags, m->wide_name, m->index});
  return 1;
}

class DayOfNames : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_tree(kRoot);
    CreateDirectoryW(kRoot, nullptr);
    ASSERT_TRUE(mark_drive_folder("T:\\UNAMES\\C"));
    // Any day will do: the copies are made two days before it.
    SYSTEMTIME noon = {2026, 6, 0, 15, 12, 0, 0, 0};
    SystemTimeToFileTime(&noon, &now_);
    clock_pin(&now_);
    old_ = filetime_of(ticks_of(now_) - 2 * 864000000000ull);
    SYSTEMTIME local;
    ASSERT_TRUE(clock_local_of(now_, &local));
    char archive[MAX_PATH];
    ASSERT_TRUE(archive_path_of_day("T:\\UNAMES", local, archive, sizeof archive));
    archive_ = archive;
  }
  void TearDown() override {
    clock_pin(nullptr);
    remove_tree(kRoot);
  }

  int32_t call() {
    EXPECT_TRUE(library_attach());
    int32_t result = compress_backup("T:\\UNAMES");
    library_detach();
    return result;
  }

  std::vector<row> rows() {
    std::vector<row> out;
    EXPECT_EQ(list_members(archive_.c_str(), collect, &out), kZipOk);
    return out;
  }

  bytes extract(uint32_t index, int32_t expected = kZipOk) {
    const std::wstring target = L"T:\\row.out";
    DeleteFileW(target.c_str());
    wchar_t archive[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, archive_.c_str(), -1, archive, MAX_PATH);
    EXPECT_EQ(extract_member_at(archive, index, target.c_str()), expected) << index;
    return read_wide(target);
  }

  static constexpr const wchar_t* kRoot = L"T:\\UNAMES";
  FILETIME now_{}, old_{};
  std::string archive_;
};

// A backup folder named outside the ANSI code page (1252 here): the wide call sweeps it, writes the
// day's archive there, removes a killed update's leftover beside it and deletes what it archived.
TEST(WideBackupRoot, AFolderNamedOutsideTheCodePageGetsItsArchive) {
  const std::wstring roots[] = {L"T:\\\u0421\u043E\u0445\u0440\u0430\u043D\u0435\u043D\u0438\u0435",
                                L"T:\\\u5199\u771F\u5907\u4EFD"};
  SYSTEMTIME noon = {2026, 6, 0, 15, 12, 0, 0, 0};
  FILETIME now;
  SystemTimeToFileTime(&noon, &now);
  clock_pin(&now);
  const FILETIME old = filetime_of(ticks_of(now) - 2 * 864000000000ull);
  for (const std::wstring& root : roots) {
    SCOPED_TRACE(utf8(root));
    remove_tree(root);
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root + L"\\C").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((root + L"\\C\\\u0416").c_str(), nullptr));
    ASSERT_TRUE(write_wide(root + L"\\C\\cv~drive.mrk", text("drive folder"), now));
    ASSERT_TRUE(write_wide(root + L"\\C\\a.txt", text("old a"), old));
    ASSERT_TRUE(write_wide(root + L"\\C\\\u0416\\b.txt", text("old b"), old));
    ASSERT_TRUE(write_wide(root + L"\\C\\young.txt", text("young"), now));
    SYSTEMTIME local;
    ASSERT_TRUE(clock_local_of(now, &local));
    wchar_t archive[MAX_PATH];
    ASSERT_TRUE(archive_path_of_day(root.c_str(), local, archive, MAX_PATH));
    std::wstring leftover = archive;
    leftover.back() = L'$';
    ASSERT_TRUE(write_wide(leftover, text("killed update"), now));

    ASSERT_TRUE(library_attach());
    EXPECT_GT(compress_backup(root.c_str()), 0);
    library_detach();

    EXPECT_FALSE(exists_wide(leftover)) << "the temporary file of a killed update";
    EXPECT_FALSE(exists_wide(root + L"\\C\\a.txt"));
    EXPECT_FALSE(exists_wide(root + L"\\C\\\u0416\\b.txt"));
    EXPECT_TRUE(exists_wide(root + L"\\C\\young.txt"));
    std::vector<row> listed;
    ASSERT_EQ(kZipOk, list_members(archive, collect, &listed));
    ASSERT_EQ(2u, listed.size());
    std::vector<std::wstring> names{listed[0].text, listed[1].text};
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(names[0] == L"C/a.txt");
    EXPECT_TRUE(names[1] == L"C/\u0416/b.txt");
    for (const row& r : listed) {
      const std::wstring target = root + L"\\row.out";
      ASSERT_EQ(kZipOk, extract_member_at(archive, r.index, target.c_str()));
      EXPECT_TRUE(read_wide(target) == text(r.text == L"C/a.txt" ? "old a" : "old b"));
    }
    remove_tree(root);
  }
  clock_pin(nullptr);
}

TEST_F(DayOfNames, NamesTheOemCodePageCannotTellApartStayTwoMembersAcrossTwoCalls) {
  forced_code_pages pages(kWestern, kGermanOem);
  const struct {
    std::wstring name;  // below the drive folder
    std::string stored;
    bool utf8;
  } files[] = {
      {L"\u0160x.txt", utf8(L"C/\u0160x.txt"), true},
      {L"Sx.txt", "C/Sx.txt", false},
      {L"\u03A9mega.txt", utf8(L"C/\u03A9mega.txt"), true},
      {L"Omega.txt", "C/Omega.txt", false},
      {L"\u20ACuro.txt", utf8(L"C/\u20ACuro.txt"), true},
      {L"\u00C4pfel.txt", "C/\x8Epfel.txt", false},
      {L"\U0001F600.txt", utf8(L"C/\U0001F600.txt"), true},
      {L"Prive\u0301t.txt", utf8(L"C/Prive\u0301t.txt"), true},
      {L"\u65E5\u672C\u8A9E\\\u5199\u771F.txt", utf8(L"C/\u65E5\u672C\u8A9E/\u5199\u771F.txt"), true},
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    CreateDirectoryW((std::wstring(kRoot) + L"\\C\\\u65E5\u672C\u8A9E").c_str(), nullptr);
    for (const auto& f : files)
      ASSERT_TRUE(
          write_wide(std::wstring(kRoot) + L"\\C\\" + f.name, text(std::to_string(round) + utf8(f.name)), old_));
    call();
    for (const auto& f : files) EXPECT_FALSE(exists_wide(std::wstring(kRoot) + L"\\C\\" + f.name)) << utf8(f.name);
    const std::vector<row> listed = rows();
    ASSERT_EQ(listed.size(), std::size(files));
    for (const auto& f : files) {
      size_t found = 0;
      for (const row& r : listed) {
        if (r.stored != f.stored) continue;
        ++found;
        EXPECT_EQ((r.flags & kFlagUtf8) != 0, f.utf8) << f.stored;
        std::wstring slashed = L"C/" + f.name;
        std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
        EXPECT_EQ(r.text, slashed);
        EXPECT_EQ(extract(r.index), text(std::to_string(round) + utf8(f.name))) << f.stored;
      }
      EXPECT_EQ(found, 1u) << f.stored;
    }
  }
  // Once one of a pair is gone, the day goes on.
  ASSERT_TRUE(write_wide(std::wstring(kRoot) + L"\\C\\\u03A9mega.txt", text("3"), old_));
  call();
  EXPECT_FALSE(exists_wide(std::wstring(kRoot) + L"\\C\\\u03A9mega.txt"));
  EXPECT_EQ(rows().size(), std::size(files));
}

TEST_F(DayOfNames, AForeignArchivesDuplicateNamesStayAndEachRowExtractsItsOwnBytes) {
  forced_code_pages pages(kWestern, kGermanOem);
  std::vector<member> members(4);
  members[0].name = "C/A.TXT";
  members[0].data = text("upper");
  members[1].name = "C/a.txt";
  members[1].data = text("lower");
  members[2].name = "C\\b.txt";  // a foreign writer's backslash
  members[2].data = text("backslash");
  members[3].name = "C/B.TXT";
  members[3].data = text("slash");
  ASSERT_TRUE(write_file(archive_, build(members)));

  const std::vector<row> before = rows();
  ASSERT_EQ(before.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(before[i].index, i);
    EXPECT_EQ(extract(i), members[i].data) << members[i].name;
  }
  extract(4, kZipNotFound);

  // A new copy of that name is added after them; none of the old rows is replaced.
  ASSERT_TRUE(write_wide(std::wstring(kRoot) + L"\\C\\a.txt", text("new"), old_));
  call();
  EXPECT_FALSE(exists_wide(std::wstring(kRoot) + L"\\C\\a.txt"));
  const std::vector<row> after = rows();
  ASSERT_EQ(after.size(), 5u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(extract(i), members[i].data) << members[i].name;
  EXPECT_EQ(after[4].stored, "C/a.txt");
  EXPECT_EQ(extract(4), text("new"));
}

TEST_F(DayOfNames, ANewCopyReplacesTheOneMemberOfItsNameHoweverItWasStored) {
  forced_code_pages pages(kWestern, kGermanOem);
  std::vector<member> members(3);
  members[0].name = utf8(L"C/\u03A9x.txt");
  members[0].flags = kFlagUtf8;
  members[0].data = text("old omega");
  members[1].name = "C/?x.txt";  // with the Unicode path field of "C/Šx.txt"
  members[1].data = text("old caron");
  put16(members[1].central_extra, 0x7075);
  const std::string caron = utf8(L"C/\u0160x.txt");
  put16(members[1].central_extra, static_cast<uint32_t>(5 + caron.size()));
  members[1].central_extra.push_back(1);
  put32(members[1].central_extra, crc32_of(text("C/?x.txt")));
  append(members[1].central_extra, caron);
  members[2].name = "C/Sx.txt";
  members[2].data = text("plain");
  ASSERT_TRUE(write_file(archive_, build(members)));

  ASSERT_TRUE(write_wide(std::wstring(kRoot) + L"\\C\\\u03C9X.TXT", text("new omega"), old_));
  ASSERT_TRUE(write_wide(std::wstring(kRoot) + L"\\C\\\u0160x.txt", text("new caron"), old_));
  call();
  const std::vector<row> after = rows();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].text, L"C/Sx.txt");
  EXPECT_EQ(extract(0), text("plain"));
  std::vector<std::wstring> texts{after[1].text, after[2].text};
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"C/\u0160x.txt", L"C/\u03C9X.TXT"}));
  for (uint32_t i = 1; i < 3; ++i)
    EXPECT_EQ(extract(i), text(after[i].text == L"C/\u0160x.txt" ? "new caron" : "new omega"));
}

}  // namespace
