// Names under a double-byte code page (forced, since these machines lack such locales): the second
// byte of a character may be the byte of '\' or '|' and is never taken for a separator.
#include "code_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compress.h"
#include "member_names.h"
#include "sweep.h"
#include "zip_fixture.h"

using fixture::utf8_of;

namespace {

constexpr UINT kShiftJis = 932;
// Shift-JIS characters whose second byte is '\' (0x5C) or '|' (0x7C).
#define HYOU "\x95\x5C"   // U+8868
#define SO "\x83\x5C"     // U+30BD
#define MINUS "\x81\x7C"  // U+2212

TEST(DoubleByteNames, TrailBytesAreNeverSeparators) {
  forced_code_pages sjis(kShiftJis, kShiftJis);
  ASSERT_TRUE(IsDBCSLeadByteEx(kShiftJis, 0x95)) << "no Shift-JIS table in this Wine";

  char path[] = "D:\\" HYOU "\\C\\" SO ".txt";
  EXPECT_EQ(find_last_char(text_kind::kAnsi, path, '\\') - path, 7);
  EXPECT_EQ(find_char(text_kind::kAnsi, path + 3, '\\') - path, 5);
  char only_trail[] = "D:" HYOU;
  EXPECT_EQ(find_last_char(text_kind::kAnsi, only_trail, '\\'), nullptr);

  const struct {
    const char* name;
    const char* stored;
  } slashes[] = {
      {"C\\New\\" HYOU ".txt", "C/New/" HYOU ".txt"},
      {"C\\" SO "\\" SO SO, "C/" SO "/" SO SO},
      {"C\\x\x95", "C/x\x95"},  // a lead byte without its second byte at the end
  };
  for (const auto& c : slashes) {
    std::string name = c.name;
    name_to_slashes(&name[0], static_cast<uint32_t>(name.size()));
    EXPECT_EQ(name, c.stored) << c.stored;
  }

  const struct {
    const char* a;
    const char* b;
    bool same;   // the same member, case and separators aside
    bool equal;  // byte for byte, separators aside
  } names[] = {
      {"C/New/" HYOU ".txt", "C\\NEW\\" HYOU ".TXT", true, false},
      {"C/New/" HYOU ".txt", "C/New/\x95/.txt", false, false},
      {"C/" SO, "C\\" SO, true, true},
      {"C/" SO, "C/\x83/", false, false},
  };
  for (const auto& c : names) {
    EXPECT_EQ(same_member_name(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(equal_but_separators(c.a, c.b, static_cast<uint32_t>(std::strlen(c.a))), c.equal) << c.a << " | " << c.b;
  }
}

TEST(DoubleByteNames, ArchiveNamesKeepDateCharacters) {
  char out[260];
  {
    forced_code_pages sjis(kShiftJis, kShiftJis);
    ASSERT_TRUE(archive_path_for("D:\\BK", "2026" MINUS "12" HYOU "21", out, sizeof out));
    EXPECT_STREQ(out, "D:\\BK\\2026" MINUS "12" HYOU "21.zip");
  }
  forced_code_pages western(1252, 850);
  ASSERT_TRUE(archive_path_for("D:\\BK", "2026" MINUS "12" HYOU "21", out, sizeof out));
  EXPECT_STREQ(out, "D:\\BK\\2026\x81-12\x95-21.zip");
}

TEST(DoubleByteNames, MemberNamesOfABackupRootEndingInSuchACharacter) {
  forced_code_pages sjis(kShiftJis, kShiftJis);
  ASSERT_TRUE(sweep_attach());
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"D:\\" HYOU "\\C\\a.txt", "C\\a.txt"},
      {"D:\\BK\\C\\New\\" HYOU ".txt", "C\\New\\" HYOU ".txt"},
      {"E:\\" SO SO "\\OLD\\C\\" SO, "OLD\\C\\" SO},
  };
  // The sweep keeps the paths it meets in UTF-8.
  for (const auto& c : cases) ASSERT_TRUE(string_list_add(g_sweep.old_files, utf8_of(kShiftJis, c.path).c_str()));
  for (const auto& c : cases) {
    const char* path = nullptr;
    const char* name = nullptr;
    ASSERT_TRUE(next_member(&path, &name));
    EXPECT_EQ(name, utf8_of(kShiftJis, c.name)) << c.path;
  }
  sweep_detach();
}

}  // namespace
