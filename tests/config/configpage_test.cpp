// The Configuration page: its values, the rule between dated folders and compression, autostart.
#include "autostart.h"
#include "backupfolder.h"
#include "form_fixture.h"
#include "handles.h"
#include "monitorstart.h"
#include "unicode_text.h"

namespace {

// The Run key of the test prefix, made when missing; tests remove the value themselves.
void MakeRunKey() {
  UniqueRegKey key;
  RegCreateKeyA(HKEY_CURRENT_USER, kRunKey, key.put());
}

std::string RunValue(bool* present) {
  UniqueRegKey key;
  *present = false;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, key.put()) != ERROR_SUCCESS) return "";
  char value[512] = "";
  DWORD size = sizeof value, type = 0;
  LONG r = RegQueryValueExA(key.get(), kAutostartValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  *present = r == ERROR_SUCCESS;
  EXPECT_TRUE(r != ERROR_SUCCESS || type == REG_SZ);
  EXPECT_TRUE(r != ERROR_SUCCESS || size == strlen(value) + 1) << "the length counts the terminating NUL";
  return value;
}

}  // namespace

TEST_F(FormTest, ConfigLoadsDefaultsForMissingKeys) {
  Open("[BACKUP]\n");
  EXPECT_EQ(form->EditBackupPath->Text(), L"c:\\backup");
  EXPECT_EQ(form->EHis->Text(), L"0");
  EXPECT_FALSE(form->CDate->Checked());
  EXPECT_FALSE(form->CCompress->Checked());
  EXPECT_FALSE(Modified);
}

TEST_F(FormTest, AnyNonEmptyFlagCountsAndDateWinsOverCompress) {
  Open("[BACKUP]\nDATE=N\nCOMPRESS=0\n");
  EXPECT_TRUE(form->CDate->Checked());
  EXPECT_FALSE(form->CCompress->Checked());
  SaveChanged();
  EXPECT_EQ(Value("BACKUP", "DATE"), "Y");
  EXPECT_EQ(Value("BACKUP", "COMPRESS"), "");

  Open("[BACKUP]\nCOMPRESS=x\n");
  EXPECT_FALSE(form->CDate->Checked());
  EXPECT_TRUE(form->CCompress->Checked());
}

