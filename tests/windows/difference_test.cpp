// Random sequences of the eleven drawing calls, run step by step on our raster layer and on
// the platform's functions side by side: every return value and, at the end of each sequence,
// every pixel of every bitmap must agree. The calls are shaped as the control and its host
// make them (bitmaps compatible with a control's hDC, objects deleted once deselected); the
// arguments are random, edges of the coordinate range included. What the generator leaves
// out is where the two knowingly part (docs/windows.md): a negative block size, a block whose
// far edge lies past 32 bits, a bitmap of size 0, a colour of -1, an inverted rectangle, a
// system colour other than the button face, and the result of SetPixel or FillRect where
// nothing is drawn.
//
// ORVANTA_DIFFERENCE_SEQUENCES (default 2000) and ORVANTA_DIFFERENCE_SEED (default 1) choose
// the run; a difference prints its seed, sequence and the calls that led to it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/raster/implementations.h"

namespace orv::raster::test {
namespace {

constexpr Long kEdges[] = {INT32_MIN, -65536, -32769, -1, 0, 1, 32767, 32768, 65536, INT32_MAX};

long EnvOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// One implementation's objects, in the order the sequence made them.
struct Side {
  const Drawing* d;
  Handle display = 0;
  struct Canvas {
    Handle dc, bitmap, old;
    Long width, height;
  };
  std::vector<Canvas> canvases;
  std::vector<Handle> brushes;
};

class Sequence {
 public:
  Sequence(std::uint32_t seed, std::ostringstream& log) : rng_(seed), log_(log) {
    sides_[0].d = &Ours();
    sides_[1].d = Implementations().back();
    for (Side& s : sides_) s.display = s.d->DisplayContext();
  }
  ~Sequence() {
    for (Side& s : sides_) {
      for (auto& c : s.canvases) {
        s.d->SelectObject(c.dc, c.old);
        s.d->DeleteObject(c.bitmap);
        s.d->DeleteDC(c.dc);
      }
      for (Handle b : s.brushes) s.d->DeleteObject(b);
      s.d->ReleaseDisplayContext(s.display);
    }
  }

  // Runs `steps` random calls; false at the first difference, described in the log.
  bool Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      if (!Step()) return false;
    }
    return SamePixels();
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  Long Coordinate() {
    if (Uniform(0, 9) == 0) return kEdges[Uniform(0, 9)];
    return Uniform(-6, 44);
  }
  Long Size() { return Uniform(0, 9) == 0 ? kEdges[Uniform(5, 9)] : Uniform(0, 44); }
  ColorRef Colour() { return Uniform(0, 3) == 0 ? Uniform(0, 3) * 0x555555 : Uniform(0, 0xFFFFFF); }

  bool Differ(const std::string& call, long ours, long platform) {
    log_ << call << ": ours " << ours << ", platform " << platform << "\n";
    return false;
  }
  // The canvas index a call draws into, or -1 for context 0.
  int PickCanvas() {
    const int n = static_cast<int>(sides_[0].canvases.size());
    return n == 0 || Uniform(0, 12) == 0 ? -1 : Uniform(0, n - 1);
  }
  static Handle Dc(const Side& s, int canvas) { return canvas < 0 ? 0 : s.canvases[static_cast<std::size_t>(canvas)].dc; }

