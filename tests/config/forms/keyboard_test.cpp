// The keyboard in our forms: Alt and a marked letter, Enter and Escape on flat buttons, a multi-line
// edit's Escape, Ctrl+A in edits.
#include "forms_fixture.h"

namespace {
using KeyboardTest = FormsTest;
}  // namespace

TEST_F(KeyboardTest, AltAndAMarkedLetterClicksTheVisibleEnabledButtonOfThatLetter) {
  TPanel panel(form.get());
  panel.SetBounds(0, 0, 300, 200);
  TSpeedButton ok(&panel, L"&Ok"), files(&panel, L"F&iles"), hidden(&panel, L"&Hidden");
  TButton add(&panel, L"&Add...");
  TButton off(&panel, L"&Xoff");
  off.SetEnabled(false);
  hidden.SetVisible(false);
  int clicks[4] = {};
  ok.OnClick = [&](TObject*) { ++clicks[0]; };
  files.OnClick = [&](TObject*) { ++clicks[1]; };
  add.OnClick = [&](TObject*) { ++clicks[2]; };
  hidden.OnClick = [&](TObject*) { ++clicks[3]; };
  form->Show();
  EXPECT_TRUE(form->ClickMnemonic('o'));
  EXPECT_TRUE(form->ClickMnemonic('I'));
  EXPECT_TRUE(form->ClickMnemonic('a'));
  EXPECT_FALSE(form->ClickMnemonic('h')) << "a hidden button is not pressed";
  EXPECT_FALSE(form->ClickMnemonic('x')) << "nor a disabled one";
  EXPECT_FALSE(form->ClickMnemonic('f')) << "only the marked letter counts";
  EXPECT_EQ(1, clicks[0]);
  EXPECT_EQ(1, clicks[1]);
  EXPECT_EQ(1, clicks[2]);
  EXPECT_EQ(0, clicks[3]);
  EXPECT_TRUE(add.Focused()) << "the focus goes to the button pressed last";
  // Through the message loop, as a key press arrives.
  PostMessageA(ok.Handle(), WM_SYSCHAR, 'O', 1 << 29);
  Application.ProcessMessages();
  EXPECT_EQ(2, clicks[0]);
}

TEST_F(KeyboardTest, EnterAndEscapeClickTheFlatDefaultAndCancelButtons) {
  TEdit edit(form.get());
  edit.SetBounds(0, 40, 100, 21);
  TSpeedButton ok(form.get(), L"&Ok"), cancel(form.get(), L"&Cancel");
  ok.Default = true;
  cancel.Cancel = true;
  int oks = 0, cancels = 0;
  ok.OnClick = [&](TObject*) { ++oks; };
  cancel.OnClick = [&](TObject*) { ++cancels; };
  form->Show();
  edit.SetFocus();
  PostMessageA(edit.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  Application.ProcessMessages();
  EXPECT_EQ(1, oks);
  PostMessageA(edit.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  Application.ProcessMessages();
  EXPECT_EQ(1, cancels);
  // Tab reaches the flat buttons.
  LONG style = GetWindowLongA(ok.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_TABSTOP);
}

TEST_F(KeyboardTest, AMultiLineEditsEscapeLeavesItsPanelInPlace) {
  TPanel panel(form.get());
  panel.SetBounds(0, 0, 300, 200);
  TMemo memo(&panel);
  memo.SetBounds(10, 10, 200, 100);
  form->Show();
  memo.SetFocus();
  PostMessageA(memo.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  Application.ProcessMessages();
  SendMessageA(panel.Handle(), WM_CLOSE, 0, 0);  // what the edit asks of its parent
  EXPECT_TRUE(IsWindow(panel.Handle()));
  EXPECT_TRUE(IsWindow(memo.Handle()));
  EXPECT_TRUE(form->Visible());
}

// Ctrl+A selects the whole text of a single-line edit and of a memo, and leaves the text as it was;
// A alone is a letter like any other.
TEST_F(KeyboardTest, CtrlASelectsTheWholeTextOfEditsAndMemos) {
  TEdit edit(form.get());
  edit.SetBounds(0, 0, 200, 21);
  TMemo memo(form.get());
  memo.SetBounds(0, 30, 200, 100);
  form->Show();
  edit.SetText(L"C:\\BACKUP");
  memo.SetText(L"A.TMP\r\nB.TMP\r\n");
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  for (TEdit* e : {&edit, static_cast<TEdit*>(&memo)}) {
    const std::wstring text = e->Text();
    e->SetFocus();
    SendMessageA(e->Handle(), EM_SETSEL, 1, 1);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageA(e->Handle(), WM_KEYDOWN, 'A', 1);
    PostMessageA(e->Handle(), WM_CHAR, 1, 1);
    Application.ProcessMessages();
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    DWORD start = 0, end = 0;
    SendMessageA(e->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start) << text;
    EXPECT_EQ(text.size(), end) << text;
    EXPECT_EQ(text, e->Text());
    // Without Ctrl it types its letter where the caret is.
    SendMessageA(e->Handle(), EM_SETSEL, 1, 1);
    PostMessageA(e->Handle(), WM_KEYDOWN, 'A', 1);
    Application.ProcessMessages();
    EXPECT_EQ(text.substr(0, 1) + L"a" + text.substr(1), e->Text());
  }
}
