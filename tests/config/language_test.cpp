// German texts for German users: every text of the window in one language, the questions as well.
#include "language.h"

#include <algorithm>
#include <set>

#include "corvana_version.h"
#include "form_fixture.h"
#include "info.h"
#include "resource.h"

namespace {

std::set<std::string> WindowTexts(HWND window) {
  std::set<std::string> texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM out) -> BOOL {
        char text[512] = "";
        GetWindowTextA(child, text, sizeof text);
        if (text[0]) reinterpret_cast<std::set<std::string>*>(out)->insert(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

std::set<std::string> MenuTexts(HMENU menu) {
  std::set<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.insert(text);
    if (HMENU sub = GetSubMenu(menu, i))
      for (const std::string& t : MenuTexts(sub)) texts.insert(t);
  }
  return texts;
}

class LanguageTest : public FormTest {
 protected:
  void TearDown() override {
    FormTest::TearDown();
    German = false;
  }
};

}  // namespace

TEST_F(LanguageTest, TheGermanWindowSharesNoTextWithTheEnglishOne) {
  Open("[BACKUP]\npath=C:\\BACKUP\nCOMPRESS=Y\n");
  std::set<std::string> english = WindowTexts(form->Handle());
  std::set<std::string> english_menu = MenuTexts(GetMenu(form->Handle()));
  EXPECT_EQ(1u, english.count("Backup folder:"));
  German = true;
  Open();
  EXPECT_EQ(L"Corvana Einstellungen", form->Caption());
  std::set<std::string> german = WindowTexts(form->Handle());
  EXPECT_EQ(1u, german.count("Sicherungsordner:"));
  // Names and the path are the same in both.
  const std::set<std::string> shared = {"C:\\BACKUP", "0"};
  for (const std::string& text : german)
    EXPECT_TRUE(english.count(text) == 0 || shared.count(text) == 1) << "not translated: " << text;
  for (const std::string& text : MenuTexts(GetMenu(form->Handle())))
    EXPECT_EQ(0u, english_menu.count(text)) << "not translated: " << text;
  EXPECT_EQ(L"Windows-Ordner", form->spec_list->Item(0));
  EXPECT_EQ(L"Die Kopien kommen nach C:\\BACKUP", form->LBackupTarget->Text());
}

TEST_F(LanguageTest, QuestionsAndWarningsAskInGerman) {
  German = true;
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText(L"C:\\");
  {
    BoxAnswer save("Einstellungen beenden", IDYES);
    BoxAnswer warn("Sicherungsordner", IDNO);
    form->SpeedButton4->Click();
    EXPECT_EQ("Sollen die \xC4nderungen gespeichert werden?", save.Text());
    EXPECT_NE(std::string::npos, warn.Text().find("Stammverzeichnis"));
  }
  {
    BoxAnswer box("Standardwerte", IDNO);
    form->Vorgabewerte1->OnClick(form->Vorgabewerte1);
    EXPECT_EQ(
        "Damit werden alle Ihre Eingaben auf die Standardwerte zur\xFC"
        "ckgesetzt.\n\nFortfahren?",
        box.Text());
  }
}

TEST_F(LanguageTest, TheAboutBoxSpeaksTheSameLanguage) {
  German = true;
  Open();
  TInfoForm info(form.get());
  std::set<std::string> texts = WindowTexts(info.Handle());
  EXPECT_EQ(L"Info", info.Caption());
  EXPECT_EQ(1u, texts.count("Einstellungsprogramm"));
  EXPECT_EQ(1u, texts.count("&Schlie\xDF"
                            "en"));
  EXPECT_EQ(1u, texts.count("Version " CORVANA_VERSION_STR));
}

TEST(Language, FillPutsTheValuesInPlace) {
  EXPECT_EQ(L"a D:\\X b 7", Fill(L"a %1 b %2", L"D:\\X", L"7"));
  EXPECT_EQ(L"100% sure", Fill(L"100% sure", L"x"));
  EXPECT_EQ(L"c b a", Fill(L"%3 %2 %1", L"a", L"b", L"c"));
  EXPECT_EQ(L"\u041F\u0430\u043F\u043A\u0430 \U0001F600",
            Fill(L"%1 %2", L"\u041F\u0430\u043F\u043A\u0430", L"\U0001F600"));
}

// Every text of the string table in both languages, with the same places for values and, where the
// English one marks a key with "&", a marked key in the German one too.
TEST(Language, EveryTextHasBothLanguagesWithTheSamePlacesForValues) {
  auto marks = [](const std::wstring& text) {
    std::wstring found;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '3') found += text[i + 1];
    return found;
  };
  auto has_key = [](const std::wstring& text) { return text.find(L'&') != std::wstring::npos; };
  int texts = 0;
  for (int id = 1; id <= IDS_LAST; ++id) {
    German = false;
    const std::wstring english = LoadText(id);
    German = true;
    const std::wstring german = LoadText(id);
    German = false;
    EXPECT_EQ(english.empty(), german.empty()) << "text " << id << " in one language only: " << english << german;
    if (english.empty()) continue;
    ++texts;
    std::wstring en_marks = marks(english), de_marks = marks(german);
    std::sort(en_marks.begin(), en_marks.end());
    std::sort(de_marks.begin(), de_marks.end());
    EXPECT_EQ(en_marks, de_marks) << "text " << id << ": " << english << " / " << german;
    EXPECT_EQ(has_key(english), has_key(german)) << "text " << id << ": " << english << " / " << german;
  }
  EXPECT_GT(texts, 60) << "the string table is not linked in";
}
