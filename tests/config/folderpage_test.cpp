// The Folder page: special folders by code, folders not watched and watched, removing entries.
#include <windows.h>

#include <shlobj.h>

#include "folderpage.h"
#include "form_fixture.h"

TEST(SpecialFolders, CodesMapToRowsAndBack) {
  struct {
    long code;
    int row;
  } table[] = {{65, 0},  {66, 1},  {67, 2},  {64, 3},  {0, 4},   {1, 5},   {5, 9},
               {12, 16}, {13, -1}, {63, -1}, {68, -1}, {-4, -1}, {-1, -1}, {99, -1}};
  for (const auto& c : table) {
    EXPECT_EQ(SpecialRowOfCode(c.code), c.row) << c.code;
    if (c.row >= 0) {
      EXPECT_EQ(SpecialCodeOfRow(c.row), c.code);
    }
  }
}

TEST_F(FormTest, FolderListRoundTripsInItsWrittenOrder) {
  Open("[FOLDERS]\nF0=+c:\\projects\\keep\nF1=#10\nF2=c:\\tmp\nF3=#65\nF4=d:\\Cache\nF5=+e:\\Mail\n");
  EXPECT_TRUE(form->spec_list->Checked(0));   // #65
  EXPECT_TRUE(form->spec_list->Checked(14));  // #10 Recent files
  ASSERT_EQ(form->FolderExList->Count(), 2);
  EXPECT_EQ(form->FolderExList->Item(1), L"d:\\Cache");
  ASSERT_EQ(form->FolderIncList->Count(), 2);
  EXPECT_EQ(form->FolderIncList->Item(0), L"c:\\projects\\keep");
  SaveChanged();
  std::string file = File();
  EXPECT_NE(
      file.find(Crlf("[FOLDERS]\nF0=#65\nF1=#10\nF2=C:\\TMP\nF3=D:\\CACHE\nF4=+C:\\PROJECTS\\KEEP\nF5=+E:\\MAIL\n")),
      std::string::npos)
      << file;
}

TEST_F(FormTest, AllSpecialRowsSaveTheirCodesInRowOrder) {
  Open("[FOLDERS]\n");
  for (int r = 0; r < kSpecialRows; ++r) form->spec_list->SetChecked(r, true);
  SaveChanged();
  const char* codes[] = {"#65", "#66", "#67", "#64", "#0", "#1",  "#2",  "#3", "#4",
                         "#5",  "#6",  "#7",  "#8",  "#9", "#10", "#11", "#12"};
  for (int n = 0; n < kSpecialRows; ++n) EXPECT_EQ(Value("FOLDERS", ListKey(n).c_str()), codes[n]) << n;
  EXPECT_EQ(Value("FOLDERS", "F17"), "");
}

TEST_F(FormTest, AGapEndsTheListAndCodesWithoutARowAreDropped) {
  Open("[FOLDERS]\nF0=#99\nF1=c:\\a\nF2=#-4\nF3=#13\nF5=c:\\after-gap\n");
  for (int r = 0; r < kSpecialRows; ++r) EXPECT_FALSE(form->spec_list->Checked(r)) << r;
  ASSERT_EQ(form->FolderExList->Count(), 1);
  SaveChanged();
  EXPECT_EQ(Value("FOLDERS", "F0"), "C:\\A");
  EXPECT_EQ(Value("FOLDERS", "F1"), "");
  EXPECT_EQ(File().find("AFTER-GAP"), std::string::npos);
}

TEST_F(FormTest, AnEmptyValueEndsTheList) {
  Open("[FOLDERS]\nF0=c:\\a\nF1=\nF2=c:\\b\n");
  EXPECT_EQ(form->FolderExList->Count(), 1);
}