  bool Step() {
    Side& a = sides_[0];
    Side& b = sides_[1];
    std::ostringstream call;
    switch (Uniform(0, 11)) {
      case 0: {  // a canvas, as Show makes the control's surface
        if (a.canvases.size() >= 3) return true;
        const Long w = Uniform(1, 40), h = Uniform(1, 40);
        call << "canvas " << w << "x" << h;
        log_ << call.str() << "\n";
        for (Side& s : sides_) {
          Side::Canvas c{};
          c.dc = s.d->CreateCompatibleDC(s.display);
          c.bitmap = s.d->CreateCompatibleBitmap(s.display, w, h);
          c.old = s.d->SelectObject(c.dc, c.bitmap);
          c.width = w;
          c.height = h;
          if (c.dc == 0 || c.bitmap == 0 || c.old == 0) {
            return Differ(call.str() + " failed on " + s.d->name, c.dc, c.bitmap);
          }
          s.canvases.push_back(c);
        }
        return true;
      }
      case 1: {  // as Clear frees it
        if (a.canvases.empty()) return true;
        if (!SamePixels()) return false;
        const auto k = static_cast<std::size_t>(Uniform(0, static_cast<int>(a.canvases.size()) - 1));
        log_ << "free canvas " << k << "\n";
        long results[2][3];
        for (int i = 0; i < 2; ++i) {
          Side& s = sides_[i];
          const Side::Canvas c = s.canvases[k];
          results[i][0] = s.d->SelectObject(c.dc, c.old) == c.bitmap;
          results[i][1] = s.d->DeleteObject(c.bitmap) != 0;
          results[i][2] = s.d->DeleteDC(c.dc) != 0;
          s.canvases.erase(s.canvases.begin() + static_cast<std::ptrdiff_t>(k));
        }
        for (int j = 0; j < 3; ++j) {
          if (results[0][j] != results[1][j]) return Differ("free canvas", results[0][j], results[1][j]);
        }
        return true;
      }
      case 2: {
        if (a.brushes.size() >= 4) return true;
        const ColorRef colour = Colour();
        log_ << "CreateSolidBrush(" << colour << ")\n";
        for (Side& s : sides_) {
          const Handle h = s.d->CreateSolidBrush(colour);
          if (h == 0) return Differ(std::string("CreateSolidBrush failed on ") + s.d->name, 0, 0);
          s.brushes.push_back(h);
        }
        return true;
      }
      case 3: {
        if (a.brushes.empty()) return true;
        const auto k = static_cast<std::size_t>(Uniform(0, static_cast<int>(a.brushes.size()) - 1));
        log_ << "DeleteObject(brush " << k << ")\n";
        const long ra = a.d->DeleteObject(a.brushes[k]) != 0;
        const long rb = b.d->DeleteObject(b.brushes[k]) != 0;
        a.brushes.erase(a.brushes.begin() + static_cast<std::ptrdiff_t>(k));
        b.brushes.erase(b.brushes.begin() + static_cast<std::ptrdiff_t>(k));
        return ra == rb || Differ("DeleteObject(brush)", ra, rb);
      }
      case 4: case 5: case 6: {
        if (a.brushes.empty()) return true;
        const int canvas = PickCanvas();
        const auto k = static_cast<std::size_t>(Uniform(0, static_cast<int>(a.brushes.size()) - 1));
        const Long left = Coordinate(), top = Coordinate();
        const Long right = Uniform(0, 3) == 0 ? kEdges[Uniform(5, 9)] : left + Uniform(0, 30);
        const Long bottom = Uniform(0, 3) == 0 ? kEdges[Uniform(5, 9)] : top + Uniform(0, 30);
        if (right < left || bottom < top) return true;
        const RECT r{left, top, right, bottom};
        call << "FillRect(canvas " << canvas << ", {" << left << ", " << top << ", " << right
             << ", " << bottom << "}, brush " << k << ")";
        log_ << call.str() << "\n";
        const long ra = a.d->FillRect(Dc(a, canvas), r, a.brushes[k]) != 0;
        const long rb = b.d->FillRect(Dc(b, canvas), r, b.brushes[k]) != 0;
        return canvas < 0 || ra == rb || Differ(call.str(), ra, rb);
      }
      case 7: case 8: {
        const int canvas = PickCanvas();
        const Long x = Coordinate(), y = Coordinate();
        const ColorRef colour = Colour();
        call << "SetPixel(canvas " << canvas << ", " << x << ", " << y << ", " << colour << ")";
        log_ << call.str() << "\n";
        const ColorRef ra = a.d->SetPixel(Dc(a, canvas), x, y, colour);
        const ColorRef rb = b.d->SetPixel(Dc(b, canvas), x, y, colour);
        return ra == -1 || ra == rb || Differ(call.str(), ra, rb);
      }
      case 9: case 10: {
        if (a.canvases.empty()) return true;
        const int dst = PickCanvas();
        const int src = Uniform(0, static_cast<int>(a.canvases.size()) - 1);
        const Long x = Coordinate(), y = Coordinate(), xs = Coordinate(), ys = Coordinate();
        const Long w = Size(), h = Size();
        // Past 32 bits the platform's edges wrap around.
        const auto overflows = [](Long at, Long size) { return std::int64_t{at} + size > INT32_MAX; };
        if (overflows(x, w) || overflows(y, h) || overflows(xs, w) || overflows(ys, h)) return true;
        call << "BitBlt(canvas " << dst << ", " << x << ", " << y << ", " << w << ", " << h
             << ", canvas " << src << ", " << xs << ", " << ys << ")";
        log_ << call.str() << "\n";
        const long ra = a.d->BitBlt(Dc(a, dst), x, y, w, h, Dc(a, src), xs, ys, SRCCOPY_) != 0;
        const long rb = b.d->BitBlt(Dc(b, dst), x, y, w, h, Dc(b, src), xs, ys, SRCCOPY_) != 0;
        return ra == rb || Differ(call.str(), ra, rb);
      }
      default: {  // the tick's colour and rectangle
        const ColorRef colour =
            Uniform(0, 3) == 0 ? static_cast<ColorRef>(0x8000000Fu) : Uniform(0, 0xFFFFFF);
        ColorRef oa = 7, ob = 7;
        const long ra = a.d->OleTranslateColor(colour, 0, oa);
        const long rb = b.d->OleTranslateColor(colour, 0, ob);
        call << "OleTranslateColor(" << colour << ")";
        log_ << call.str() << "\n";
        if (ra != rb || oa != ob) return Differ(call.str(), oa, ob);
        RECT qa, qb;
        const Long l = Coordinate(), t = Coordinate(), r = Coordinate(), bo = Coordinate();
        const long sa = a.d->SetRect(qa, l, t, r, bo) != 0;
        const long sb = b.d->SetRect(qb, l, t, r, bo) != 0;
        if (sa != sb || qa.Left != qb.Left || qa.Top != qb.Top || qa.Right != qb.Right ||
            qa.Bottom != qb.Bottom) {
          return Differ("SetRect", sa, sb);
        }
        return true;
      }
    }
  }

