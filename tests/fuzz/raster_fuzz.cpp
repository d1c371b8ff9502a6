// The eleven drawing functions and the host's surface contexts, called in any order with
// arbitrary arguments and handles (live, freed, of the wrong kind, made up). Nothing may read
// or write out of bounds (the sanitizers watch), the live-object counts must follow exactly
// the creations and deletions that succeeded, a freed handle must stay dead, drawing into a
// surface must stay inside the clipped rectangle, and at the end everything can be freed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"

namespace {

using namespace ModuleLCDComponent;
using orv::raster::Kind;
using orv::raster::Surface;

[[noreturn]] void Finding(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "finding: %s %s\n", what, detail.c_str());
  std::abort();
}

// Near the ends of the range, position plus size no longer fits in 32 bits: INT32_MAX plus a width
// of 80 is one such sum.
constexpr Long kEdgeValues[] = {INT32_MIN, INT32_MIN + 1, -65536, -32769, -1, 0, 1,
                                32767, 32768, 65535, 65536, 16385, (1 << 28) + 1, INT32_MAX};

// A coordinate or size: mostly small, sometimes an edge of the 32-bit range.
Long Coordinate(FuzzedDataProvider& in) {
  // One draw in eight is an edge value. The others, -8 to 80, straddle the borders of host
  // surfaces, which are at most 40 pixels a side, so clipping is exercised often.
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.PickValueInArray(kEdgeValues);
  return in.ConsumeIntegralInRange<Long>(-8, 80);
}

// A second account of what the drawing functions should hold, kept from their return values alone.
// CheckCounts compares the two after each step, so every call that makes or frees something has to
// be recorded here.
struct Model {
  // Handles we made that have not been freed, with their kind; bound contexts apart, as they
  // are not counted.
  std::map<Handle, Kind> live;
  std::set<Handle> bound;
  // Sharing ownership lets case 7 read the pixels directly after a fill. The pointer may be null,
  // for a context bound to no surface.
  std::map<Handle, std::shared_ptr<Surface>> bound_surface;
  // Only handles that are dead now: a value handed out again is taken off this list.
  std::set<Handle> freed;
  // Colours stay here after a brush is deleted, which is why case 7 also looks the handle up in
  // live.
  std::map<Handle, ColorRef> brush_color;
  // Starting with 0 keeps the list from being empty, so size() - 1 in PickHandle cannot wrap.
  std::vector<Handle> seen{0};  // every handle ever returned, as candidates for arguments

  int Count(Kind k) const {
    return static_cast<int>(std::count_if(live.begin(), live.end(), [k](const auto& e) { return e.second == k; }));
  }
  // Zero means the creation failed, and nothing is recorded. A value freed earlier may come back,
  // but one still live or bound may not.
  void Made(Handle h, Kind k) {
    if (h == 0) return;
    if (live.count(h) != 0 || bound.count(h) != 0) Finding("a new handle is already live", std::to_string(h));
    live[h] = k;
    freed.erase(h);
    seen.push_back(h);
  }
  // The handle stays in seen, so later steps go on passing it as a dead one.
  void Freed(Handle h) {
    live.erase(h);
    freed.insert(h);
  }
};

// One pick in six is any value at all, one is a neighbour, and four are handles that were really
// returned, without which few calls would get past a handle check.
Handle PickHandle(FuzzedDataProvider& in, const Model& m) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return in.ConsumeIntegral<Handle>();
    case 1: {  // a neighbour of a real handle: the same slot in another generation
      const Handle h = m.seen[in.ConsumeIntegralInRange<std::size_t>(0, m.seen.size() - 1)];
      // This adds or subtracts one in the upper 16 bits and keeps the lower ones: 0x00030005
      // becomes 0x00040005 or 0x00020005. The sum is unsigned so that it wraps.
      return static_cast<Handle>(static_cast<std::uint32_t>(h) + (in.ConsumeBool() ? 0x10000u : 0xFFFF0000u));
    }
    default: return m.seen[in.ConsumeIntegralInRange<std::size_t>(0, m.seen.size() - 1)];
  }
}

ColorRef PickColor(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeIntegral<ColorRef>();
    case 1: return static_cast<ColorRef>(0x80000000u | in.ConsumeIntegralInRange<std::uint32_t>(0, 40));
    default: return in.ConsumeIntegralInRange<ColorRef>(0, 0x00FFFFFF);
  }
}

