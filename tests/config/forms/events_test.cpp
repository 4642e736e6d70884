// The events the program relies on: setting an edit's text or a check box's state fires the change or
// click event as a user edit does; check list rows carry objects and report user toggles.
#include "forms_fixture.h"

namespace {

// Shown at a size of its own before each test.
class EventsTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->SetBounds(10, 10, 500, 400);
    form->Show();
  }
};

}  // namespace

TEST_F(EventsTest, SettingAnEditsTextFiresItsChangeOnceAndOnlyOnChange) {
  TEdit edit(form.get());
  int changes = 0;
  edit.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &edit);
    ++changes;
  };
  edit.SetText(L"c:\\backup");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.Text(), L"c:\\backup");
  edit.SetText(L"c:\\backup");
  EXPECT_EQ(changes, 1) << "the same text is no change";
  SendMessageA(edit.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));  // typed by a user
  EXPECT_EQ(changes, 2);
  edit.SetReadOnly(true);
  edit.SetText(L"");
  EXPECT_EQ(changes, 3);
}

TEST_F(EventsTest, SettingACheckBoxFiresItsClickWhenTheStateChanges) {
  TCheckBox box(form.get(), L"Box");
  box.SetBounds(0, 0, 100, 17);
  int clicks = 0;
  box.OnClick = [&](TObject*) { ++clicks; };
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box.Checked());
  SendMessageA(box.Handle(), BM_CLICK, 0, 0);  // a user click toggles and fires
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.Checked());
}

TEST_F(EventsTest, AClickHandlerMaySetAnotherBoxWhichFiresInTurn) {
  TCheckBox a(form.get(), L"A"), b(form.get(), L"B");
  std::string log;
  a.OnClick = [&](TObject*) {
    log += "a";
    if (a.Checked()) b.SetChecked(false);
  };
  b.OnClick = [&](TObject*) { log += "b"; };
  b.SetChecked(true);
  a.SetChecked(true);
  EXPECT_EQ(log, "bab");
  EXPECT_FALSE(b.Checked());
}

TEST_F(EventsTest, MemoLinesAreTheLinesTheUserSees) {
  TMemo memo(form.get());
  int changes = 0;
  memo.OnChange = [&](TObject*) { ++changes; };
  memo.AddLine(L"one");
  memo.AddLine(L"two");
  EXPECT_EQ(memo.Text(), L"one\r\ntwo\r\n");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(memo.Lines(), (std::vector<std::wstring>{L"one", L"two"}));
  memo.SetText(L"a long line that is much wider than the memo itself and would wrap elsewhere\r\nb");
  EXPECT_EQ(memo.Lines().size(), 2u);
  EXPECT_EQ(SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0), 2) << "no word wrap";
  memo.Clear();
  EXPECT_TRUE(memo.Lines().empty());
}

TEST_F(EventsTest, ListBoxesSelectOneOrMany) {
  TListBox many(form.get(), true), one(form.get(), false);
  for (const wchar_t* s : {L"a", L"b", L"c"}) {
    many.Add(s);
    one.Add(s);
  }
  many.SetSelected(0, true);
  many.SetSelected(2, true);
  EXPECT_TRUE(many.Selected(0));
  EXPECT_FALSE(many.Selected(1));
  EXPECT_TRUE(many.Selected(2));
  one.SetSelected(0, true);
  one.SetSelected(2, true);
  EXPECT_FALSE(one.Selected(0));
  EXPECT_TRUE(one.Selected(2));
  many.Delete(0);
  EXPECT_EQ(many.Count(), 2);
  EXPECT_EQ(many.Item(0), L"b");
}

TEST_F(EventsTest, CheckListRowsCarryObjectsAndReportUserToggles) {
  TCheckListBox list(form.get());
  list.SetBounds(0, 0, 200, 120);
  list.AddItem(L"Text Document (*.TXT)", L".TXT");
  list.AddItem(L"Temporary (*.TMP)", L".TMP");
  EXPECT_EQ(list.Object(1), L".TMP");
  EXPECT_EQ(list.Object(5), L"");
  std::string log;
  list.OnClickCheck = [&](TObject*) { log += "check "; };
  list.OnClick = [&](TObject*) { log += "click "; };
  list.SetChecked(1, true);
  EXPECT_TRUE(list.Checked(1));
  EXPECT_EQ(log, "") << "a check set in code fires nothing";

  RECT r{};
  SendMessageA(list.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  LPARAM box = MAKELPARAM(6, (r.top + r.bottom) / 2), text = MAKELPARAM(100, (r.top + r.bottom) / 2);
  SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, text);  // on the text: selects only
  SendMessageA(list.Handle(), WM_LBUTTONUP, 0, text);
  EXPECT_FALSE(list.Checked(0));
  log.clear();
  SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, box);
  SendMessageA(list.Handle(), WM_LBUTTONUP, 0, box);
  EXPECT_TRUE(list.Checked(0));
  EXPECT_EQ(log.find("check "), 0u) << log;
  EXPECT_EQ(log.find("check ", 1), std::string::npos) << "one toggle: " << log;
  EXPECT_NE(log.find("click "), std::string::npos) << log;
  SendMessageA(list.Handle(), WM_CHAR, ' ', 0);  // space toggles the current row
  EXPECT_FALSE(list.Checked(0));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Checked(0));
  EXPECT_EQ(list.Object(0), L"");
}

TEST_F(EventsTest, AnUpDownStepsItsEditWithinItsRange) {
  TEdit edit(form.get());
  edit.SetBounds(0, 0, 40, 21);
  edit.SetReadOnly(true);
  TUpDown updown(form.get());
  updown.SetRange(0, 9);
  updown.SetAssociate(&edit);
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  edit.SetText(L"8");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(updown.Position(), 8);
  RECT r{};
  GetClientRect(updown.Handle(), &r);
  for (int i = 0; i < 2; ++i) {
    SendMessageA(updown.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
    SendMessageA(updown.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
  }
  EXPECT_EQ(edit.Text(), L"9") << "no wrap past the maximum";
  EXPECT_GE(changes, 2);
  edit.SetText(L"15");  // out of range: shown as it is
  EXPECT_EQ(edit.Text(), L"15");
}
