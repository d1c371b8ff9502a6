#pragma once
// The window's picture in shared memory (wl_shm, XRGB8888: the host's own 0x00RRGGBB pixels),
// in one pool of two slots. The slot on screen is never written: each present goes into the
// other one, which first catches up on what was presented since it was last shown. Its new
// wl_buffer replaces the one on screen, and that one is destroyed before the commit that
// replaces it, as wl_surface.attach allows while its storage stays untouched: so the
// compositor never has a buffer to release, and sends nothing back for a present.
//   does:    Write copies a rectangle of the host's pixels into the slot not on screen; Swap
//            makes that slot's buffer the one to attach; Whole gives a new buffer of the whole
//            picture (for a surface mapped anew, or at a new scale).
//   doesn't: know of surfaces or scales.

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

#include "platform/host/backend.h"

namespace orv::backends::wayland {

class Buffers {
 public:
  // Throws std::runtime_error when no shared memory can be made.
  Buffers(wl_shm* shm, std::int32_t width, std::int32_t height);
  ~Buffers();
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  void Write(const host::ClientPicture& pixels, host::PixelRect rect);
  // What was written since the last Swap, to damage with it; empty when nothing was.
  host::PixelRect Drafted() const { return drafted_; }
  // The buffer of what was written, to attach and commit at once; the one it replaces is
  // destroyed (the caller commits before writing again).
  wl_buffer* Swap();
  // Swap's, the slot first caught up from the one on screen: the whole picture as last
  // written, in a buffer the compositor has not seen.
  wl_buffer* Whole();

 private:
  int Draft() const { return shown_slot_ == 0 ? 1 : 0; }

  wl_shm_pool* pool_ = nullptr;
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;
  std::int32_t width_, height_;
  std::size_t size_;          // of one slot
  host::PixelRect stale_[2];  // what each slot lacks of the host's picture
  wl_buffer* shown_ = nullptr;
  int shown_slot_ = -1;
  host::PixelRect drafted_;  // written since the last Swap
};

}  // namespace orv::backends::wayland
