#pragma once
// Shared by the raster tests: a fixture that fails a test which leaks a drawing object, a
// memory context with its own bitmap (of our layer, or of any implementation), and surfaces
// drawn as rows of characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"
#include "tests/raster/implementations.h"

namespace orv::raster::test {

using namespace ModuleLCDComponent;

// Every test must free what it makes; a failure seam or a system colour a test changed is
// put back for the next one. Counts are taken against the start of the test, so one leak
// fails only the test that made it.
class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override { before_ = Counts(); }
  void TearDown() override {
    raster::testing::ResetFailures();
    ResetSystemColors();
    EXPECT_EQ(Counts(), before_) << "live contexts, bitmaps, brushes: expected the counts the "
                                    "test started with, got more or fewer";
  }

 private:
  static std::vector<int> Counts() {
    return {LiveObjects(Kind::kContext), LiveObjects(Kind::kBitmap), LiveObjects(Kind::kBrush)};
  }
  std::vector<int> before_;
};

// A memory context with a width x height bitmap selected, freed the way the control does.
class Canvas {
 public:
  Canvas(Long width, Long height, Handle compatible_with = 0)
      : dc(CreateCompatibleDC(compatible_with)),
        bitmap(CreateCompatibleBitmap(compatible_with, width, height)),
        stock(SelectObject(dc, bitmap)) {}
  ~Canvas() {
    SelectObject(dc, stock);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  const Surface& surface() const { return *SurfaceOf(dc); }

  const Handle dc;
  const Handle bitmap;
  const Handle stock;  // the default bitmap the selection displaced
};

// One string per row: '.' for black (0), '#' for ink, '?' for anything else.
inline std::vector<std::string> Ink(const Surface& s, Pixel ink) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < s.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < s.width; ++x) {
      const Pixel p = s.at(x, y);
      row += p == 0 ? '.' : p == ink ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Pixels 1..26 shown as 'a'..'z', 0 as '.': a block's pixels stay told apart after a copy.
inline std::vector<std::string> Letters(const Surface& s) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < s.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < s.width; ++x) {
      const Pixel p = s.at(x, y);
      row += p == 0 ? '.' : p <= 26 ? static_cast<char>('a' + static_cast<int>(p) - 1) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Paints rows written as Letters shows them into the context, through SetPixel.
inline void PaintLetters(Handle dc, const std::vector<std::string>& rows) {
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      const Pixel p = c == '.' ? 0u : static_cast<Pixel>(c - 'a' + 1);
      SetPixel(dc, static_cast<Long>(x), static_cast<Long>(y), ToColorRef(p));
    }
  }
}

// As Canvas, through one implementation's functions, compatible with its display context.
class DrawnCanvas {
 public:
  DrawnCanvas(const Drawing& d, Long width, Long height)
      : draw(d),
        width_(width),
        height_(height),
        display_(d.DisplayContext()),
        dc(d.CreateCompatibleDC(display_)),
        bitmap(d.CreateCompatibleBitmap(display_, width, height)),
        stock(d.SelectObject(dc, bitmap)) {}
  ~DrawnCanvas() {
    draw.SelectObject(dc, stock);
    draw.DeleteObject(bitmap);
    draw.DeleteDC(dc);
    draw.ReleaseDisplayContext(display_);
  }
  DrawnCanvas(const DrawnCanvas&) = delete;
  DrawnCanvas& operator=(const DrawnCanvas&) = delete;

  Pixel at(Long x, Long y) const { return draw.PixelAt(dc, x, y); }
  // One string per row, as Ink and Letters show a surface.
  std::vector<std::string> Ink(Pixel ink) const {
    return Rows([ink](Pixel p) { return p == 0 ? '.' : p == ink ? '#' : '?'; });
  }
  std::vector<std::string> Letters() const {
    return Rows([](Pixel p) {
      return p == 0 ? '.' : p <= 26 ? static_cast<char>('a' + static_cast<int>(p) - 1) : '?';
    });
  }
  void PaintLetters(const std::vector<std::string>& rows) const {
    for (std::size_t y = 0; y < rows.size(); ++y) {
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        const char c = rows[y][x];
        const Pixel p = c == '.' ? 0u : static_cast<Pixel>(c - 'a' + 1);
        draw.SetPixel(dc, static_cast<Long>(x), static_cast<Long>(y), ToColorRef(p));
      }
    }
  }

  const Drawing& draw;

 private:
  template <typename F>
  std::vector<std::string> Rows(F glyph) const {
    std::vector<std::string> rows;
    for (Long y = 0; y < height_; ++y) {
      std::string row;
      for (Long x = 0; x < width_; ++x) row += glyph(at(x, y));
      rows.push_back(row);
    }
    return rows;
  }
  const Long width_, height_;
  const Handle display_;

 public:
  const Handle dc;
  const Handle bitmap;
  const Handle stock;
};

}  // namespace orv::raster::test
