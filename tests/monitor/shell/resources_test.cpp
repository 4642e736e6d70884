// The monitor's own resource scripts, compiled into this test: menus, strings and the mode icons.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "handles.h"
#include "resource_ids.h"

namespace {

struct Item {
  UINT id;  // 0 for a separator, -1 for a submenu
  std::string text;
};

std::string MenuText(HMENU menu, int pos) {
  char text[128] = "";
  GetMenuStringA(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
  return text;
}

std::vector<Item> Items(HMENU menu) {
  std::vector<Item> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (GetSubMenu(menu, i))
      out.push_back({static_cast<UINT>(-1), MenuText(menu, i)});
    else if (state & MF_SEPARATOR)
      out.push_back({0, ""});
    else
      out.push_back({GetMenuItemID(menu, i), MenuText(menu, i)});
  }
  return out;
}

void ExpectItems(const std::vector<Item>& got, const std::vector<Item>& want, const char* where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].id, want[i].id) << where << " item " << i;
    EXPECT_EQ(got[i].text, want[i].text) << where << " item " << i;
  }
}

// Every item of a menu has one access key, and no two items of it share one: a shared key only
// moves between them, and a text written later without its mark would go unnoticed above.
void ExpectOwnAccessKeys(const std::vector<Item>& items, const char* where) {
  std::string keys;
  for (const Item& item : items) {
    if (item.id == 0) continue;
    size_t mark = item.text.find('&');
    ASSERT_NE(std::string::npos, mark) << where << ": " << item.text;
    ASSERT_LT(mark + 1, item.text.size()) << where << ": " << item.text;
    EXPECT_EQ(std::string::npos, item.text.find('&', mark + 1)) << where << ": " << item.text;
    char key = static_cast<char>(std::toupper(static_cast<unsigned char>(item.text[mark + 1])));
    EXPECT_EQ(std::string::npos, keys.find(key)) << where << ": the key " << key << " of " << item.text;
    keys += key;
  }
}

struct MenuCase {
  int id;
  std::vector<Item> top;
  std::vector<Item> show;
};

TEST(Resources, TrayMenusInBothLanguages) {
  const UINT sub = static_cast<UINT>(-1);
  const MenuCase cases[] = {
      {100,
       {{101, "&Aktiv"},
        {102, "&Stop"},
        {103, "&Protokoll-Modus"},
        {sub, "A&nzeigen"},
        {207, "&Jetzt alles sichern"},
        {0, ""},
        {105, "Corvana &konfigurieren..."},
        {106, "&Hilfe zu Corvana"},
        {104, "&Info ..."},
        {107, "&Corvana Homepage"},
        {0, ""},
        {999, "&Beenden"}},
       {{201, "&Dateiliste ..."},
        {202, "&Sicherungsordner"},
        {203, "&Verpasste \xc4nderungen ..."},
        {204, "V&ersionen einer Datei ..."},
        {206, "&Ordner wiederherstellen ..."},
        {205, "Ver&lauf ..."}}},
      {1100,
       {{101, "&Active"},
        {102, "&Stop"},
        {103, "&Record mode"},
        {sub, "Sh&ow"},
        {207, "&Back up everything now"},
        {0, ""},
        {105, "&Configure Corvana..."},
        {106, "&Help"},
        {104, "&Info ..."},
        {107, "Corvana Home&page"},
        {0, ""},
        {999, "C&lose"}},
       {{201, "&File list ..."},
        {202, "&Backup folder"},
        {203, "&Missed changes ..."},
        {204, "File &versions ..."},
        {206, "&Restore a folder ..."},
        {205, "&History ..."}}},
  };
  for (const MenuCase& c : cases) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.id));
    ASSERT_TRUE(menu) << "menu " << c.id;
    ASSERT_EQ(GetMenuItemCount(menu), 1) << "one top-level popup";
    EXPECT_EQ(MenuText(menu, 0), "A");
    HMENU tray = GetSubMenu(menu, 0);
    ASSERT_TRUE(tray);
    std::string where = "menu " + std::to_string(c.id);
    ExpectItems(Items(tray), c.top, where.c_str());
    ExpectItems(Items(GetSubMenu(tray, 3)), c.show, (where + " submenu").c_str());
    ExpectOwnAccessKeys(Items(tray), where.c_str());
    ExpectOwnAccessKeys(Items(GetSubMenu(tray, 3)), (where + " submenu").c_str());
    DestroyMenu(menu);
  }
}

