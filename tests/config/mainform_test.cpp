// The main window: what a save writes and in which order, the questions, the reload message, the
// window placement, help and the defaults command.
#include "form_fixture.h"

namespace {

const char kMixed[] =
    "[files]\n"
    "f0=#1\n"
    "F1=-keep-\n"
    "[Backup]\n"
    "Pos=10,20,600,480\n"
    "COMPRESS=Y\n"
    "PATH=d:\\Save\n"
    "DISKS=C\n"
    "HIS=4\n"
    "[TYPES]\n"
    "F0=xyz\n"
    "[FOLDERS]\n"
    "F0=+c:\\data\\keep\n"
    "F1=#64\n"
    "F2=c:\\temp\n";

}  // namespace

TEST_F(FormTest, SaveRewritesSectionsInFixedOrderAndKeys) {
  Open(kMixed);
  SaveChanged();
  EXPECT_EQ(File(), Crlf("[BACKUP]\n"
                         "path=D:\\SAVE\n"
                         "his=4\n"
                         "COMPRESS=Y\n"
                         "DISKS=C\n"
                         "[FOLDERS]\n"
                         "F0=#64\n"
                         "F1=C:\\TEMP\n"
                         "F2=+C:\\DATA\\KEEP\n"
                         "[TYPES]\n"
                         "F0=XYZ\n"
                         "[FILES]\n"
                         "F0=#1\n"
                         "F1=-KEEP-\n"));
}

TEST_F(FormTest, FirstStartWritesTheTemplateAndOpensAtItsPlace) {
  Open();  // no file
  EXPECT_EQ(File(), TemplateBytes(true));
  RECT r{};
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.left, 222);
  EXPECT_EQ(r.top, 191);
  EXPECT_EQ(r.right - r.left, 638);
  EXPECT_EQ(r.bottom - r.top, 513);
  EXPECT_EQ(form->ActivePage, Pages[0]);
  EXPECT_TRUE(form->PanelConfig->Visible());
  EXPECT_FALSE(form->PanelDrive->Visible());
  EXPECT_TRUE(form->EditBackupPath->Focused());
  EXPECT_FALSE(Modified);
}

TEST_F(FormTest, OkWithChangesPostsOneReloadAndWithoutChangesNone) {
  MonitorWindow monitor;
  Open();
  form->CAutostart->SetChecked(false);  // no change: no event
  EXPECT_FALSE(Modified);
  form->SpeedButton3->Click();  // Ok
  Pump();
  EXPECT_EQ(monitor.Reloads(), 0);
  // Only pos is written when nothing changed.
  std::string tmpl = TemplateBytes(true);
  std::string file = File();
  EXPECT_EQ(file.substr(0, tmpl.find("pos=")), tmpl.substr(0, tmpl.find("pos=")));
  EXPECT_EQ(file.substr(file.find("[FOLDERS]")), tmpl.substr(tmpl.find("[FOLDERS]")));

  Open();
  form->EditBackupPath->SetText(L"e:\\other");
  EXPECT_TRUE(Modified);
  form->SpeedButton3->Click();
  Pump();
  EXPECT_EQ(monitor.Reloads(), 1);
  EXPECT_EQ(Value("BACKUP", "path"), "E:\\OTHER");
}

TEST_F(FormTest, NoMonitorMeansNothingIsPostedAndTheSaveCompletes) {
  Open();
  form->EHis->SetText(L"5");
  form->SaveAll();
  EXPECT_EQ(Value("BACKUP", "his"), "5");
  EXPECT_FALSE(Modified);
}

TEST_F(FormTest, ClosingQuestionYesSavesNoDropsCancelStays) {
  MonitorWindow monitor;
  struct Case {
    int answer;
    bool saved;
    bool closed;
  } cases[] = {{IDYES, true, true}, {IDNO, false, true}, {IDCANCEL, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Open("[BACKUP]\npath=C:\\BACKUP\nhis=1\npos=100,100,640,520\n");
    form->EHis->SetText(L"7");
    std::string before = File();
    {
      BoxAnswer answer("Ending configuration", c.answer);
      form->SpeedButton4->Click();  // Cancel: the closing question decides
      EXPECT_TRUE(answer.Seen());
      EXPECT_EQ(answer.Text(), "Taking over the changes?");
    }
    Pump();
    EXPECT_EQ(Value("BACKUP", "his"), c.saved ? "7" : "1");
    EXPECT_EQ(monitor.Reloads(), c.saved ? 1 : 0);
    EXPECT_EQ(form->Visible(), !c.closed);
    if (c.closed)
      EXPECT_FALSE(Value("BACKUP", "pos").empty());  // written at every close, after No as well
    else
      EXPECT_EQ(File(), before);
  }
}

TEST_F(FormTest, PlacementRoundTripsNegativeValuesAndIgnoresShortOnes) {
  Open("[BACKUP]\npos=4294967288,4294967286,600,500\n");
  RECT r{};
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.left, -8);
  EXPECT_EQ(r.top, -10);
  form->Close();
  EXPECT_EQ(Value("BACKUP", "pos"), "4294967288,4294967286,600,500");

  Open("[BACKUP]\npos=10,20\n");
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.left, 121);  // the designed placement stays
  EXPECT_EQ(r.top, 107);
}