TEST_F(FormTest, DatedFoldersAndCompressionGreyEachOtherOutWithTheirReason) {
  Open("[BACKUP]\nCOMPRESS=Y\n");
  EXPECT_FALSE(form->CDate->Enabled());
  EXPECT_TRUE(form->LDateReason->Visible());
  EXPECT_TRUE(form->CCompress->Enabled());
  EXPECT_FALSE(form->LCompressReason->Visible());
  // Unticking compression frees the dated folders, and ticking them greys out compression.
  SendMessageA(form->CCompress->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(form->CDate->Enabled());
  EXPECT_FALSE(form->LDateReason->Visible());
  SendMessageA(form->CDate->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(form->CDate->Checked());
  EXPECT_FALSE(form->CCompress->Enabled());
  EXPECT_TRUE(form->LCompressReason->Visible());
  EXPECT_TRUE(Modified);
}

TEST_F(FormTest, TheLineUnderTheFolderSaysWhereCopiesGoTodayAsTheUserEdits) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  wchar_t day[8];
  swprintf(day, sizeof day / sizeof day[0], L"%02d%02d", today.wMonth, today.wDay);
  Open("[BACKUP]\npath=D:\\BACKUP\nDATE=Y\n");
  EXPECT_EQ(std::wstring(L"Copies go to D:\\BACKUP") + day + L" today (a folder per day)", form->LBackupTarget->Text());
  SendMessageA(form->EditBackupPath->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("e:\\save\\"));  // as typed
  EXPECT_EQ(std::wstring(L"Copies go to e:\\save") + day + L" today (a folder per day)", form->LBackupTarget->Text());
  SendMessageA(form->CDate->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(L"Copies go to e:\\save", form->LBackupTarget->Text());
  form->EditBackupPath->SetText(L"");
  EXPECT_EQ(L"No backup folder is chosen: no copies are made.", form->LBackupTarget->Text());
}

TEST(BackupFolder, TodaysFolderAddsMonthAndDayAndExpandsVariables) {
  const struct {
    SYSTEMTIME day;
    const wchar_t* folder;
  } days[] = {
      {{2026, 3, 0, 7, 0, 0, 0, 0}, L"T:\\BACKUP0307"},  {{2026, 12, 0, 31, 0, 0, 0, 0}, L"T:\\BACKUP1231"},
      {{2027, 1, 0, 1, 0, 0, 0, 0}, L"T:\\BACKUP0101"},  {{2027, 1, 0, 9, 0, 0, 0, 0}, L"T:\\BACKUP0109"},
      {{2028, 2, 0, 29, 0, 0, 0, 0}, L"T:\\BACKUP0229"},
  };
  for (const auto& d : days) EXPECT_EQ(d.folder, TodaysBackupFolder(L"T:\\BACKUP\\", true, d.day));
  const SYSTEMTIME day = days[0].day;
  SetEnvironmentVariableA("CORV_DRIVE", "T:");
  EXPECT_EQ(L"T:\\BACKUP", TodaysBackupFolder(L"%CORV_DRIVE%\\BACKUP", false, day));
  EXPECT_EQ(L"", TodaysBackupFolder(L"", true, day));
}

TEST_F(FormTest, ConfigSaveUpperCasesThePathAndKeepsOddValues) {
  Open("[BACKUP]\npath=d:\\Sicherung \xe4nderung\nhis=15\n");
  EXPECT_EQ(form->EHis->Text(), L"15");
  SaveChanged();
  EXPECT_EQ(Value("BACKUP", "path"), "D:\\SICHERUNG \xc4NDERUNG");
  EXPECT_EQ(Value("BACKUP", "his"), "15");

  form->EditBackupPath->SetText(L"");
  SaveChanged();
  EXPECT_NE(File().find("path=\r\n"), std::string::npos) << "an empty field writes an empty value";
}

TEST_F(FormTest, UpDownStepsTheVersionsFromTheLoadedValueWithinZeroToNine) {
  Open("[BACKUP]\nhis=8\n");
  EXPECT_EQ(form->UpDown1->Position(), 8);
  RECT r{};
  GetClientRect(form->UpDown1->Handle(), &r);
  for (int i = 0; i < 3; ++i) {  // the upper half steps up
    SendMessageA(form->UpDown1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
    SendMessageA(form->UpDown1->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
  }
  EXPECT_EQ(form->EHis->Text(), L"9");
  EXPECT_TRUE(Modified);
}

TEST_F(FormTest, AutostartIsWrittenRemovedAndWrittenAgain) {
  MakeRunKey();
  Open("[BACKUP]\n");
  bool present = false;
  RunValue(&present);
  EXPECT_FALSE(present);
  EXPECT_FALSE(form->CAutostart->Checked());

  const std::wstring expected = AutostartCommand(ModulePath(), true);
  for (bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    form->CAutostart->SetChecked(on);
    EXPECT_TRUE(Modified);
    form->SaveAll();
    std::string value = RunValue(&present);
    EXPECT_EQ(present, on);
    if (on) {
      EXPECT_EQ(WideFromAnsi(value), expected);
    }
    Open();
    EXPECT_EQ(form->CAutostart->Checked(), on);
  }
  EXPECT_EQ(File().find("Corvana"), std::string::npos) << "autostart lives in the registry only";
}

TEST(Autostart, CommandNamesTheMonitorBesideTheProgramInQuotes) {
  EXPECT_EQ(AutostartCommand(L"C:\\Program Files\\Corvana\\corvset.exe", true),
            L"\"C:\\Program Files\\Corvana\\corvand.exe\"");
  EXPECT_EQ(AutostartCommand(L"D:\\x\\corvset.exe", false), L"\"D:\\x\\corvan.exe\"");
  EXPECT_EQ(AutostartCommand(L"D:\\\u041F\u0440\u043E\u0433\\corvset.exe", true),
            L"\"D:\\\u041F\u0440\u043E\u0433\\corvand.exe\"")
      << "a folder named outside the code page keeps its name";
}

TEST_F(FormTest, AMissingRunKeyReadsOffAndIsLeftAlone) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kRunKey);
  Open("[BACKUP]\n");
  EXPECT_FALSE(form->CAutostart->Checked());
  form->CAutostart->SetChecked(true);
  form->SaveAll();
  UniqueRegKey key;
  EXPECT_NE(RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, key.put()), ERROR_SUCCESS);
  MakeRunKey();
}
