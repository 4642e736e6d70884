#include "look_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "file_time.h"
#include "local_time.h"
#include "unicode_text.h"

namespace {

class LookNotes : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { LanguageOffset = GetParam(); }
  void TearDown() override { LanguageOffset = 0; }
};

TEST_P(LookNotes, EachNoteNamesItsPathAndFiguresInTheUsersLanguage) {
  const uint64_t ahead = 134500000000000000ull;
  const std::wstring moment = WideFromAnsi(LocalDateTimeText(FileTimeOf(ahead)));
  ASSERT_FALSE(moment.empty());
  struct Case {
    LookNote note;
    std::vector<std::wstring> holds;
  };
  const std::vector<Case> cases = {
      {{LookNoteKind::kFirstLook, L"U:", 0, 1234, 0}, {L"U:", L"1234"}},
      {{LookNoteKind::kRecordDamaged, L"U:", 0, 77, 0}, {L"U:", L"77"}},
      {{LookNoteKind::kRecordPartlyLost, L"U:", 0, 4321, 3}, {L"U:", L"4321", L" 3 "}},
      {{LookNoteKind::kRecordFromFuture, L"U:", 0, 9, ahead}, {L"U:", L" 9 ", moment}},
      {{LookNoteKind::kRecordUnreadable, L"U:", 32, 10, 0}, {L"U:", L"10", L"32"}},
      {{LookNoteKind::kFolderUnreadable, L"U:\\Ünïcødé 日本語\\Ordner", 5, 0, 0},
       {L"U:\\Ünïcødé 日本語\\Ordner", L"5"}},
      {{LookNoteKind::kRootUnreadable, L"Q:", 3, 0, 0}, {L"Q:", L"3"}},
      {{LookNoteKind::kRecordNotSaved, L"C:\\cfg\\look-U.rec", 112, 0, 0}, {L"C:\\cfg\\look-U.rec", L"112"}},
  };
  std::vector<LookNote> notes;
  for (const Case& c : cases) {
    const std::wstring line = LookNoteLine(c.note);
    const std::string shown = Utf8FromWide(line);
    EXPECT_GT(line.size(), 30u) << shown;
    EXPECT_EQ(std::wstring::npos, line.find(L'%')) << "every insert filled: " << shown;
    EXPECT_EQ(std::wstring::npos, line.find(L"::")) << "a drive's colon written once: " << shown;
    for (const std::wstring& part : c.holds) {
      EXPECT_NE(std::wstring::npos, line.find(part)) << shown << " lacks " << Utf8FromWide(part);
    }
    notes.push_back(c.note);
  }
  const std::vector<std::wstring> lines = LookNoteLines(notes);
  ASSERT_EQ(notes.size(), lines.size());
  EXPECT_EQ(LookNoteLine(notes[3]), lines[3]);
}

INSTANTIATE_TEST_SUITE_P(Languages, LookNotes, ::testing::Values(0, 1000));

TEST(LookNotesLanguage, TheTwoLanguagesDiffer) {
  const LookNote note{LookNoteKind::kFolderUnreadable, L"U:\\x", 5, 0, 0};
  LanguageOffset = 0;
  const std::wstring german = LookNoteLine(note);
  LanguageOffset = 1000;
  const std::wstring english = LookNoteLine(note);
  LanguageOffset = 0;
  EXPECT_NE(german, english);
  EXPECT_NE(std::wstring::npos, english.find(L"could not be read")) << Utf8FromWide(english);
}

}  // namespace
