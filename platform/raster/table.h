#pragma once
// Inside the raster layer only: the handle table shared by raster.cpp and drawing.cpp.
//
// A handle packs a slot index (low 16 bits) and the slot's generation (bits 16..30, never 0),
// so every handle is a positive int32 and a freed slot's next handle differs from its last.
// Freed slots are reused first, so a clock that makes and frees brushes all day keeps the
// table at the size of its peak.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/raster.h"

namespace orv::raster::detail {

inline constexpr int kIndexBits = 16;
inline constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
inline constexpr std::uint32_t kMaxGeneration = 0x7FFF;  // 15 bits keeps the handle positive
inline constexpr std::size_t kMaxSlots = std::size_t{1} << kIndexBits;

struct Slot {
  Kind kind = Kind::kContext;
  bool live = false;
  bool stock = false;    // shared, never freed
  bool counted = false;  // in LiveObjects: not stock, not host-bound
  bool bound = false;  // context: drawing lands in a host-owned surface
  std::uint32_t generation = 1;

  Pixel color = 0;                   // brush
  std::shared_ptr<Surface> storage;  // bitmap: its pixels; bound context: the host's surface
  Handle selected_in = 0;            // bitmap: the context it is selected into
  int selections = 0;                // brush: how many contexts hold it

  Surface* target = nullptr;  // context: where its drawing lands
  Handle bitmap = 0;          // memory context: the selected bitmap
  Handle brush = 0;           // context: the selected brush
};

class Table {
 public:
  Table();

  // The live slot behind h if it is of kind k; nullptr for 0, a stale handle or another kind.
  Slot* Find(Handle h, Kind k) {
    if (h <= 0) return nullptr;
    const auto u = static_cast<std::uint32_t>(h);
    const std::uint32_t index = u & kIndexMask;
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    if (!s.live || s.kind != k || s.generation != (u >> kIndexBits)) return nullptr;
    return &s;
  }
  // The live slot behind h, whatever its kind.
  Slot* FindAny(Handle h) {
    if (h <= 0) return nullptr;
    const auto u = static_cast<std::uint32_t>(h);
    const std::uint32_t index = u & kIndexMask;
    if (index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    if (!s.live || s.generation != (u >> kIndexBits)) return nullptr;
    return &s;
  }

  // A fresh live slot of kind k, counted unless stock; 0 when the table is full. Pointers
  // from Find do not survive a call of Add (the slots may move).
  Handle Add(Kind k, bool counted = true);
  // Frees the slot behind a live handle; its next handle will differ.
  void Free(Handle h);
  // Lets go of what a context holds (before it is freed): its bitmap becomes free to delete
  // or select elsewhere, its brush one holder fewer.
  void Unselect(Slot& dc);
  // Brush holders, stock brushes aside.
  void Hold(Handle brush);
  void Unhold(Handle brush);

  Slot& At(Handle h) { return slots_[static_cast<std::uint32_t>(h) & kIndexMask]; }

  Handle stock_bitmap() const { return stock_bitmap_; }
  Handle stock_brush() const { return stock_brush_; }
  Surface* stock_surface() const { return stock_surface_; }

  int live(Kind k) const { return live_[static_cast<std::size_t>(k)]; }
  std::size_t size() const { return slots_.size(); }

  // The failure seam: true when this creation of kind k is to fail.
  bool ConsumeFailure(Kind k) {
    int& pending = pending_failures_[static_cast<std::size_t>(k)];
    if (pending > 0) [[unlikely]] {
      --pending;
      return true;
    }
    return false;
  }
  void SetFailures(Kind k, int n) { pending_failures_[static_cast<std::size_t>(k)] = n; }
  void ResetFailures() { pending_failures_.fill(0); }

 private:
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;  // reused last-in first-out
  std::array<int, kKindCount> live_{};
  std::array<int, kKindCount> pending_failures_{};
  Handle stock_bitmap_ = 0;
  Handle stock_brush_ = 0;
  Surface* stock_surface_ = nullptr;
};

// The one process-wide table.
inline Table& table() {
  static Table t;
  return t;
}

}  // namespace orv::raster::detail