void CheckCounts(const Model& m) {
  for (Kind k : {Kind::kContext, Kind::kBitmap, Kind::kBrush}) {
    if (orv::raster::LiveObjects(k) != m.Count(k)) {
      Finding("live count differs", "kind " + std::to_string(static_cast<int>(k)) + ": expected " +
                                        std::to_string(m.Count(k)) + ", got " +
                                        std::to_string(orv::raster::LiveObjects(k)));
    }
  }
  for (Handle h : m.freed) {
    // Counts alone would not show a dead handle that still leads to a surface.
    if (orv::raster::SurfaceOf(h) != nullptr) Finding("a freed context still has a surface");
  }
}

// Reads every pixel of a context's surface, so that a dangling one shows.
std::uint64_t Touch(Handle dc) {
  const Surface* s = orv::raster::SurfaceOf(dc);
  if (s == nullptr) return 0;
  // The sizes are widened before multiplying, so the product cannot overflow a 32-bit integer.
  if (s->pixels.size() != static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height)) {
    Finding("a surface's size and pixels disagree");
  }
  std::uint64_t sum = 0;
  // The reading is what matters, as the sanitizers watch it; case 14 drops the sum.
  for (auto p : s->pixels) sum += p;
  return sum;
}

// Filling a host surface we hold: inside the clipped rectangle the brush's colour, outside
// nothing changed.
void CheckFill(const Surface& before, const Surface& after, const RECT& r, std::uint32_t pixel) {
  for (std::int32_t y = 0; y < after.height; ++y) {
    for (std::int32_t x = 0; x < after.width; ++x) {
      // Right and Bottom are exclusive: Left 2 and Right 5 cover columns 2, 3 and 4. A rectangle
      // whose Right is not above its Left covers nothing, so the surface must then be unchanged.
      const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      const auto want = inside ? pixel : before.at(x, y);
      if (after.at(x, y) != want) Finding("FillRect painted the wrong pixels");
    }
  }
}

