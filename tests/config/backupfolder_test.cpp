// The backup folder check before a save: drive roots and folders that already hold other things
// are warned about, the monitor's own entries are not; the user may go back or go on. A folder that
// cannot be one is refused, and nothing is saved.
#include "backupfolder.h"

#include "form_fixture.h"
#include "language.h"

namespace {

// A fresh folder below the temporary folder, holding the given entries (a trailing "\" makes a folder).
std::string MakeFolder(const char* name, std::initializer_list<const char*> entries) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const char* entry : entries) {
    std::string path = folder + "\\" + entry;
    if (path.back() == '\\') {
      path.pop_back();
      CreateDirectoryA(path.c_str(), nullptr);
    } else {
      WriteBytes(path.c_str(), "x");
    }
  }
  return folder;
}

}  // namespace

TEST(BackupFolder, CanonicalFormHasOneBackslashAndNoTrailingOne) {
  struct Case {
    const char* path;
    const char* canonical;
  } cases[] = {{"T:\\\\BACKUP\\", "T:\\BACKUP"},
               {"t:/backup/", "t:\\backup"},
               {"T:\\A\\..\\BACKUP", "T:\\BACKUP"},
               {"D:", ""},  // drive-relative: refused, as the monitor refuses it
               {"T:BACKUP", ""},
               {"BACKUP", ""},
               {"C:\\BACKUPB:\\", ""},
               {"\\\\server\\share\\\\x\\", "\\\\server\\share\\x"},
               {"D:\\", "D:\\"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(c.canonical, CanonicalFolder(c.path)) << c.path;
  EXPECT_TRUE(IsDriveRoot("D:\\"));
  EXPECT_TRUE(IsDriveRoot("\\\\server\\share"));
  EXPECT_FALSE(IsDriveRoot("D:\\BACKUP"));
  EXPECT_FALSE(IsDriveRoot("\\\\server\\share\\backup"));
}

TEST(BackupFolder, OnlyTheMonitorsOwnEntriesAreAtHome) {
  struct Case {
    const char* name;
    bool folder;
    bool own;
  } cases[] = {
      {"C", true, true},
      {"d", true, true},
      {"CC", true, false},
      {"C", false, false},
      {"Photos", true, false},
      {"21.12.2026.zip", false, true},
      {"12-21-2026.zip", false, true},
      {"2026-12-21.ZI$", false, true},
      {"photos.zip", false, false},
      {"invoice 2026.zip", false, false},
      {".zip", false, false},
      {"letter.doc", false, false},
      {"desktop.ini", false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.own, IsBackupRootEntry(c.name, c.folder)) << c.name << " " << c.folder;
}

TEST(BackupFolder, ConcernOfRootsFilledEmptyAndMissingFolders) {
  std::string example;
  EXPECT_EQ(FolderConcern::kDriveRoot, BackupFolderConcern("C:\\"));
  EXPECT_EQ(FolderConcern::kDriveRoot, BackupFolderConcern("c:\\"));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern("c:")) << "refused before any concern";
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder("corv-empty", {})));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder("corv-empty", {}) + "\\not-yet"));
  EXPECT_EQ(FolderConcern::kNone, BackupFolderConcern(MakeFolder("corv-own", {"C\\", "D\\", "21.12.2026.zip"})));
  EXPECT_EQ(FolderConcern::kForeignContent,
            BackupFolderConcern(MakeFolder("corv-mixed", {"C\\", "letter.doc"}), &example));
  EXPECT_EQ("letter.doc", example);
  EXPECT_EQ(FolderConcern::kForeignContent, BackupFolderConcern(MakeFolder("corv-docs", {"Photos\\"}), &example));
  EXPECT_EQ("Photos", example);
}

TEST_F(FormTest, PageModelWarnsOfARootAndOfAFolderWithOtherFiles) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText("C:\\");
  EXPECT_NE(ConfigPage.BackupFolderWarning().find("root of a drive"), std::string::npos);
  EXPECT_NE(ConfigPage.BackupFolderWarning().find("such as C:\\BACKUP,"), std::string::npos)
      << "the suggested folder is the root and one name";
  form->EditBackupPath->SetText(MakeFolder("corv-mixed", {"letter.doc"}));
  EXPECT_NE(ConfigPage.BackupFolderWarning().find("\"letter.doc\""), std::string::npos);
  form->EditBackupPath->SetText(MakeFolder("corv-own", {"C\\"}));
  EXPECT_EQ("", ConfigPage.BackupFolderWarning());
}

