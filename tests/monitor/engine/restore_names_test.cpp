// The names a restore refuses to write: a table of hostile member and copy names, and plain ones that
// must pass.
#include "restore_names.h"

#include <gtest/gtest.h>

#include <string>

#include "unicode_text.h"

namespace {

TEST(RestoreNamesTest, HostileNamesAreRefusedForTheirReason) {
  struct Case {
    const wchar_t* name;
    NameRefusal expected;
  };
  const Case cases[] = {
      {L"docs\\a.txt", NameRefusal::kNone},
      {L"docs/sub/a.txt", NameRefusal::kNone},
      {L"..x\\a..b.txt", NameRefusal::kNone},
      {L"CONFIG.SYS", NameRefusal::kNone},
      {L"COM10", NameRefusal::kNone},
      {L"\u00e4\u00df\u4e2d.txt", NameRefusal::kNone},
      {L"..\\..\\x", NameRefusal::kParent},
      {L"docs\\..\\..\\x", NameRefusal::kParent},
      {L"docs/../x", NameRefusal::kParent},
      {L".\\x", NameRefusal::kParent},
      {L"docs\\..", NameRefusal::kParent},
      {L"\\x", NameRefusal::kRoot},
      {L"/x", NameRefusal::kRoot},
      {L"\\\\srv\\share\\x", NameRefusal::kRoot},
      {L"docs\\\\x", NameRefusal::kRoot},
      {L"docs\\", NameRefusal::kRoot},
      {L"", NameRefusal::kRoot},
      {L"C:\\x", NameRefusal::kDrive},
      {L"C:x", NameRefusal::kDrive},
      {L"c:/x", NameRefusal::kDrive},
      {L"docs\\a:stream", NameRefusal::kStream},
      {L"a.txt:$DATA", NameRefusal::kStream},
      {L"\\\\?\\C:\\x", NameRefusal::kRoot},
      {L"CON", NameRefusal::kDevice},
      {L"docs\\con.txt", NameRefusal::kDevice},
      {L"Nul", NameRefusal::kDevice},
      {L"docs\\LPT1.log", NameRefusal::kDevice},
      {L"COM9", NameRefusal::kDevice},
      {L"COM\u00b9", NameRefusal::kDevice},
      {L"aux .txt", NameRefusal::kDevice},
      {L"CONOUT$", NameRefusal::kDevice},
      {L"docs\\a?.txt", NameRefusal::kBadCharacter},
      {L"docs\\a*", NameRefusal::kBadCharacter},
      {L"a\x01", NameRefusal::kBadCharacter},
      {L"docs\\trailing.", NameRefusal::kBadCharacter},
      {L"docs \\x", NameRefusal::kBadCharacter},
      {L"a|b", NameRefusal::kBadCharacter},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(RefusalOfRelativeName(c.name))) << Utf8FromWide(c.name);
}

}  // namespace