void Cleanup(Model& m) {
  // Pending failures and system colours outlive the input, so both are reset before the next one.
  orv::raster::testing::ResetFailures();
  orv::raster::ResetSystemColors();
  // Contexts go before objects, bound ones included, because an object still selected into one may
  // be refused deletion.
  for (Handle h : m.bound) orv::raster::ReleaseSurfaceContext(h);
  for (auto [h, k] : std::map<Handle, Kind>(m.live)) {
    if (k == Kind::kContext && DeleteDC(h) == 0) Finding("a context cannot be deleted");
  }
  // With every context gone nothing is selected anywhere, so every object can go.
  for (auto [h, k] : std::map<Handle, Kind>(m.live)) {
    if (k != Kind::kContext && DeleteObject(h) == 0) Finding("an object cannot be deleted at the end");
  }
  if (orv::raster::LiveObjects() != 0) Finding("objects left after deleting all");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Model m;
  // The counts live as long as the process, while the model starts empty for each input. A
  // leftover would make every later comparison wrong.
  if (orv::raster::LiveObjects() != 0) Finding("objects left from an earlier input");

  for (int step = 0; step < 400 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
      case 0: m.Made(CreateCompatibleDC(PickHandle(in, m)), Kind::kContext); break;
      case 1: {
        const Handle dc = PickHandle(in, m);
        const Long w = Coordinate(in), h = Coordinate(in);
        const Handle b = CreateCompatibleBitmap(dc, w, h);
        // A refusal is accepted for any size; only success with a zero or negative side is a
        // finding.
        if (b != 0 && (w <= 0 || h <= 0)) Finding("a bitmap of no size was made");
        m.Made(b, Kind::kBitmap);
        break;
      }
      case 2: {
        const ColorRef c = PickColor(in);
        const Handle b = CreateSolidBrush(c);
        m.Made(b, Kind::kBrush);
        if (b != 0) m.brush_color[b] = c;
        break;
      }
      case 3: {
        const Handle h = PickHandle(in, m);
        if (DeleteDC(h) != 0) {
          // A bound context is not in live, so DeleteDC succeeding on one is a finding too.
          if (m.live.count(h) == 0 || m.live[h] != Kind::kContext) Finding("DeleteDC took something not a live context");
          m.Freed(h);
        }
        break;
      }
      case 4: {
        const Handle h = PickHandle(in, m);
        // Success on a handle not in live is let pass here; if it removed a counted object,
        // CheckCounts notices.
        if (DeleteObject(h) != 0 && m.live.count(h) != 0) {
          if (m.live[h] == Kind::kContext) Finding("DeleteObject took a context");
          m.Freed(h);
        }
        break;
      }
      case 5: {
        const Handle dc = PickHandle(in, m), obj = PickHandle(in, m);
        const Handle old = SelectObject(dc, obj);
        if (old != 0 && m.freed.count(old) != 0) Finding("SelectObject gave back a freed handle");
        break;
      }
      case 6: {
        const Handle dc = PickHandle(in, m);
        const Long x = Coordinate(in), y = Coordinate(in);
        const ColorRef c = SetPixel(dc, x, y, PickColor(in));
        // -1 is the failure result and has its top byte set, so it is excluded before the test
        // that a colour's top byte is clear.
        if (c != -1 && (c & static_cast<ColorRef>(0xFF000000u)) != 0) Finding("SetPixel returned no colour");
        break;
      }
      case 7: {
        const Handle dc = PickHandle(in, m), brush = PickHandle(in, m);
        RECT r;
        SetRect(r, Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in));
        const auto held = m.bound_surface.find(dc);
        // The pixels can be predicted only for a bound context with a surface and a live brush of
        // known colour. Other combinations are just called, under the sanitizers and the counts.
        if (held != m.bound_surface.end() && held->second && m.bound.count(dc) != 0 &&
            m.brush_color.count(brush) != 0 && m.live.count(brush) != 0) {
          // The fill works in place, so the earlier pixels have to be copied first.
          const Surface before = *held->second;
          if (FillRect(dc, r, brush) == 0) Finding("FillRect refused a live context and brush");
          CheckFill(before, *held->second, r, orv::raster::ToPixel(m.brush_color[brush]));
        } else {
          FillRect(dc, r, brush);
        }
        break;
      }
      case 8: {
        // Both handles may turn out the same, which makes the copy overlap itself.
        const Handle dst = PickHandle(in, m), src = PickHandle(in, m);
        const Long x = Coordinate(in), y = Coordinate(in), w = Coordinate(in), h = Coordinate(in);
        const Long sx = Coordinate(in), sy = Coordinate(in);
        BitBlt(dst, x, y, w, h, src, sx, sy, in.ConsumeBool() ? SRCCOPY : in.ConsumeIntegral<Long>());
        break;
      }
      case 9: {
        // The marker's top byte is 0x12, which no plain colour has. It therefore shows both a
        // failure that wrote a result and a success that wrote none.
        ColorRef out = 0x12345678;
        const ColorRef c = PickColor(in);
        const Long r = OleTranslateColor(c, in.ConsumeBool() ? 0 : PickHandle(in, m), out);
        if (r == 0 && (out & static_cast<ColorRef>(0xFF000000u)) != 0) Finding("OleTranslateColor gave no plain colour");
        if (r != 0 && out != 0x12345678) Finding("a failing OleTranslateColor wrote its result");
        break;
      }
      case 10: {
        std::shared_ptr<Surface> s;
        if (in.ConsumeBool()) s = orv::raster::MakeSurface(in.ConsumeIntegralInRange<int>(-1, 40),
                                                            in.ConsumeIntegralInRange<int>(-1, 40), 0x00ABCDEF);
        const Handle dc = orv::raster::BindSurfaceContext(s);
        if (dc != 0) {
          if (m.live.count(dc) != 0 || m.bound.count(dc) != 0) Finding("a bound context reuses a live handle");
          m.bound.insert(dc);
          m.bound_surface[dc] = s;
          m.freed.erase(dc);
          m.seen.push_back(dc);
        }
        break;
      }
      case 11: {
        const Handle dc = PickHandle(in, m);
        std::shared_ptr<Surface> s;
        if (in.ConsumeBool()) s = orv::raster::MakeSurface(in.ConsumeIntegralInRange<int>(1, 40),
                                                            in.ConsumeIntegralInRange<int>(1, 40), 0);
        orv::raster::RebindSurfaceContext(dc, s);
        // The model follows only contexts it knows to be bound; for any other handle it records no
        // change.
        if (m.bound.count(dc) != 0) m.bound_surface[dc] = s;
        break;
      }
      case 12: {
        const Handle dc = PickHandle(in, m);
        orv::raster::ReleaseSurfaceContext(dc);
        // Releasing a handle that is not bound, or releasing one twice, changes nothing in the
        // model.
        if (m.bound.erase(dc) != 0) {
          m.bound_surface.erase(dc);
          m.freed.insert(dc);
        }
        break;
      }
      case 13:
        // The count may be zero or negative as well. A creation made to fail returns 0, which Made
        // skips, so the counts still have to agree.
        orv::raster::testing::FailNextCreations(static_cast<Kind>(in.ConsumeIntegralInRange<int>(0, 2)),
                                                in.ConsumeIntegralInRange<int>(-2, 3));
        break;
      case 14: Touch(PickHandle(in, m)); break;
      default:
        orv::raster::SetSystemColor(in.ConsumeIntegralInRange<int>(-2, 40), PickColor(in));
        break;
    }
    // Checking after each step ties a difference to the call that caused it.
    CheckCounts(m);
  }
  Cleanup(m);
  return 0;
}
