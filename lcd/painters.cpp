// The three painters: each makes its own brush of the ink (black unless ForeColor says
// otherwise), paints a fixed shape at fixed offsets from (x, y), each offset and pixel Zoom
// times as large, and deletes the brush on every path.

#include "lcd/LCD.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv {
namespace {

using namespace ModuleLCDComponent;

enum class Op { kFill, kPixel };

// One drawing step: a fill of (x + left, y + top) to (x + right, y + bottom), exclusive, or a
// single pixel at (x + left, y + top).
struct Step {
  Op op;
  LCD::Integer left, top, right, bottom;
};

// A bar 11 x 3 with a pixel at the middle of each end, so that neighbours touch diagonally.
constexpr Step kHorizontal[] = {
    {Op::kFill, 1, 0, 10, 3},
    {Op::kPixel, 0, 1, 0, 0},
    {Op::kPixel, 10, 1, 0, 0},
};
// A bar 3 x 9, pointed the same way.
constexpr Step kVertical[] = {
    {Op::kFill, 0, 1, 3, 8},
    {Op::kPixel, 1, 0, 0, 0},
    {Op::kPixel, 1, 8, 0, 0},
};
// Two 3 x 3 dots ending at column x, five clear rows apart.
constexpr Step kColon[] = {
    {Op::kFill, -2, 6, 1, 9},
    {Op::kFill, -2, 14, 1, 17},
};

class BrushScope {
 public:
  explicit BrushScope(Long colour) : brush_(CreateSolidBrush(colour)) {}
  ~BrushScope() {
    if (brush_ != 0) DeleteObject(brush_);
  }
  BrushScope(const BrushScope&) = delete;
  BrushScope& operator=(const BrushScope&) = delete;
  Handle get() const { return brush_; }

 private:
  Handle brush_;
};

// Every coordinate of a step is a checked 16-bit sum, all computed before the step draws; an
// overflow ends the painter there, leaving what it already painted. At a zoom above 1 a
// single pixel is a zoom x zoom block.
template <std::size_t N>
void Paint(const Step (&steps)[N], const Long& dc, LCD::Integer x, LCD::Integer y,
           LCD::Long zoom, Long ink) {
  const auto at = [zoom](LCD::Integer origin, LCD::Integer offset) {
    return model::Add16(origin, model::To16(offset * zoom));
  };
  BrushScope brush(ink);
  if (brush.get() == 0) return;
  for (const Step& s : steps) {
    if (s.op == Op::kFill) {
      const Long l = at(x, s.left), t = at(y, s.top);
      const Long r = at(x, s.right), b = at(y, s.bottom);
      RECT rect;
      SetRect(rect, l, t, r, b);
      FillRect(dc, rect, brush.get());
    } else if (zoom == 1) {
      const Long px = at(x, s.left), py = at(y, s.top);
      SetPixel(dc, px, py, ink);
    } else {
      const Long l = at(x, s.left), t = at(y, s.top);
      const Long r = model::Add16(model::To16(l), model::To16(zoom));
      const Long b = model::Add16(model::To16(t), model::To16(zoom));
      RECT rect;
      SetRect(rect, l, t, r, b);
      FillRect(dc, rect, brush.get());
    }
  }
}

}  // namespace

void LCD::DrawHorizontalSegment(Integer x, Integer y) {
  Paint(kHorizontal, m_hMemDC, x, y, m_Zoom, m_InkColor);
}

void LCD::DrawVerticalSegment(Integer x, Integer y) {
  Paint(kVertical, m_hMemDC, x, y, m_Zoom, m_InkColor);
}

void LCD::DrawColon(Integer x, Integer y) { Paint(kColon, m_hMemDC, x, y, m_Zoom, m_InkColor); }

}  // namespace orv