TEST_F(FormTest, DefaultsAskAndOnlyYesResetsEveryPage) {
  const char ini[] = "[BACKUP]\npath=D:\\X\nhis=1\n[FOLDERS]\nF0=#65\nF1=D:\\MINE\n";
  for (int answer : {IDNO, IDCANCEL}) {
    Open(ini);
    {
      BoxAnswer box("Defaults", answer);
      form->Vorgabewerte1->OnClick(form->Vorgabewerte1);
      EXPECT_EQ(box.Text(), "This process will reset all your inputs.\n\nContinue?");
    }
    EXPECT_EQ(File(), Crlf(ini));
  }
  Open(ini);
  form->EHis->SetText(L"3");
  {
    BoxAnswer box("Defaults", IDYES);
    form->Vorgabewerte1->OnClick(form->Vorgabewerte1);
  }
  EXPECT_EQ(File(), TemplateBytes(true));
  EXPECT_FALSE(Modified);
  EXPECT_EQ(form->EditBackupPath->Text(), L"C:\\BACKUP");
  EXPECT_EQ(form->EHis->Text(), L"2");
  EXPECT_TRUE(form->CDate->Checked());
  EXPECT_FALSE(form->spec_list->Checked(0)) << "Windows folder is not in the template";
  EXPECT_EQ(form->FolderExList->Count(), 3);
  MonitorWindow monitor;
  form->SpeedButton3->Click();  // Ok after the defaults saves nothing and posts nothing
  EXPECT_EQ(monitor.Reloads(), 0);
  std::string file = File();
  EXPECT_EQ(file.substr(file.find("[FOLDERS]")), TemplateBytes(true).substr(TemplateBytes(true).find("[FOLDERS]")));
}

TEST_F(FormTest, F1OpensTheActivePagesHelpAndContentsTheDefaultTopic) {
  Open();
  const int expected[] = {10, 20, 30, 40};
  for (int page = 0; page < 4; ++page) {
    form->ShowPage(page);
    help_contexts_.clear();
    HWND target = GetFocus() ? GetFocus() : form->Handle();
    PostMessageA(target, WM_KEYDOWN, VK_F1, 0);
    Pump();
    ASSERT_EQ(help_contexts_.size(), 1u) << "page " << page;
    EXPECT_EQ(help_contexts_[0], expected[page]);
  }
  help_contexts_.clear();
  form->Inhalt1->OnClick(form->Inhalt1);
  ASSERT_EQ(help_contexts_.size(), 1u);
  EXPECT_EQ(help_contexts_[0], 0);
}

TEST_F(FormTest, PagesSwitchAndFillTheAreaRightOfTheButtonColumn) {
  Open();
  EXPECT_TRUE(form->SpeedButton1->Down()) << "the page column marks the open page";
  form->SpeedButton7->Click();  // Folder
  EXPECT_EQ(form->ActivePage, Pages[2]);
  EXPECT_TRUE(form->SpeedButton7->Down());
  EXPECT_FALSE(form->SpeedButton1->Down());
  form->ShowPage(3);  // as Ctrl+Tab does
  EXPECT_TRUE(form->SpeedButton10->Down());
  EXPECT_FALSE(form->SpeedButton7->Down());
  form->ShowPage(2);
  EXPECT_TRUE(form->FolderPanel->Visible());
  EXPECT_FALSE(form->PanelConfig->Visible());
  EXPECT_FALSE(Modified);
  SetWindowPos(form->Handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  int w = form->ClientWidth(), h = form->ClientHeight();
  EXPECT_EQ(form->FolderPanel->Left(), 100);
  EXPECT_EQ(form->FolderPanel->Top(), ToolHeight - 2);
  EXPECT_EQ(form->FolderPanel->Width(), w - 100);
  EXPECT_EQ(form->FolderPanel->Height(), h - ToolHeight + 2);
  EXPECT_EQ(form->Toolbar->Left(), 2);
  EXPECT_EQ(form->Toolbar->Width(), 98);
  EXPECT_EQ(form->Toolbar->Height(), h - ToolHeight - 3);
  EXPECT_EQ(form->Toolpanel->Width(), w);
  EXPECT_EQ(ToolHeight, 28);
}
