#pragma once
// The window's picture in shared memory (wl_shm, XRGB8888: the host's own 0x00RRGGBB pixels),
// in one pool. One buffer is enough while the compositor releases what it was given before
// the next present; a second is made only when a present finds the first still held, and
// each buffer catches up on what was presented into the other meanwhile.
//   does:    Write copies a rectangle of the host's pixels into a buffer the compositor does
//            not hold and returns it for attaching; nullptr when both are held (the caller
//            presents again once one is released, see on_release).
//   doesn't: know of surfaces or scales.

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/host/backend.h"

namespace orv::backends::wayland {

class Buffers {
 public:
  // Throws std::runtime_error when no shared memory can be made.
  Buffers(wl_shm* shm, std::int32_t width, std::int32_t height);
  ~Buffers();
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  wl_buffer* Write(const raster::Surface& pixels, host::PixelRect rect);
  // The buffer last written, and the mark that it was committed: the compositor holds it
  // until it releases it.
  wl_buffer* Current() const;
  void Hold();
  // Called when a buffer comes back from the compositor.
  std::function<void()> on_release;
  int count() const { return count_; }

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    bool held = false;
    host::PixelRect stale;  // what it lacks of the host's picture
  };
  static void Released(void* data, wl_buffer* buffer);
  bool AddSlot();

  wl_shm_pool* pool_ = nullptr;
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;
  std::int32_t width_, height_;
  std::size_t size_;  // of one buffer
  Slot slots_[2];
  int count_ = 0;
  int current_ = 0;
};

}  // namespace orv::backends::wayland
