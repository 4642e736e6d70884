// The main window as built, in both languages: every text of a label, check box and button fits its
// control, measured with the control's own font, and every control lies inside its parent; the access
// keys of what the user sees at once differ and follow the first letter where it is free.
#include <map>
#include <set>
#include <vector>

#include "form_fixture.h"
#include "forms.h"
#include "handles.h"
#include "info.h"
#include "language.h"

namespace {

// Room a control needs beside its text: the box of a check box and its gap, a push button's edges,
// a speed button's glyph and edges.
int RoomBesideText(HWND control) {
  char cls[32] = "";
  GetClassNameA(control, cls, sizeof cls);
  if (lstrcmpiA(cls, "Button") != 0) return 0;
  LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) return GetSystemMetrics(SM_CXMENUCHECK) + 8;
  if (type == BS_OWNERDRAW) {
    auto* speed = dynamic_cast<TSpeedButton*>(TControl::FromHandle(control));
    int glyph = speed && speed->Glyph && !speed->GlyphTop ? speed->GlyphSize + 4 : 0;
    return glyph + 8;
  }
  return 8;
}

// What does not fit in WINDOW and its visible descendants, one line each, with the page named by PLACE.
std::vector<std::string> Misfits(HWND window, const std::string& place) {
  struct Walk {
    std::string place;
    std::vector<std::string> found;
  } walk{place, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(param);
        if (!IsWindowVisible(child)) return TRUE;
        char text[512] = "";
        GetWindowTextA(child, text, sizeof text);
        RECT client{};
        GetClientRect(child, &client);
        RECT in_parent = client;
        HWND parent = GetParent(child);
        MapWindowPoints(child, parent, reinterpret_cast<POINT*>(&in_parent), 2);
        RECT parent_client{};
        GetClientRect(parent, &parent_client);
        std::string name = std::string(text[0] ? text : "(a control without text)") + " on " + w->place;
        if (in_parent.right > parent_client.right || in_parent.bottom > parent_client.bottom)
          w->found.push_back(name + ": passes the right or lower edge of its parent");
        if (!text[0]) return TRUE;
        char cls[32] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0 && lstrcmpiA(cls, "Button") != 0) return TRUE;
        RECT measured{0, 0, 0, 0};
        {
          ScopedGetDC dc(child);
          ScopedSelectObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0)));
          UINT prefix = lstrcmpiA(cls, "Static") == 0 ? DT_NOPREFIX : 0;
          DrawTextA(dc.get(), text, -1, &measured, DT_SINGLELINE | DT_CALCRECT | prefix);
        }
        int needed = measured.right + RoomBesideText(child);
        if (needed > client.right)
          w->found.push_back(name + ": needs " + std::to_string(needed) + " pixels, has " +
                             std::to_string(client.right));
        if (measured.bottom > client.bottom)
          w->found.push_back(name + ": text " + std::to_string(measured.bottom) + " pixels high, control " +
                             std::to_string(client.bottom));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

// The letter marked with "&", upper case, or 0.
char AccessKey(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

char FirstLetter(const std::string& caption) {
  for (char c : caption)
    if (c != '&' && c != ' ') return static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return 0;
}

// The captions of the visible buttons of WINDOW and its descendants.
std::vector<std::string> ButtonCaptions(HWND window) {
  std::vector<std::string> captions;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM out) -> BOOL {
        char cls[32] = "";
        GetClassNameA(child, cls, sizeof cls);
        LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
        bool button = lstrcmpiA(cls, "Button") == 0 && type != BS_CHECKBOX && type != BS_AUTOCHECKBOX;
        if (!button || !IsWindowVisible(child)) return TRUE;
        char text[256] = "";
        GetWindowTextA(child, text, sizeof text);
        reinterpret_cast<std::vector<std::string>*>(out)->push_back(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&captions));
  return captions;
}

std::vector<std::string> MenuCaptions(HMENU menu) {
  std::vector<std::string> captions;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    captions.push_back(text);
  }
  return captions;
}

// Every caption has an access key, no two share one, and a caption whose key is not its first letter
// has that letter taken by another.
void ExpectAccessKeys(const std::vector<std::string>& captions, const std::string& place) {
  std::map<char, std::string> owner;
  for (const std::string& c : captions) {
    char key = AccessKey(c);
    EXPECT_NE(0, key) << c << " on " << place << " has no access key";
    if (!key) continue;
    EXPECT_EQ(0u, owner.count(key)) << c << " and " << owner[key] << " share " << key << " on " << place;
    owner[key] = c;
  }
  for (const std::string& c : captions) {
    char first = FirstLetter(c);
    if (AccessKey(c) != first) {
      EXPECT_EQ(1u, owner.count(first)) << c << " on " << place << " could take its first letter " << first;
    }
  }
}

class BuiltFormTest : public FormTest {
 protected:
  void TearDown() override {
    FormTest::TearDown();
    German = false;
  }

  // Each page and sub-page in turn, named.
  void ForEachPage(const std::function<void(const std::string&)>& check) {
    const char* pages[] = {"Configuration", "Drives", "Folder", "Files"};
    for (int page = 0; page < 4; ++page) {
      form->ShowPage(page);
      Pump();
      if (page == 2) {
        for (int sub = 0; sub < 2; ++sub) {
          FolderPage.ShowSubPage(sub);
          check(std::string(pages[page]) + " sub-page " + std::to_string(sub));
        }
      } else if (page == 3) {
        for (int sub = 0; sub < 3; ++sub) {
          FilesPage.ShowSubPage(sub);
          check(std::string(pages[page]) + " sub-page " + std::to_string(sub));
        }
      } else {
        check(pages[page]);
      }
    }
  }
};

}  // namespace

TEST_F(BuiltFormTest, EveryTextFitsItsControlInBothLanguages) {
  for (bool german : {false, true}) {
    German = german;
    const std::string language = german ? "German" : "English";
    // Both notes beside the boxes of the configuration page show at once here, and the longest line
    // under the folder.
    Open("[BACKUP]\npath=C:\\A FOLDER WITH A LONG NAME\\BACKUP\nDATE=Y\n");
    form->LCompressReason->SetVisible(true);
    form->LDateReason->SetVisible(true);
    ForEachPage([&](const std::string& page) {
      for (const std::string& misfit : Misfits(form->Handle(), page + " (" + language + ")")) ADD_FAILURE() << misfit;
    });
    TInfoForm info(form.get());
    info.Show();
    Pump();
    for (const std::string& misfit : Misfits(info.Handle(), "the about box (" + language + ")"))
      ADD_FAILURE() << misfit;
  }
}

TEST_F(BuiltFormTest, AccessKeysDifferAndFollowTheFirstLetterInBothLanguages) {
  for (bool german : {false, true}) {
    German = german;
    Open();
    const std::string language = german ? " (German)" : " (English)";
    std::vector<std::string> menu_bar = MenuCaptions(GetMenu(form->Handle()));
    ForEachPage([&](const std::string& page) {
      std::vector<std::string> seen = menu_bar;
      for (const std::string& c : ButtonCaptions(form->Handle())) seen.push_back(c);
      ExpectAccessKeys(seen, page + language);
    });
    HMENU bar = GetMenu(form->Handle());
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      ExpectAccessKeys(MenuCaptions(GetSubMenu(bar, i)), "menu " + menu_bar[static_cast<size_t>(i)] + language);
    TInfoForm info(form.get());
    info.Show();
    Pump();
    ExpectAccessKeys(ButtonCaptions(info.Handle()), "the about box" + language);
  }
}