TEST(Resources, StringsOfBothLanguages) {
  struct Case {
    UINT id;
    const char* text;
  };
  const Case cases[] = {
      {1, "Corvana"},
      {2, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
      {4, "Dateiliste speichern"},
      {1004, "Save file list"},
      {5, "Logdateien (*.log)#*.log#"},
      {1005, "Log files (*.log)#*.log#"},
  };
  for (const Case& c : cases) {
    char text[256] = "";
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), c.id, text, sizeof text), 0) << "string " << c.id;
    EXPECT_STREQ(text, c.text) << "string " << c.id;
  }
  char text[256] = "";
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 1001, text, sizeof text), 0) << "the tip exists once";
  // The product's page: the user guide beside the program in both languages, since the project has no
  // public web page.
  char de[128] = "", en[128] = "";
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), 3, de, sizeof de), 0);
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), 1003, en, sizeof en), 0);
  EXPECT_STREQ("USER-GUIDE-DE.txt", de);
  EXPECT_STREQ("USER-GUIDE.txt", en);
}

// Mean colour of an icon drawn at its own size onto white.
COLORREF MeanColour(HICON icon, int size) {
  ScopedGetDC screen(nullptr);
  UniqueMemoryDC memory(CreateCompatibleDC(screen.get()));
  HDC dc = memory.get();
  UniqueGdiObject bmp(CreateCompatibleBitmap(screen.get(), size, size));
  ScopedSelectObject select(dc, bmp.get());
  RECT r{0, 0, size, size};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  long sum[3] = {0, 0, 0};
  int counted = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      if (c == RGB(255, 255, 255)) continue;  // background and white strokes
      sum[0] += GetRValue(c);
      sum[1] += GetGValue(c);
      sum[2] += GetBValue(c);
      ++counted;
    }
  if (!counted) return RGB(255, 255, 255);
  return RGB(sum[0] / counted, sum[1] / counted, sum[2] / counted);
}

HICON Icon(int id, int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

TEST(Resources, ModeIconsHaveClearlyDifferentColours) {
  struct Case {
    int id;
    int size;
    const char* colour;
  };
  const Case cases[] = {{IDI_MODE_ACTIVE, 16, "green"},
                        {IDI_MODE_ACTIVE, 32, "green"},
                        {IDI_MODE_STOP, 16, "red"},
                        {IDI_MODE_RECORD, 16, "amber"}};
  for (const Case& c : cases) {
    HICON icon = Icon(c.id, c.size);
    ASSERT_TRUE(icon) << "icon " << c.id;
    COLORREF m = MeanColour(icon, c.size);
    int r = GetRValue(m), g = GetGValue(m), b = GetBValue(m);
    std::string colour = (g > r + 40 && g > b + 40)             ? "green"
                         : (r > g + 100 && r > b + 100)         ? "red"
                         : (r > b + 100 && g > b + 40 && r > g) ? "amber"
                                                                : "unclear";
    EXPECT_EQ(colour, c.colour) << "icon " << c.id << " at " << c.size << ": rgb " << r << "," << g << "," << b;
    DestroyIcon(icon);
  }
}

TEST(Resources, IconImagesAreSixteenColoursAtTheirSizes) {
  struct Case {
    int id;
    std::vector<int> sizes;
  };
  const Case cases[] = {{IDI_MODE_ACTIVE, {32, 16}}, {IDI_MODE_STOP, {16}}, {IDI_MODE_RECORD, {16}}};
  for (const Case& c : cases) {
    HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(c.id), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    ASSERT_TRUE(group) << "icon " << c.id;
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_TRUE(dir);
    int count = dir[4] | (dir[5] << 8);
    ASSERT_EQ(count, static_cast<int>(c.sizes.size())) << "icon " << c.id;
    for (int i = 0; i < count; ++i) {
      const BYTE* entry = dir + 6 + 14 * i;  // GRPICONDIRENTRY
      EXPECT_EQ(entry[0], c.sizes[i]) << "icon " << c.id << " image " << i;
      EXPECT_EQ(entry[2], 16) << "colours of icon " << c.id << " image " << i;
      EXPECT_EQ(entry[6] | (entry[7] << 8), 4) << "bits per pixel of icon " << c.id;
    }
  }
}

}  // namespace
