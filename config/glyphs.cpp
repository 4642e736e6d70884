/*
 * Draws each glyph from filled boxes, polygons and thick strokes laid out on a 32 by 32 grid, so
 * one set of coordinates serves any target size. DrawGlyph picks the shapes and passes grid
 * coordinates to Box, Poly and Stroke, which scale them through Grid and draw with GDI objects
 * that live for one call. Later shapes cover earlier ones, so the order of the calls within a
 * glyph matters. Pens, brushes and fonts are deselected before they are freed, which the order of
 * declaration ensures.
 */
#include "glyphs.h"

#include "handles.h"

namespace {

// Coordinates on a 32 x 32 grid, scaled into the target rectangle.
struct Grid {
  const RECT& r;
  // Multiplies before dividing to keep precision: in a rectangle 16 wide starting at 100, X(7) is
  // 100 + 112 / 32 = 103. X(32) is the right edge.
  int X(int v) const { return r.left + v * (r.right - r.left) / 32; }
  int Y(int v) const { return r.top + v * (r.bottom - r.top) / 32; }
  // Lengths scale by the width alone, also for stroke widths and the font height.
  int S(int v) const { return v * (r.right - r.left) / 32; }
};

// A brush and a pen selected into a device context for the life of the object.
class Paint {
 public:
  Paint(HDC dc, COLORREF fill, COLORREF line)
      : brush_(CreateSolidBrush(fill)),
        pen_(CreatePen(PS_SOLID, 1, line)),
        brush_selected_(dc, brush_.get()),
        pen_selected_(dc, pen_.get()) {}

 private:
  UniqueGdiObject brush_, pen_;  // freed after the selections below are undone
  ScopedSelectObject brush_selected_, pen_selected_;
};

void Box(HDC dc, const Grid& g, int l, int t, int rr, int b, COLORREF fill, COLORREF line) {
  Paint paint(dc, fill, line);
  Rectangle(dc, g.X(l), g.Y(t), g.X(rr), g.Y(b));
}

void Poly(HDC dc, const Grid& g, const POINT* pts, int n, COLORREF fill, COLORREF line) {
  // n must not exceed 12, the size of this array; the largest outline below has six points.
  // Polygon closes the figure itself.
  POINT scaled[12];
  for (int i = 0; i < n && i < 12; ++i) scaled[i] = {g.X(pts[i].x), g.Y(pts[i].y)};
  Paint paint(dc, fill, line);
  Polygon(dc, scaled, n);
}

void Stroke(HDC dc, const Grid& g, const POINT* pts, int n, int width, COLORREF line) {
  POINT scaled[12];
  for (int i = 0; i < n && i < 12; ++i) scaled[i] = {g.X(pts[i].x), g.Y(pts[i].y)};
  LOGBRUSH lb{BS_SOLID, line, 0};
  // Only a geometric pen has round ends and joins. The width is at least 2: a 5 gives 5 at 32
  // pixels, 2 at 16, and 1 raised to 2 at 12.
  UniqueGdiObject pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                   static_cast<DWORD>(g.S(width) > 1 ? g.S(width) : 2), &lb, 0, nullptr));
  ScopedSelectObject selected(dc, pen.get());
  Polyline(dc, scaled, n);
}

}  // namespace

void DrawGlyph(HDC dc, const RECT& r, Glyph kind) {
  Grid g{r};
  const COLORREF dark = RGB(40, 40, 40);
  switch (kind) {
    case Glyph::Config:  // a panel with three sliders
      Box(dc, g, 3, 4, 29, 28, RGB(230, 230, 230), dark);
      for (int i = 0; i < 3; ++i) {
        int y = 10 + i * 6;
        Box(dc, g, 7, y, 25, y + 2, RGB(90, 90, 90), RGB(90, 90, 90));
        // Spreads the knobs unevenly: 10, 17 and 12 for the three sliders.
        int knob = 10 + ((i * 7) % 12);
        Box(dc, g, knob, y - 2, knob + 4, y + 4, RGB(40, 90, 170), dark);
      }
      break;
    case Glyph::Drive:  // a disk drive with its light
      Box(dc, g, 2, 10, 30, 24, RGB(200, 200, 205), dark);
      Box(dc, g, 5, 16, 20, 18, RGB(90, 90, 90), RGB(90, 90, 90));
      Box(dc, g, 23, 15, 27, 19, RGB(60, 200, 80), dark);
      break;
    case Glyph::Folder: {
      POINT back[] = {{2, 7}, {12, 7}, {15, 10}, {29, 10}, {29, 26}, {2, 26}};
      Poly(dc, g, back, 6, RGB(220, 170, 40), dark);
      // The front overlaps the back, leaving the tab and the upper edge visible.
      POINT front[] = {{2, 26}, {6, 14}, {31, 14}, {28, 26}};
      Poly(dc, g, front, 4, RGB(250, 210, 80), dark);
      break;
    }
    case Glyph::Files: {
      POINT sheet[] = {{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}};
      Poly(dc, g, sheet, 5, RGB(255, 255, 255), dark);
      POINT corner[] = {{20, 3}, {20, 9}, {26, 9}};
      Poly(dc, g, corner, 3, RGB(210, 210, 210), dark);
      for (int y = 13; y <= 25; y += 4) Box(dc, g, 10, y, 23, y + 1, RGB(120, 120, 120), RGB(120, 120, 120));
      break;
    }
    case Glyph::Ok: {
      POINT tick[] = {{5, 17}, {13, 25}, {27, 7}};
      Stroke(dc, g, tick, 3, 5, RGB(0, 140, 40));
      break;
    }
    case Glyph::Cancel: {
      POINT a[] = {{7, 7}, {25, 25}}, b[] = {{25, 7}, {7, 25}};
      Stroke(dc, g, a, 2, 5, RGB(200, 30, 30));
      Stroke(dc, g, b, 2, 5, RGB(200, 30, 30));
      break;
    }
    case Glyph::Help: {
      {
        // This block puts back the old brush and pen before the text is drawn. The null pen leaves
        // the disc without an outline; it is a stock object and is not freed.
        UniqueGdiObject brush(CreateSolidBrush(RGB(40, 90, 170)));
        ScopedSelectObject brush_selected(dc, brush.get());
        ScopedSelectObject no_pen(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, g.X(2), g.Y(2), g.X(30), g.Y(30));
      }
      // The negative height asks for a character height, here three quarters of the glyph's width.
      UniqueGdiObject font(
          CreateFontA(-g.S(24), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "Arial"));
      ScopedSelectObject font_selected(dc, font.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      // DrawTextA takes a rectangle it may write to, and r is const.
      RECT t = r;
      DrawTextA(dc, "?", 1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      break;
    }
  }
}
