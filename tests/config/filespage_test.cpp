// The Files page: registered types checked from TYPES, individual types, the file lists.
#include "form_fixture.h"
#include "unicode_text.h"

#include <vector>

namespace {

// Registers .TMP and .CORVB with descriptions in the test prefix, and .NODESC without one.
void RegisterTypes() {
  RegSetValueA(HKEY_CLASSES_ROOT, ".tmp", REG_SZ, "corvtest.tmpfile", 0);
  RegSetValueA(HKEY_CLASSES_ROOT, "corvtest.tmpfile", REG_SZ, "Temporary File", 0);
  RegSetValueA(HKEY_CLASSES_ROOT, ".corvb", REG_SZ, "corvtest.bfile", 0);
  RegSetValueA(HKEY_CLASSES_ROOT, "corvtest.bfile", REG_SZ, "Corv B File", 0);
  RegSetValueA(HKEY_CLASSES_ROOT, ".nodesc", REG_SZ, "corvtest.nodesc", 0);
}

int RowOfExtension(TCheckListBox* list, const std::wstring& ext) {
  for (int i = 0; i < list->Count(); ++i)
    if (list->Object(i) == ext) return i;
  return -1;
}

}  // namespace

TEST_F(FormTest, RegisteredTypesAreCheckedAndTheRestStayIndividual) {
  RegisterTypes();
  Open("[TYPES]\nF0=tmp\nF1=XYZ\nF2=corvb\n");
  int tmp = RowOfExtension(form->TypChecklist, L".TMP");
  int txt = RowOfExtension(form->TypChecklist, L".CORVB");
  ASSERT_GE(tmp, 0);
  ASSERT_GE(txt, 0);
  EXPECT_EQ(form->TypChecklist->Item(tmp), L"Temporary File (*.TMP)");
  EXPECT_EQ(form->TypChecklist->Item(txt), L"Corv B File (*.CORVB)");
  EXPECT_TRUE(form->TypChecklist->Checked(tmp));
  EXPECT_TRUE(form->TypChecklist->Checked(txt));
  EXPECT_EQ(RowOfExtension(form->TypChecklist, L".NODESC"), -1) << "a class without description is left out";
  EXPECT_EQ(form->ESelf->Text(), L"XYZ");
  SaveChanged();
  // Checked rows in list order first, then the individual types.
  std::string first = tmp < txt ? "TMP" : "CORVB", second = tmp < txt ? "CORVB" : "TMP";
  EXPECT_EQ(Value("TYPES", "F0"), first);
  EXPECT_EQ(Value("TYPES", "F1"), second);
  EXPECT_EQ(Value("TYPES", "F2"), "XYZ");
  EXPECT_EQ(Value("TYPES", "F3"), "");
}

