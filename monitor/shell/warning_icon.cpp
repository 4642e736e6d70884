/*
 * Builds a marked icon by taking copies of the base icon's two bitmaps, painting a bordered square
 * into the colour bitmap, blacking out the same square in the mask and joining both into a new
 * icon. The base icon is not changed, and the guards delete the copies on every return path.
 */
#include "warning_icon.h"

#include "handles.h"

namespace {

constexpr COLORREF kMarkColour = RGB(230, 0, 0);
constexpr COLORREF kMarkBorder = RGB(255, 255, 255);

}  // namespace

void WarningMarkRect(int width, int height, RECT* mark) {
  // Nearly half the icon: still tells the mode's colour, and is seen at a glance.
  const int side = width * 7 / 16;
  // For a 16 pixel icon the side is 7, so the mark spans 9 to 16; right and bottom are exclusive,
  // as FillRect expects.
  mark->left = width - side;
  mark->top = height - side;
  mark->right = width;
  mark->bottom = height;
}

HICON WithWarningMark(HICON base) {
  ICONINFO info{};
  if (!base || !GetIconInfo(base, &info)) return nullptr;
  UniqueGdiObject color(info.hbmColor);
  UniqueGdiObject mask(info.hbmMask);
  BITMAP bitmap{};
  // A monochrome icon has no colour bitmap and ends here with null.
  if (!color || !GetObjectA(color.get(), sizeof bitmap, &bitmap)) return nullptr;
  RECT mark;
  WarningMarkRect(bitmap.bmWidth, bitmap.bmHeight, &mark);

  UniqueMemoryDC memory;
  {
    ScopedGetDC screen(nullptr);
    memory.reset(CreateCompatibleDC(screen.get()));
  }
  if (!memory) return nullptr;
  HDC dc = memory.get();
  {
    ScopedSelectObject onColor(dc, color.get());
    UniqueGdiObject border(CreateSolidBrush(kMarkBorder));
    UniqueGdiObject fill(CreateSolidBrush(kMarkColour));
    FillRect(dc, &mark, static_cast<HBRUSH>(border.get()));
    RECT inner{mark.left + 1, mark.top + 1, mark.right - 1, mark.bottom - 1};
    FillRect(dc, &inner, static_cast<HBRUSH>(fill.get()));
  }
  {
    // The mark is opaque: black in the AND mask.
    ScopedSelectObject onMask(dc, mask.get());
    PatBlt(dc, mark.left, mark.top, mark.right - mark.left, mark.bottom - mark.top, BLACKNESS);
  }
  // CreateIconIndirect copies both bitmaps, so the guards may delete them afterwards.
  info.hbmColor = static_cast<HBITMAP>(color.get());
  info.hbmMask = static_cast<HBITMAP>(mask.get());
  return CreateIconIndirect(&info);
}
