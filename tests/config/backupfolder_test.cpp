// The backup folder check before a save: drive roots and folders that already hold other things
// are warned about, the monitor's own entries are not; the user may go back or go on. A folder that
// cannot be one is refused, and nothing is saved.
#include "backupfolder.h"

#include "form_fixture.h"
#include "language.h"

namespace {

// A fresh folder below the temporary folder, holding the given entries (a trailing "\" makes a folder).
std::wstring MakeFolder(const wchar_t* name, std::initializer_list<const wchar_t*> entries) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const wchar_t* entry : entries) {
    std::wstring path = folder + L"\\" + entry;
    if (path.back() == '\\') {
      path.pop_back();
      CreateDirectoryW(path.c_str(), nullptr);
    } else {
      WriteBytes(path, "x");
    }
  }
  return folder;
}

}  // namespace

TEST(BackupFolder, CanonicalFormHasOneBackslashAndNoTrailingOne) {
  struct Case {
    const wchar_t* path;
    const wchar_t* canonical;
  } cases[] = {{L"T:\\\\BACKUP\\", L"T:\\BACKUP"},
               {L"t:/backup/", L"t:\\backup"},
               {L"T:\\A\\..\\BACKUP", L"T:\\BACKUP"},
               {L"D:", L""},  // drive-relative: refused, as the monitor refuses it
               {L"T:BACKUP", L""},
               {L"BACKUP", L""},
               {L"C:\\BACKUPB:\\", L""},
               {L"\\\\server\\share\\\\x\\", L"\\\\server\\share\\x"},
               {L"D:\\", L"D:\\"},
               {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(c.canonical, CanonicalFolder(c.path)) << c.path;
  EXPECT_TRUE(IsDriveRoot(L"D:\\"));
  EXPECT_TRUE(IsDriveRoot(L"\\\\server\\share"));
  EXPECT_FALSE(IsDriveRoot(L"D:\\BACKUP"));
  EXPECT_FALSE(IsDriveRoot(L"\\\\server\\share\\backup"));
}

TEST(BackupFolder, OnlyTheMonitorsOwnEntriesAreAtHome) {
  struct Case {
    const wchar_t* name;
    bool folder;
    bool own;
  } cases[] = {
      {L"C", true, true},
      {L"d", true, true},
      {L"CC", true, false},
      {L"C", false, false},
      {L"Photos", true, false},
      {L"21.12.2026.zip", false, true},
      {L"12-21-2026.zip", false, true},
      {L"2026-12-21.ZI$", false, true},
      {L"photos.zip", false, false},
      {L"invoice 2026.zip", false, false},
      {L".zip", false, false},
      {L"letter.doc", false, false},
      {L"desktop.ini", false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.own, IsBackupRootEntry(c.name, c.folder)) << c.name << L" " << c.folder;
}

TEST(BackupFolder, ConcernOfRootsFilledEmptyAndMissingFolders) {
  std::wstring example;
  EXPECT_EQ(FolderConcern::kDriveRoot, BackupFolderConcern(L"C:\\"));
  EXPECT_EQ(FolderConcern::kDriveRoot, BackupFolderConcern(L"c:\\"));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(L"c:")) << L"refused before any concern";
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder(L"corv-empty", {})));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder(L"corv-empty", {}) + L"\\not-yet"));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder(L"corv-own", {L"C\\", L"D\\", L"21.12.2026.zip"})));
  EXPECT_EQ(FolderConcern::kForeignContent,
            BackupFolderConcern(MakeFolder(L"corv-mixed", {L"C\\", L"letter.doc"}), &example));
  EXPECT_EQ(L"letter.doc", example);
  EXPECT_EQ(FolderConcern::kForeignContent, BackupFolderConcern(MakeFolder(L"corv-docs", {L"Photos\\"}), &example));
  EXPECT_EQ(L"Photos", example);
}

