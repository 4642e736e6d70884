// The tray icon's warning mark: while copies fail, the mode's picture carries a small red mark in its
// lower right corner.
#pragma once

#include <windows.h>

// A new icon: base with the mark drawn over its lower right corner; null when it cannot be made. The
// caller owns it (DestroyIcon).
HICON WithWarningMark(HICON base);

// The mark's square within an icon of the given size: its left and top edge and its side, in pixels.
void WarningMarkRect(int width, int height, RECT* mark);