  bool SamePixels() {
    for (std::size_t k = 0; k < sides_[0].canvases.size(); ++k) {
      const auto& ca = sides_[0].canvases[k];
      const auto& cb = sides_[1].canvases[k];
      for (Long y = 0; y < ca.height; ++y) {
        for (Long x = 0; x < ca.width; ++x) {
          const Pixel pa = sides_[0].d->PixelAt(ca.dc, x, y);
          const Pixel pb = sides_[1].d->PixelAt(cb.dc, x, y);
          if (pa != pb) {
            log_ << "canvas " << k << " pixel (" << x << ", " << y << "): ours " << std::hex << pa
                 << ", platform " << pb << std::dec << "\n";
            return false;
          }
        }
      }
    }
    return true;
  }

  static constexpr Long SRCCOPY_ = ModuleLCDComponent::SRCCOPY;
  std::mt19937 rng_;
  std::ostringstream& log_;
  Side sides_[2];
};

TEST(DifferenceTest, RandomCallSequencesGiveTheSameResultsAndPixelsOnOursAndThePlatforms) {
  ASSERT_EQ(Implementations().size(), 2u) << "needs the platform's functions beside ours";
  const long sequences = EnvOr("ORVANTA_DIFFERENCE_SEQUENCES", 2000);
  const auto seed = static_cast<std::uint32_t>(EnvOr("ORVANTA_DIFFERENCE_SEED", 1));
  int failures = 0;
  for (long n = 0; n < sequences && failures < 5; ++n) {
    std::ostringstream log;
    bool same = false;
    {
      Sequence sequence(seed * 1000003u + static_cast<std::uint32_t>(n), log);
      same = sequence.Run(40);
    }
    if (!same) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", sequence " << n << ":\n" << log.str();
    }
  }
}

}  // namespace
}  // namespace orv::raster::test
