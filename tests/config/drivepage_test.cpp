// The Drives page: one row per local drive, checked rows are the drives that are not watched.
#include "form_fixture.h"

namespace {

int RowOf(char letter) {
  for (int i = 0; i < static_cast<int>(sizeof DrivePage.Letters); ++i)
    if (DrivePage.Letters[i] == letter) return i;
  return -1;
}

void ClickCheckOf(TCheckListBox* list, int row) {
  RECT r{};
  SendMessageA(list->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM(8, (r.top + r.bottom) / 2);
  SendMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list->Handle(), WM_LBUTTONUP, 0, at);
}

}  // namespace

TEST_F(FormTest, DriveRowsFollowTheDrivesAndTheirLetters) {
  Open("[BACKUP]\nDISKS=T\n");
  int c = RowOf('C'), t = RowOf('T'), u = RowOf('U');
  ASSERT_GE(c, 0);
  ASSERT_GE(t, 0);
  ASSERT_GE(u, 0);
  EXPECT_EQ(form->CheckList->Count(), 3) << "C: and the test drives T: and U:";
  EXPECT_TRUE(form->CheckList->Checked(t));
  EXPECT_FALSE(form->CheckList->Checked(c));
  EXPECT_NE(form->CheckList->Item(t).find(L"T:"), std::string::npos) << form->CheckList->Item(t);
  SaveChanged();
  EXPECT_EQ(Value("BACKUP", "DISKS"), "T");
}

TEST_F(FormTest, LowerCaseAndMissingDriveLettersCheckNothingAndAreGoneAfterSave) {
  Open("[BACKUP]\nDISKS=tcQ\n");
  for (int i = 0; i < form->CheckList->Count(); ++i) EXPECT_FALSE(form->CheckList->Checked(i)) << i;
  SaveChanged();
  EXPECT_EQ(Value("BACKUP", "DISKS"), "");
  EXPECT_NE(File().find("DISKS=\r\n"), std::string::npos) << "DISKS is always written";
}

TEST_F(FormTest, ClickingADriveCheckMarksAChangeAndSavesInRowOrder) {
  Open("[BACKUP]\n");
  ClickCheckOf(form->CheckList, RowOf('U'));
  EXPECT_TRUE(Modified);
  ClickCheckOf(form->CheckList, RowOf('C'));
  form->SaveAll();
  std::string expected;
  for (int i = 0; i < form->CheckList->Count(); ++i)
    if (DrivePage.Letters[i] == 'C' || DrivePage.Letters[i] == 'U') expected += DrivePage.Letters[i];
  EXPECT_EQ(Value("BACKUP", "DISKS"), expected);
}