// The words of each refusal, in both languages; an empty field is the monitor's default, no fault.
TEST_F(FormTest, PageModelRefusesAFolderThatCannotBeOneAndSaysWhy) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  const struct {
    const char* path;
    const char* english;  // nullptr: no refusal
    const char* german;
  } cases[] = {
      {"C:\\BACKUP", nullptr, nullptr},
      {"%SYSTEMDRIVE%\\Bak", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"C:\\BACKUPB:\\", "colon", "Doppelpunkt"},
      {"C:\\BACK|UP", "character", "Zeichen"},
      {"BACKUP", "full path", "vollst\xE4ndiger Pfad"},
      {"C:", "full path", "vollst\xE4ndiger Pfad"},
      {"C:\\NUL.txt", "device", "Ger\xE4ts"},
      {"C:\\LPT1\\BACKUP", "device", "Ger\xE4ts"},
      {"C:\\x%CORV_FOLDER_TAIL%", "255 characters", "255 Zeichen"},
  };
  SetEnvironmentVariableA("CORV_FOLDER_TAIL", std::string(300, 'x').c_str());
  for (const auto& c : cases) {
    form->EditBackupPath->SetText(c.path);
    for (bool german : {false, true}) {
      German = german;
      const std::string refusal = ConfigPage.BackupFolderRefusal();
      if (!c.english) {
        EXPECT_EQ("", refusal) << c.path;
        continue;
      }
      EXPECT_NE(std::string::npos, refusal.find(german ? c.german : c.english)) << c.path << "\n" << refusal;
      EXPECT_EQ(0u, refusal.find(german ? "Der Sicherungsordner " : "The backup folder ")) << refusal;
      EXPECT_NE(std::string::npos, refusal.find(c.path)) << "the folder as written";
    }
  }
  German = false;
}

TEST_F(FormTest, OkRefusesAFolderThatCannotBeOneAndSavesNothing) {
  Open("[BACKUP]\npath=C:\\BACKUP\nhis=1\n");
  const std::string before = File();
  form->EditBackupPath->SetText("C:\\BACKUPB:\\");
  form->EHis->SetText("4");
  {
    BoxAnswer refusal("Backup folder", IDOK);
    form->SpeedButton3->Click();  // Ok
    EXPECT_TRUE(refusal.Seen());
    EXPECT_NE(std::string::npos, refusal.Text().find("C:\\BACKUPB:\\")) << refusal.Text();
  }
  Pump();
  EXPECT_TRUE(form->Visible()) << "the window stays for another folder";
  EXPECT_TRUE(Modified);
  EXPECT_EQ(before, File()) << "nothing is saved, the other values neither";
}

TEST_F(FormTest, OkWarnsBeforeSavingAFolderWithOtherFilesNoGoesBackYesSaves) {
  std::string mixed = MakeFolder("corv-mixed", {"letter.doc"});
  Open("[BACKUP]\npath=C:\\BACKUP\nhis=1\n");
  form->EditBackupPath->SetText(mixed);
  {
    BoxAnswer answer("Backup folder", IDNO);
    form->SpeedButton3->Click();  // Ok
    EXPECT_TRUE(answer.Seen());
  }
  Pump();
  EXPECT_TRUE(form->Visible()) << "No goes back to the window";
  EXPECT_TRUE(Modified);
  EXPECT_EQ("C:\\BACKUP", Value("BACKUP", "path"));
  {
    BoxAnswer answer("Backup folder", IDYES);
    form->SpeedButton3->Click();
    EXPECT_TRUE(answer.Seen());
  }
  Pump();
  EXPECT_EQ(UpperCase(mixed), Value("BACKUP", "path"));
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, ClosingQuestionYesAlsoWarnsAndNoThereKeepsTheWindow) {
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText("C:\\");
  {
    BoxAnswer save("Ending configuration", IDYES);
    BoxAnswer warn("Backup folder", IDNO);
    form->SpeedButton4->Click();  // Cancel: the closing question, then the warning
    EXPECT_TRUE(save.Seen());
    EXPECT_TRUE(warn.Seen());
  }
  Pump();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ("C:\\BACKUP", Value("BACKUP", "path"));
}

// The warning speaks of the folder the copies go to with the page's settings: with a folder a day,
// the day's folder, not the chosen one.
TEST_F(FormTest, TheWarningNamesWhereTheCopiesGoWithTheSettings) {
  SYSTEMTIME day{};
  day.wYear = 2027;
  day.wMonth = 3;
  day.wDay = 1;
  const std::string mixed = MakeFolder("corv-chosen", {"letter.doc"});
  const std::string clean = MakeFolder("corv-clean", {});
  MakeFolder("corv-clean0301", {"notes.txt"});  // the day's folder of "corv-clean", already holding a file
  struct Case {
    std::string folder;
    bool dated;
    std::vector<std::string> says;  // empty: no warning
  } cases[] = {
      {"C:\\", false, {"root of a drive", "other files of the drive"}},
      {"C:\\", true, {"root of a drive", "copies go to C:\\0301 today", "such as C:\\BACKUP,"}},
      {mixed, false, {mixed + " already holds", "\"letter.doc\""}},
      {mixed, true, {}},  // the copies go to its day's folder, which is not there yet
      {clean, false, {}},
      {clean, true, {"copies go to " + clean + "0301 today", "\"notes.txt\""}},
  };
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + (c.dated ? " with a folder a day" : ""));
    form->CCompress->SetChecked(false);
    form->CDate->SetChecked(c.dated);
    form->EditBackupPath->SetText(c.folder);
    const std::string warning = ConfigPage.BackupFolderWarning(day);
    if (c.says.empty()) EXPECT_EQ("", warning);
    for (const std::string& part : c.says) EXPECT_NE(std::string::npos, warning.find(part)) << warning;
  }
}
