// Forms and panels: alignment, anchors, the closing events, shortcuts, the modal dialog keys, whole rows
// in lists and whole repaints of resized panels.
#include "forms_fixture.h"
#include "handles.h"

TEST_F(FormsTest, PanelsAlignToTheTopAndFillTheRestAndAnchorsFollow) {
  TPanel top(form.get());
  top.SetBounds(0, 0, 10, 28);
  top.SetAlign(alTop);
  TPanel page(form.get());
  page.BevelInner = bvRaised;
  page.BevelOuter = bvLowered;
  page.SetBounds(0, 40, 300, 200);
  TPanel sub(&page);
  sub.SetBounds(0, 0, 100, 100);
  TButton button(&sub, L"Add...");
  sub.SetBounds(2, 2, 296, 196);
  button.SetBounds(200, 10, 80, 23);
  button.Anchors = akTop | akRight;
  sub.SetAlign(alClient);
  form->SetClientSize(500, 400);
  EXPECT_EQ(top.Width(), 500);
  EXPECT_EQ(top.Height(), 28);
  EXPECT_EQ(top.Top(), 0);
  page.SetBounds(0, 40, 400, 300);
  EXPECT_EQ(sub.Left(), 2) << "inside the page's two bevels";
  EXPECT_EQ(sub.Width(), 396);
  EXPECT_EQ(sub.Height(), 296);
  EXPECT_EQ(button.Left(), 396 - 16 - 80) << "the right margin is kept";
  sub.SetVisible(false);
  EXPECT_FALSE(sub.Visible());
}

TEST_F(FormsTest, CloseAsksCloseQueryThenRunsOnClose) {
  form->Show();
  bool allow = false;
  int queries = 0, closes = 0;
  form->OnCloseQuery = [&](TObject*, bool& can) {
    ++queries;
    can = allow;
  };
  form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  SendMessageA(form->Handle(), WM_CLOSE, 0, 0);  // the close box
  EXPECT_EQ(queries, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(form->Visible());
  allow = true;
  form->Close();
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormsTest, ShortCutsSeeKeysFirstAndHandledKeysGoNoFurther) {
  TEdit edit(form.get());
  edit.SetBounds(0, 0, 100, 21);
  form->KeyPreview = true;
  std::vector<WORD> keys;
  form->OnShortCut = [&](WORD key, bool& handled) {
    keys.push_back(key);
    handled = key == VK_F1;
  };
  form->Show();
  edit.SetFocus();
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  PostMessageA(edit.Handle(), WM_KEYDOWN, VK_F1, 0);
  PostMessageA(edit.Handle(), WM_KEYDOWN, 'A', 0);  // translated to the character as it passes
  Application.ProcessMessages();
  EXPECT_EQ(keys, (std::vector<WORD>{VK_F1, 'A'}));
  EXPECT_EQ(edit.Text(), L"a");
  EXPECT_EQ(changes, 1);
}

TEST_F(FormsTest, AModalDialogEndsWithItsButtonOrTheDialogKeys) {
  form->Show();
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    TForm dialog(form.get(), bsDialog, biSystemMenu);
    dialog.SetClientSize(300, 152);
    TButton close(&dialog, L"Close");
    close.SetBounds(100, 110, 75, 25);
    close.SetDefault(true);
    close.Cancel = true;
    close.ModalResult = mrOk;
    PostMessageA(close.Handle(), WM_KEYDOWN, key, 0);
    EXPECT_EQ(dialog.ShowModal(), mrOk) << key;
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(IsWindowEnabled(form->Handle())) << "the owner is enabled again";
  }
  TForm dialog(form.get(), bsDialog, biSystemMenu);
  PostMessageA(dialog.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
}

TEST_F(FormsTest, MenuItemsRunTheirHandlers) {
  TMainMenu menu;
  TMenuItem* file = menu.Add(nullptr, L"File");
  TMenuItem* exit = menu.Add(file, L"Exit");
  int runs = 0;
  exit->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, exit);
    ++runs;
  };
  form->SetMenu(&menu);
  SendMessageA(form->Handle(), WM_COMMAND, exit->Id, 0);
  EXPECT_EQ(runs, 1);
  char text[32] = "";
  GetMenuStringA(GetMenu(form->Handle()), exit->Id, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Exit");
  form->SetMenu(nullptr);
}

TEST_F(FormsTest, ListsKeepToWholeRowsAtEverySize) {
  TPanel panel(form.get());
  panel.SetBounds(0, 0, 380, 260);
  TCheckListBox list(&panel);
  for (int i = 0; i < 40; ++i) list.AddItem(L"Row " + std::to_wstring(i));
  list.SetBounds(10, 10, 200, 100);
  list.Anchors = akLeft | akTop | akBottom;
  int row = static_cast<int>(SendMessageA(list.Handle(), LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  for (int height : {260, 267, 301, 333}) {
    panel.SetBounds(0, 0, 380, height);
    EXPECT_EQ(0, list.ClientHeight() % row) << "panel height " << height << ", list " << list.ClientHeight();
  }
}

TEST_F(FormsTest, AGrownPanelIsRepaintedWholeNotOnlyWhereItGrew) {
  TPanel panel(form.get());
  panel.BevelInner = bvRaised;
  panel.BevelOuter = bvLowered;
  panel.SetBounds(0, 0, 200, 150);
  form->Show();
  UpdateWindow(form->Handle());
  ValidateRect(panel.Handle(), nullptr);
  panel.SetBounds(0, 0, 300, 220);
  UniqueGdiObject update(CreateRectRgn(0, 0, 0, 0));
  HRGN region = static_cast<HRGN>(update.get());
  GetUpdateRgn(panel.Handle(), region, FALSE);
  EXPECT_TRUE(PtInRegion(region, 199, 50)) << "the old right bevel";
  EXPECT_TRUE(PtInRegion(region, 50, 149)) << "the old bottom bevel";
}