TEST(IndividualTypes, SplitAtCommasSkippingSpacesAfterThem) {
  struct {
    const char* text;
    std::vector<std::string> pieces;
  } table[] = {
      {"BAK,  LOG ,TMP", {"BAK", "LOG ", "TMP"}},
      {"BAK,,TMP", {"BAK", "TMP"}},
      {" LEAD, ,X,", {" LEAD", "X"}},
      {"", {}},
      {",,,", {}},
  };
  for (const auto& c : table) {
    std::vector<std::string> pieces;
    SplitTypes(std::string(c.text), [&](const std::string& p) { pieces.push_back(p); });
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST_F(FormTest, IndividualTypesAreSavedUpperCaseAfterTheCheckedRows) {
  Open("[TYPES]\n");
  form->ESelf->SetText(L"bak,,tmp");
  form->SaveAll();
  std::string file = File();
  EXPECT_NE(file.find(Crlf("[TYPES]\nF0=BAK\nF1=TMP\n")), std::string::npos) << file;
  form->ESelf->SetText(L"");
  form->SaveAll();
  EXPECT_EQ(File().find("[TYPES]"), std::string::npos) << "nothing to write: no section";
}

TEST_F(FormTest, ALongListOfIndividualTypesIsShownAndSavedWhole) {
  std::string ini = "[TYPES]\n";
  std::wstring joined;
  for (int i = 0; i < 150; ++i) {
    char type[16];
    snprintf(type, sizeof type, "Q%02d", i);
    ini += ListKey(i) + "=" + type + "\n";
    joined += (i ? L", " : L"") + WideFromAnsi(type);
  }
  Open(ini);
  EXPECT_EQ(form->ESelf->Text(), joined);
  SaveChanged();
  EXPECT_EQ(Value("TYPES", "F149"), "Q149");
}

TEST_F(FormTest, FileEntriesRoundTripWithTheirCodes) {
  Open("[FILES]\nF0=+keep*.doc\nF1=#1\nF2=pagefile.sys\nF3=#7\nF4=+Notes.txt\nF5=#0\nF6=~*.tmp\n");
  EXPECT_TRUE(form->CRegbank->Checked());
  EXPECT_TRUE(form->CRestore->Checked());
  ASSERT_EQ(form->FileInkList->Lines().size(), 2u);
  ASSERT_EQ(form->FileExList->Lines().size(), 2u);
  SaveChanged();
  std::string file = File();
  EXPECT_NE(file.find(Crlf("[FILES]\nF0=#0\nF1=#1\nF2=+KEEP*.DOC\nF3=+NOTES.TXT\nF4=PAGEFILE.SYS\nF5=~*.TMP\n")),
            std::string::npos)
      << file;
}

TEST_F(FormTest, EmptyLinesOfTheFileListsAreNotWrittenAndTypingMarksAChange) {
  Open("[FILES]\n");
  form->ShowPage(3);
  SendMessageA(form->SpeedButton12->Handle(), BM_CLICK, 0, 0);  // Including
  EXPECT_TRUE(form->PanelFileInc->Visible());
  EXPECT_FALSE(form->PanelTypEx->Visible());
  EXPECT_FALSE(Modified);
  SendMessageA(form->FileInkList->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("a.txt\r\n\r\nb.txt"));
  EXPECT_TRUE(Modified);
  form->SaveAll();
  EXPECT_EQ(Value("FILES", "F0"), "+A.TXT");
  EXPECT_EQ(Value("FILES", "F1"), "+B.TXT");
  EXPECT_EQ(Value("FILES", "F2"), "");
}

TEST_F(FormTest, ClickingARegisteredTypeMarksAChange) {
  Open("[TYPES]\n");
  ASSERT_GT(form->TypChecklist->Count(), 0);
  RECT r{};
  SendMessageA(form->TypChecklist->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM(8, (r.top + r.bottom) / 2);
  SendMessageA(form->TypChecklist->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(form->TypChecklist->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(form->TypChecklist->Checked(0));
  EXPECT_TRUE(Modified);
}

TEST_F(FormTest, SearchAddsTheChosenFileToTheListOfTheVisibleSubPage) {
  std::string root = getenv("CORVANA_DRIVE_ROOT");
  FILE* f = fopen((root + "/t/pick.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  Open("[FILES]\n");
  form->ShowPage(3);
  SendMessageA(form->SpeedButton12->Handle(), BM_CLICK, 0, 0);  // Including
  Modified = false;
  {
    DialogActor pick("Search for files", [](HWND box) {
      SetDlgItemTextA(box, 0x47c, "T:\\pick.txt");  // the file name field
      SetDlgItemTextA(box, 0x480, "T:\\pick.txt");
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(form->BFindFiles->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(pick.Seen()) << "the dialog is titled with string 5";
  }
  ASSERT_EQ(form->FileInkList->Lines().size(), 1u);
  EXPECT_EQ(UpperCase(form->FileInkList->Lines()[0]), L"T:\\PICK.TXT");
  EXPECT_TRUE(form->FileExList->Lines().empty());
  EXPECT_TRUE(Modified);

  Modified = false;
  {
    DialogActor cancel("Search for files", [](HWND box) { PostMessageA(box, WM_COMMAND, IDCANCEL, 0); });
    SendMessageA(form->BFindFiles->Handle(), BM_CLICK, 0, 0);
  }
  EXPECT_EQ(form->FileInkList->Lines().size(), 1u);
  EXPECT_FALSE(Modified);
}
