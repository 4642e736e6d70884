// Explorer's entries: the commands they run, written and removed under the current user's classes only,
// and the check box of the Configuration page that decides them.
#include "explorer_entries.h"

#include <string>

#include "form_fixture.h"
#include "handles.h"
#include "language.h"

namespace {

const wchar_t kProgram[] = L"C:\\Program Files\\Corvana\\corvset.exe";

// The default value of key below root, or none (present false).
std::wstring DefaultOf(HKEY root, const std::wstring& key, bool* present) {
  UniqueRegKey k;
  *present = false;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return std::wstring();
  wchar_t value[1024] = L"";
  DWORD size = sizeof value, type = 0;
  if (RegQueryValueExW(k.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
    return std::wstring();
  *present = type == REG_SZ;
  return value;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  UniqueRegKey k;
  return RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

class ExplorerEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveExplorerEntries(); }
  void TearDown() override {
    RemoveExplorerEntries();
    German = false;
  }
};

}  // namespace

TEST(ExplorerCommand, QuotesTheMonitorAndTheItemAndRefusesWhatCannotBeQuoted) {
  const struct {
    const wchar_t* monitor;
    const wchar_t* option;
    const wchar_t* command;  // empty: refused
  } table[] = {
      {L"C:\\Program Files\\Corvana\\corvand.exe", L"/versions",
       L"\"C:\\Program Files\\Corvana\\corvand.exe\" /versions \"%1\""},
      {L"\\\\server\\tools\\corvand.exe", L"/restore", L"\"\\\\server\\tools\\corvand.exe\" /restore \"%1\""},
      {L"D:\\\u041F\u0440\u043E\u0433 \U0001F600\\corvand.exe", L"/restore",
       L"\"D:\\\u041F\u0440\u043E\u0433 \U0001F600\\corvand.exe\" /restore \"%1\""},
      {L"C:\\a\" & calc.exe & \"\\corvand.exe", L"/versions", L""},  // a quote would end the name early
      {L"unix\\home\\corvand.exe", L"/versions", L""},               // no full path
      {L"\\corvand.exe", L"/versions", L""},
      {L"", L"/versions", L""},
  };
  for (const auto& c : table) EXPECT_EQ(c.command, ExplorerCommand(c.monitor, c.option)) << c.monitor;
}

TEST_F(ExplorerEntriesTest, WrittenForTheCurrentUserAloneAndRemovedWithoutTouchingOthers) {
  // A neighbour's entry under the same shell keys, which the removal leaves.
  UniqueRegKey other;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\Directory\\shell\\Other", other.put()));
  ASSERT_TRUE(WriteExplorerEntries(kProgram, true));
  EXPECT_TRUE(ExplorerEntriesPresent());
  const struct {
    const wchar_t* key;
    const wchar_t* text;
    const wchar_t* command;
  } expected[] = {
      {L"Software\\Classes\\*\\shell\\Corvana.Versions", L"Corvana versions\u2026",
       L"\"C:\\Program Files\\Corvana\\corvand.exe\" /versions \"%1\""},
      {L"Software\\Classes\\Directory\\shell\\Corvana.Restore", L"Restore with Corvana\u2026",
       L"\"C:\\Program Files\\Corvana\\corvand.exe\" /restore \"%1\""},
      {L"Software\\Classes\\Drive\\shell\\Corvana.Restore", L"Restore with Corvana\u2026",
       L"\"C:\\Program Files\\Corvana\\corvand.exe\" /restore \"%1\""},
  };
  for (const auto& e : expected) {
    bool present = false;
    EXPECT_EQ(e.text, DefaultOf(HKEY_CURRENT_USER, e.key, &present)) << e.key;
    EXPECT_TRUE(present) << e.key;
    EXPECT_EQ(e.command, DefaultOf(HKEY_CURRENT_USER, std::wstring(e.key) + L"\\command", &present)) << e.key;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, e.key)) << "nothing for the machine: " << e.key;
  }
  ASSERT_TRUE(RemoveExplorerEntries());
  EXPECT_FALSE(ExplorerEntriesPresent());
  for (const auto& e : expected) EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, e.key)) << e.key;
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\Directory\\shell\\Other"));
  EXPECT_TRUE(RemoveExplorerEntries()) << "removing what is gone is no failure";
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\Directory\\shell\\Other");
}

TEST_F(ExplorerEntriesTest, MenuTextsFollowTheProgramsLanguage) {
  German = true;
  ASSERT_TRUE(WriteExplorerEntries(kProgram, true));
  bool present = false;
  EXPECT_EQ(L"Corvana-Versionen\u2026", DefaultOf(HKEY_CURRENT_USER, kExplorerEntryKeys[0], &present));
  EXPECT_EQ(L"Mit Corvana wiederherstellen\u2026", DefaultOf(HKEY_CURRENT_USER, kExplorerEntryKeys[2], &present));
}

TEST_F(ExplorerEntriesTest, APathThatCannotBeQuotedWritesNothing) {
  EXPECT_FALSE(WriteExplorerEntries(L"C:\\a\"b\\corvset.exe", true));
  EXPECT_FALSE(WriteExplorerEntries(L"corvset.exe", true));
  for (const wchar_t* key : kExplorerEntryKeys) EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key)) << key;
}

// The box is on by default; unticked, the choice is kept in the file (and only then), the entries go,
// and the box reads off again when the program reopens.
TEST_F(FormTest, TheCheckBoxIsOnByDefaultAndAnUntickedOneIsKept) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  EXPECT_TRUE(form->CExplorer->Checked());
  WriteExplorerEntries(kProgram, true);
  form->CExplorer->SetChecked(false);
  EXPECT_TRUE(Modified);
  form->SaveAll();
  EXPECT_FALSE(ExplorerEntriesPresent());
  EXPECT_EQ("Y", Value("BACKUP", "NOEXPLORER"));
  Open();
  EXPECT_FALSE(form->CExplorer->Checked());
  form->CExplorer->SetChecked(true);
  form->SaveAll();
  EXPECT_EQ(std::string::npos, File().find("NOEXPLORER")) << "a ticked box writes nothing to the file";
  Open();
  EXPECT_TRUE(form->CExplorer->Checked());
  RemoveExplorerEntries();
}

// The box's text, in either language, fits the smallest window a user meets: the first start's, at the
// template's place and size.
TEST_F(FormTest, TheCheckBoxFitsTheFirstStartsWindowInBothLanguages) {
  for (bool german : {false, true}) {
    German = german;
    Open("[BACKUP]\npath=C:\\BACKUP\npos=222,191,638,513\n");
    const TControl* box = form->CExplorer;
    EXPECT_LE(box->Left() + box->Width(), box->Parent()->ClientWidth()) << (german ? "German" : "English");
  }
  German = false;
}