TEST_F(FormTest, PageModelWarnsOfARootAndOfAFolderWithOtherFiles) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText(L"C:\\");
  EXPECT_NE(ConfigPage.BackupFolderWarning().find(L"root of a drive"), std::wstring::npos);
  EXPECT_NE(ConfigPage.BackupFolderWarning().find(L"such as C:\\BACKUP,"), std::wstring::npos)
      << L"the suggested folder is the root and one name";
  form->EditBackupPath->SetText(MakeFolder(L"corv-mixed", {L"letter.doc"}));
  EXPECT_NE(ConfigPage.BackupFolderWarning().find(L"\"letter.doc\""), std::wstring::npos);
  form->EditBackupPath->SetText(MakeFolder(L"corv-own", {L"C\\"}));
  EXPECT_EQ(L"", ConfigPage.BackupFolderWarning());
}

// The words of each refusal, in both languages; an empty field is the monitor's default, no fault.
TEST_F(FormTest, PageModelRefusesAFolderThatCannotBeOneAndSaysWhy) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  const struct {
    const wchar_t* path;
    const wchar_t* english;  // nullptr: no refusal
    const wchar_t* german;
  } cases[] = {
      {L"C:\\BACKUP", nullptr, nullptr},
      {L"%SYSTEMDRIVE%\\Bak", nullptr, nullptr},
      {L"", nullptr, nullptr},
      {L"C:\\BACKUPB:\\", L"colon", L"Doppelpunkt"},
      {L"C:\\BACK|UP", L"character", L"Zeichen"},
      {L"BACKUP", L"full path", L"vollst\xE4ndiger Pfad"},
      {L"C:", L"full path", L"vollst\xE4ndiger Pfad"},
      {L"C:\\NUL.txt", L"device", L"Ger\xE4ts"},
      {L"C:\\LPT1\\BACKUP", L"device", L"Ger\xE4ts"},
      {L"C:\\x%CORV_FOLDER_TAIL%", L"255 characters", L"255 Zeichen"},
  };
  SetEnvironmentVariableW(L"CORV_FOLDER_TAIL", std::wstring(300, L'x').c_str());
  for (const auto& c : cases) {
    form->EditBackupPath->SetText(c.path);
    for (bool german : {false, true}) {
      German = german;
      const std::wstring refusal = ConfigPage.BackupFolderRefusal();
      if (!c.english) {
        EXPECT_EQ(L"", refusal) << c.path;
        continue;
      }
      EXPECT_NE(std::wstring::npos, refusal.find(german ? c.german : c.english)) << c.path << L"\n" << refusal;
      EXPECT_EQ(0u, refusal.find(german ? L"Der Sicherungsordner " : L"The backup folder ")) << refusal;
      EXPECT_NE(std::wstring::npos, refusal.find(c.path)) << L"the folder as written";
    }
  }
  German = false;
}

TEST_F(FormTest, OkRefusesAFolderThatCannotBeOneAndSavesNothing) {
  Open("[BACKUP]\npath=C:\\BACKUP\nhis=1\n");
  const std::string before = File();
  form->EditBackupPath->SetText(L"C:\\BACKUPB:\\");
  form->EHis->SetText(L"4");
  {
    BoxAnswer refusal("Backup folder", IDOK);
    form->SpeedButton3->Click();  // Ok
    EXPECT_TRUE(refusal.Seen());
    EXPECT_NE(std::wstring::npos, refusal.Text().find("C:\\BACKUPB:\\")) << refusal.Text();
  }
  Pump();
  EXPECT_TRUE(form->Visible()) << L"the window stays for another folder";
  EXPECT_TRUE(Modified);
  EXPECT_EQ(before, File()) << L"nothing is saved, the other values neither";
}

TEST_F(FormTest, OkWarnsBeforeSavingAFolderWithOtherFilesNoGoesBackYesSaves) {
  std::wstring mixed = MakeFolder(L"corv-mixed", {L"letter.doc"});
  Open("[BACKUP]\npath=C:\\BACKUP\nhis=1\n");
  form->EditBackupPath->SetText(mixed);
  {
    BoxAnswer answer("Backup folder", IDNO);
    form->SpeedButton3->Click();  // Ok
    EXPECT_TRUE(answer.Seen());
  }
  Pump();
  EXPECT_TRUE(form->Visible()) << L"No goes back to the window";
  EXPECT_TRUE(Modified);
  EXPECT_EQ(L"C:\\BACKUP", WideValue("BACKUP", "path"));
  {
    BoxAnswer answer("Backup folder", IDYES);
    form->SpeedButton3->Click();
    EXPECT_TRUE(answer.Seen());
  }
  Pump();
  EXPECT_EQ(UpperCase(mixed), WideValue("BACKUP", "path"));
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, ClosingQuestionYesAlsoWarnsAndNoThereKeepsTheWindow) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText(L"C:\\");
  {
    BoxAnswer save("Ending configuration", IDYES);
    BoxAnswer warn("Backup folder", IDNO);
    form->SpeedButton4->Click();  // Cancel: the closing question, then the warning
    EXPECT_TRUE(save.Seen());
    EXPECT_TRUE(warn.Seen());
  }
  Pump();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(L"C:\\BACKUP", WideValue("BACKUP", "path"));
}

