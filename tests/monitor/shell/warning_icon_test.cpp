// The warning mark of the tray icon: drawn in its corner, opaque, and nothing else of the icon changed.
#include "warning_icon.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "handles.h"
#include "monitor_resources.h"

namespace {

// The icon drawn on white: its pixels as 0x00RRGGBB, row by row.
std::vector<COLORREF> Drawn(HICON icon, int size) {
  std::vector<COLORREF> pixels;
  // These objects are destroyed in reverse order: the old bitmap is selected back before the new
  // one and its DC are deleted, as GDI will not delete a bitmap that is still selected.
  ScopedGetDC screen(nullptr);
  UniqueMemoryDC dc(CreateCompatibleDC(screen.get()));
  // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and would give one
  // without colours.
  UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get(), size, size));
  ScopedSelectObject selected(dc.get(), bitmap.get());
  RECT all{0, 0, size, size};
  FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(dc.get(), x, y));
  return pixels;
}

TEST(WarningIcon, MarksTheCornerAndLeavesTheRest) {
  ASSERT_TRUE(UseMonitorResources());
  const int size = 16;
  for (int id : {100, 101, 102}) {
    // LR_SHARED leaves the icon to the system, so it is not destroyed here, unlike the marked one.
    HICON base = static_cast<HICON>(LoadImageA(AppInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_SHARED));
    ASSERT_NE(nullptr, base) << id;
    UniqueIcon marked(WithWarningMark(base));
    ASSERT_TRUE(marked) << id;
    std::vector<COLORREF> before = Drawn(base, size), after = Drawn(marked.get(), size);
    RECT mark;
    WarningMarkRect(size, size, &mark);
    int changedOutside = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        COLORREF a = after[static_cast<size_t>(y * size + x)];
        POINT p{x, y};
        bool inside = PtInRect(&mark, p) != FALSE;
        // Leaves out a border one pixel wide: for a mark from 8 to 16, x runs from 9 to 14. Pixels
        // on that border are held to neither check.
        bool innerPart = x > mark.left && y > mark.top && x < mark.right - 1 && y < mark.bottom - 1;
        if (innerPart) {
          EXPECT_EQ(RGB(230, 0, 0), a) << "icon " << id << " at " << x << "," << y;
        }
        if (!inside && a != before[static_cast<size_t>(y * size + x)]) ++changedOutside;
      }
    }
    EXPECT_EQ(0, changedOutside) << "icon " << id;
  }
}

}  // namespace
