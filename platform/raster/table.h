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
  bool bound = false;    // context: drawing lands in a host-owned surface
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;  // free slot: the next one on the free list

  Pixel color = 0;         // brush
  Handle selected_in = 0;  // bitmap: the context it is selected into
  int selections = 0;      // brush: how many contexts hold it

  Surface* target = nullptr;         // context: where its drawing lands
  Handle bitmap = 0;                 // memory context: the selected bitmap
  Handle brush = 0;                  // context: the selected brush
  std::shared_ptr<Surface> storage;  // bitmap: its pixels; bound context: the host's surface
};

class Table {
 public:
  constexpr Table() = default;

  // The live slot behind h if it is of kind k; nullptr for 0, a stale handle or another kind.
  Slot* Find(Handle h, Kind k) {
    Slot* s = FindAny(h);
    return s != nullptr && s->kind == k ? s : nullptr;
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

  // A fresh live slot of kind k, its other fields at their defaults, counted unless told
  // otherwise; 0 when the table is full. Pointers from Find do not survive a call of Add
  // (the slots may move).
  Handle Add(Kind k, bool counted = true) {
    std::uint32_t index = free_head_;
    if (index != kNoSlot) {
      free_head_ = slots_[index].next_free;
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.kind = k;
    s.live = true;
    s.counted = counted;
    if (counted) ++live_[static_cast<std::size_t>(k)];
    return static_cast<Handle>((s.generation << kIndexBits) | index);
  }

  // Frees the slot behind a live handle, dropping its pixels now; its next handle will differ.
  void Free(Handle h) {
    const std::uint32_t index = static_cast<std::uint32_t>(h) & kIndexMask;
    Slot& s = slots_[index];
    if (s.counted) --live_[static_cast<std::size_t>(s.kind)];
    const std::uint32_t next = s.generation == kMaxGeneration ? 1 : s.generation + 1;
    if (s.storage) s.storage.reset();
    s.live = s.stock = s.counted = s.bound = false;
    s.color = 0;
    s.selected_in = s.bitmap = s.brush = 0;
    s.selections = 0;
    s.target = nullptr;
    s.generation = next;
    s.next_free = free_head_;  // reused last-in first-out
    free_head_ = index;
  }

  // Lets go of what a context holds (before it is freed): its bitmap becomes free to delete
  // or select elsewhere, its brush one holder fewer.
  void Unselect(Slot& dc);
  // Brush holders, stock brushes aside.
  void Hold(Handle brush);
  void Unhold(Handle brush);

  Slot& At(Handle h) { return slots_[static_cast<std::uint32_t>(h) & kIndexMask]; }

  // The stock objects, made when the first context needs them.
  Handle stock_bitmap() {
    if (stock_bitmap_ == 0) [[unlikely]]
      MakeStock();
    return stock_bitmap_;
  }
  Handle stock_brush() {
    if (stock_bitmap_ == 0) [[unlikely]]
      MakeStock();
    return stock_brush_;
  }
  Surface* stock_surface() {
    if (stock_bitmap_ == 0) [[unlikely]]
      MakeStock();
    return stock_surface_;
  }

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
  // A creation that returns 0, counted.
  Handle Failed() {
    ++failed_creations_;
    return 0;
  }
  std::uint64_t failed_creations() const { return failed_creations_; }
  void ResetFailures() { pending_failures_.fill(0); }

 private:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  void MakeStock();

  std::vector<Slot> slots_;
  std::uint32_t free_head_ = kNoSlot;
  std::array<int, kKindCount> live_{};
  std::array<int, kKindCount> pending_failures_{};
  std::uint64_t failed_creations_ = 0;
  Handle stock_bitmap_ = 0;
  Handle stock_brush_ = 0;
  Surface* stock_surface_ = nullptr;
};

// The one process-wide table: constant-initialised, so no call pays for a first-use check,
// and never destroyed, so a host object freed during exit still finds it.
union TableHolder {
  constexpr TableHolder() : table() {}
  ~TableHolder() {}
  Table table;
};
extern TableHolder g_table;

inline Table& table() {
  return g_table.table;
}

// Marks a change in what the drawing calls do (DrawingStateVersion).
void BumpDrawingState();

}  // namespace orv::raster::detail
