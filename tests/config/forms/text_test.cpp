// Text of any name through the form layer: every control shows and returns exactly the UTF-16 it was
// given, whatever the code page, and a character typed outside the code page arrives as it was typed.
#include <string>
#include <vector>

#include "forms_fixture.h"

namespace {

using TextTest = FormsTest;

// Names the ANSI code page 1252 cannot hold (and two it can), each with its own difficulty.
const wchar_t* const kNames[] = {
    L"C:\\Daten\\\u00C4rger",                     // Latin-1: the code page holds it
    L"T:\\\u0141\u00F3d\u017A \u0160\u010Dr",     // Latin-2
    L"T:\\\u041F\u0440\u0438\u0432\u0435\u0442",  // Cyrillic
    L"T:\\\u03A9mega",                            // Greek, with a best-fit stand-in "Omega"
    L"T:\\\u5199\u771F\\\u65E5\u672C\u8A9E.txt",  // CJK
    L"T:\\\U0001F600 \U0001F4C1",                 // emoji: surrogate pairs
    L"T:\\e\u0301t\u00E9",                        // a combining mark beside a composed letter
    L"",                                          // nothing at all
};

}  // namespace

TEST_F(TextTest, EveryControlGivesBackTheTextItWasGiven) {
  TEdit edit(form.get());
  TMemo memo(form.get());
  TListBox list(form.get(), true);
  TCheckListBox checks(form.get());
  TLabel label(form.get());
  TCheckBox box(form.get(), L"");
  TSpeedButton speed(form.get(), L"");
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    const std::wstring text = kNames[i];
    SCOPED_TRACE(testing::Message() << "name #" << i);
    EXPECT_TRUE(IsWindowUnicode(edit.Handle()));
    edit.SetText(text);
    EXPECT_EQ(text, edit.Text());
    label.SetText(text);
    EXPECT_EQ(text, label.Text());
    box.SetText(text);
    EXPECT_EQ(text, box.Text());
    speed.SetText(text);
    EXPECT_EQ(text, speed.Text());
    form->SetCaption(text);
    EXPECT_EQ(text, form->Caption());
    memo.Clear();
    memo.AddLine(text);
    memo.AddLine(L"after");
    EXPECT_EQ((std::vector<std::wstring>{text, L"after"}), memo.Lines());
    const int row = list.Add(text);
    EXPECT_EQ(text, list.Item(row));
    const int checked = checks.AddItem(text, text + L"!");
    EXPECT_EQ(text, checks.Item(checked));
    EXPECT_EQ(text + L"!", checks.Object(checked));
  }
}

// Rows that differ only outside the code page stay apart: the list never folds them into one stand-in.
TEST_F(TextTest, RowsThatDifferOnlyOutsideTheCodePageStayApart) {
  TListBox list(form.get(), false);
  list.Add(L"T:\\\u03A9mega");
  list.Add(L"T:\\Omega");
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(L"T:\\\u03A9mega", list.Item(0));
  EXPECT_EQ(L"T:\\Omega", list.Item(1));
}

// A key the user types reaches the edit as its UTF-16 unit, through the program's own message loop.
TEST_F(TextTest, ATypedCharacterOutsideTheCodePageArrivesAsTyped) {
  TEdit edit(form.get());
  edit.SetBounds(0, 0, 200, 21);
  form->Show();
  edit.SetFocus();
  int changes = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  for (wchar_t c : std::wstring(L"\u0416\u03A9\u65E5")) PostMessageW(edit.Handle(), WM_CHAR, c, 1);
  Application.ProcessMessages();
  EXPECT_EQ(L"\u0416\u03A9\u65E5", edit.Text());
  EXPECT_EQ(3, changes);
}