// The warning speaks of the folder the copies go to with the page's settings: with a folder a day,
// the day's folder, not the chosen one.
TEST_F(FormTest, TheWarningNamesWhereTheCopiesGoWithTheSettings) {
  SYSTEMTIME day{};
  day.wYear = 2027;
  day.wMonth = 3;
  day.wDay = 1;
  const std::wstring mixed = MakeFolder(L"corv-chosen", {L"letter.doc"});
  const std::wstring clean = MakeFolder(L"corv-clean", {});
  MakeFolder(L"corv-clean0301", {L"notes.txt"});  // the day's folder of L"corv-clean", already holding a file
  struct Case {
    std::wstring folder;
    bool dated;
    std::vector<std::wstring> says;  // empty: no warning
  } cases[] = {
      {L"C:\\", false, {L"root of a drive", L"other files of the drive"}},
      {L"C:\\", true, {L"root of a drive", L"copies go to C:\\0301 today", L"such as C:\\BACKUP,"}},
      {mixed, false, {mixed + L" already holds", L"\"letter.doc\""}},
      {mixed, true, {}},  // the copies go to its day's folder, which is not there yet
      {clean, false, {}},
      {clean, true, {L"copies go to " + clean + L"0301 today", L"\"notes.txt\""}},
  };
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + (c.dated ? L" with a folder a day" : L""));
    form->CCompress->SetChecked(false);
    form->CDate->SetChecked(c.dated);
    form->EditBackupPath->SetText(c.folder);
    const std::wstring warning = ConfigPage.BackupFolderWarning(day);
    if (c.says.empty()) {
      EXPECT_EQ(L"", warning);
    }
    for (const std::wstring& part : c.says) EXPECT_NE(std::wstring::npos, warning.find(part)) << warning;
  }
}

// A folder named outside the code page is checked as any other: its canonical form keeps its name, its
// faults are found, and a foreign entry is named exactly in the warning.
TEST(BackupFolder, AFolderNamedOutsideTheCodePageIsCheckedAsAnyOther) {
  const std::wstring cyrillic = L"\u041A\u043E\u043F\u0438\u0438 \U0001F600";
  const struct {
    std::wstring path;
    std::wstring canonical;
  } cases[] = {
      {L"T:\\\\" + cyrillic + L"\\", L"T:\\" + cyrillic},
      {L"t:/" + cyrillic + L"/./x/..", L"t:\\" + cyrillic},
      {cyrillic, L""},                           // relative
      {L"T:\\" + cyrillic + L"|", L""},          // a character no name holds
      {L"T:\\" + cyrillic + L"\\NUL.txt", L""},  // a device
      {L"T:\\" + cyrillic + L"\\C:", L""},       // a stray colon
  };
  for (const auto& c : cases) EXPECT_EQ(c.canonical, CanonicalFolder(c.path)) << c.path;
  EXPECT_EQ(FolderTextFault::kNone, BackupFolderFault(L"T:\\" + cyrillic));
  EXPECT_EQ(FolderTextFault::kForbiddenCharacter, BackupFolderFault(L"T:\\" + cyrillic + L"*"));
  EXPECT_EQ(FolderTextFault::kTooLong, BackupFolderFault(L"T:\\" + std::wstring(300, L'\u0416')));

  std::wstring example;
  const std::wstring folder = MakeFolder(L"corv-\u03A9", {L"C\\", L"\u03A9mega.doc"});
  EXPECT_EQ(FolderConcern::kForeignContent, BackupFolderConcern(folder, &example));
  EXPECT_EQ(L"\u03A9mega.doc", example);
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder(L"corv-\u65E5", {L"D\\"})));
}
