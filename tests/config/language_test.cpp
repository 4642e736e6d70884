// German texts for German users: every text of the window in one language, the questions as well.
#include "language.h"

#include <set>

#include "corvana_version.h"
#include "form_fixture.h"
#include "info.h"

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
  EXPECT_EQ("Corvana Einstellungen", form->Caption());
  std::set<std::string> german = WindowTexts(form->Handle());
  EXPECT_EQ(1u, german.count("Sicherungsordner:"));
  // Names and the path are the same in both.
  const std::set<std::string> shared = {"C:\\BACKUP", "0"};
  for (const std::string& text : german)
    EXPECT_TRUE(english.count(text) == 0 || shared.count(text) == 1) << "not translated: " << text;
  for (const std::string& text : MenuTexts(GetMenu(form->Handle())))
    EXPECT_EQ(0u, english_menu.count(text)) << "not translated: " << text;
  EXPECT_EQ("Windows-Ordner", form->spec_list->Item(0));
  EXPECT_EQ("Die Kopien kommen nach C:\\BACKUP", form->LBackupTarget->Text());
}

TEST_F(LanguageTest, QuestionsAndWarningsAskInGerman) {
  German = true;
  Open("[BACKUP]\npath=C:\\BACKUP\n");
  form->EditBackupPath->SetText("C:\\");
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
  EXPECT_EQ("Info", info.Caption());
  EXPECT_EQ(1u, texts.count("Einstellungsprogramm"));
  EXPECT_EQ(1u, texts.count("&Schlie\xDF"
                            "en"));
  EXPECT_EQ(1u, texts.count("Version " CORVANA_VERSION_STR));
}

TEST(Language, FillPutsTheValuesInPlace) {
  EXPECT_EQ("a D:\\X b 7", Fill("a %1 b %2", "D:\\X", "7"));
  EXPECT_EQ("100% sure", Fill("100% sure", "x"));
}