TEST_F(FormTest, RemoveDeletesEverySelectedFolderAndDisablesItself) {
  Open("[FOLDERS]\nF0=c:\\a\nF1=c:\\b\nF2=c:\\c\nF3=+c:\\in\n");
  form->ShowPage(2);
  EXPECT_FALSE(form->BFolderExDel->Enabled());
  form->FolderExList->SetSelected(0, true);
  form->FolderExList->SetSelected(1, true);
  form->FolderExList->OnClick(form->FolderExList);  // as the list's click does
  EXPECT_TRUE(form->BFolderExDel->Enabled());
  EXPECT_FALSE(Modified) << "selecting is no change";
  SendMessageA(form->BFolderExDel->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(form->FolderExList->Count(), 1);
  EXPECT_EQ(form->FolderExList->Item(0), L"c:\\c");
  EXPECT_FALSE(form->BFolderExDel->Enabled());
  EXPECT_TRUE(Modified);

  Modified = false;
  form->bFolderInklDel->SetEnabled(true);
  SendMessageA(form->bFolderInklDel->Handle(), BM_CLICK, 0, 0);  // nothing selected
  EXPECT_EQ(form->FolderIncList->Count(), 1);
  EXPECT_FALSE(Modified);
  EXPECT_FALSE(form->bFolderInklDel->Enabled());
}

TEST_F(FormTest, SubPagesSwitchWithTheirButtonsAndALoadShowsExclusive) {
  Open("[FOLDERS]\n");
  form->ShowPage(2);
  SendMessageA(form->SpeedButton9->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(form->FolderInkl->Visible());
  EXPECT_FALSE(form->FolderEx->Visible());
  EXPECT_FALSE(form->FolderEx->Enabled());
  EXPECT_TRUE(form->SpeedButton9->Down());
  EXPECT_FALSE(form->SpeedButton8->Down());
  EXPECT_FALSE(Modified);
  FolderPage.Load();
  EXPECT_TRUE(form->FolderEx->Visible());
  EXPECT_TRUE(form->SpeedButton8->Down());
  EXPECT_EQ(form->FolderEx->Width(), form->FolderPanel->ClientWidth() - 4) << "sub-pages fill their page";
}

TEST_F(FormTest, AddPutsTheBrowsedFolderAtTheEndOfItsList) {
  CreateDirectoryA("T:\\chosen", nullptr);
  Open("[FOLDERS]\nF0=c:\\first\n");
  form->ShowPage(2);
  Modified = false;
  auto choose = [](HWND box) {
    SendMessageA(box, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("T:\\chosen"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  };
  {
    DialogActor browse("Browse for Folder", choose);
    SendMessageA(form->BFolderExAdd->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(browse.Seen());
  }
  ASSERT_EQ(form->FolderExList->Count(), 2);
  EXPECT_EQ(UpperCase(form->FolderExList->Item(1)), L"T:\\CHOSEN");
  EXPECT_TRUE(Modified);

  Modified = false;
  {
    DialogActor cancel("Browse for Folder", [](HWND box) { PostMessageA(box, WM_COMMAND, IDCANCEL, 0); });
    SendMessageA(form->BFolderExAdd->Handle(), BM_CLICK, 0, 0);
  }
  EXPECT_EQ(form->FolderExList->Count(), 2);
  EXPECT_FALSE(Modified);
}

// Folders named outside the code page reach the list as they are stored and go back as shown,
// upper-cased by the Unicode rules: "Ωmega" and "Omega" stay two folders (the ANSI reading shows both as
// "Omega"), and the file takes the Unicode form only for them.
TEST_F(FormTest, FoldersNamedOutsideTheCodePageRoundTripAndStayApart) {
  const std::wstring greek = L"T:\\\u03A9mega", plain = L"T:\\Omega", cyrillic = L"T:\\\u0416\u0443\u043A \U0001F600";
  WriteBytes(IniPath, "");
  ASSERT_TRUE(MakeUnicodeConfigFile(IniPath));
  WriteWideValue("FOLDERS", "F0", greek);
  WriteWideValue("FOLDERS", "F1", plain);
  WriteWideValue("FOLDERS", "F2", L"+" + cyrillic);
  Open();
  ASSERT_EQ(2, form->FolderExList->Count());
  EXPECT_EQ(greek, form->FolderExList->Item(0));
  EXPECT_EQ(plain, form->FolderExList->Item(1));
  ASSERT_EQ(1, form->FolderIncList->Count());
  EXPECT_EQ(cyrillic, form->FolderIncList->Item(0));
  SaveChanged();
  EXPECT_TRUE(IsUnicodeConfigFile(IniPath));
  EXPECT_EQ(L"T:\\\u03A9MEGA", WideValue("FOLDERS", "F0"));
  EXPECT_EQ(L"T:\\OMEGA", WideValue("FOLDERS", "F1"));
  EXPECT_EQ(L"+T:\\\u0416\u0423\u041A \U0001F600", WideValue("FOLDERS", "F2"));
  Open();
  ASSERT_EQ(2, form->FolderExList->Count());
  EXPECT_EQ(L"T:\\\u03A9MEGA", form->FolderExList->Item(0));
  EXPECT_EQ(L"T:\\OMEGA", form->FolderExList->Item(1));
}

// An earlier version's file holds ANSI bytes of the code page; with nothing entered outside it, a save
// writes the same bytes as before, and the file stays ANSI.
TEST_F(FormTest, AnEarlierAnsiFileIsWrittenByteForByteAsBefore) {
  ASSERT_EQ(1252u, GetACP()) << "the fixture's bytes are those of code page 1252";
  const char earlier[] =
      "[BACKUP]\npath=T:\\SICHERUNG M\xDCLLER\nhis=2\nDISKS=T\npos=10,20,600,480\n"
      "[FOLDERS]\nF0=#65\nF1=T:\\\xC4RGER\nF2=+T:\\\xC9T\xC9\n"
      "[TYPES]\nF0=BAK\nF1=\xDC"
      "BER\n"
      "[FILES]\nF0=#0\nF1=+\xC6SOP*.TXT\nF2=~*.TMP\n";
  Open(earlier);
  EXPECT_EQ(L"T:\\SICHERUNG M\u00DCLLER", form->EditBackupPath->Text());
  EXPECT_EQ(L"T:\\\u00C4RGER", form->FolderExList->Item(0));
  SaveChanged();
  form->Close();
  EXPECT_EQ(Crlf(earlier), File());
  EXPECT_FALSE(IsUnicodeConfigFile(IniPath));
}

// A folder of any length is read whole from the file, shown, and written back whole.
TEST_F(FormTest, AFolderLongerThanTheOldBuffersRoundTripsWhole) {
  const std::wstring deep = L"T:\\" + std::wstring(300, L'\u0436') + L"\\" + std::wstring(700, L'a');
  WriteBytes(IniPath, "");
  ASSERT_TRUE(MakeUnicodeConfigFile(IniPath));
  WriteWideValue("FOLDERS", "F0", deep);
  Open();
  ASSERT_EQ(1, form->FolderExList->Count());
  EXPECT_EQ(deep, form->FolderExList->Item(0));
  SaveChanged();
  EXPECT_EQ(UpperCase(deep), ReadWideValue("FOLDERS", "F0", L"", kValueBytes));
}
