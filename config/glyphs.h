// Small pictures drawn with GDI for the page buttons, the tool strip and the page headings.
#pragma once

#include <windows.h>

enum class Glyph { Config, Drive, Folder, Files, Ok, Cancel, Help };

void DrawGlyph(HDC dc, const RECT& r, Glyph g);
