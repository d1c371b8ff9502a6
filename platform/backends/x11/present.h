#pragma once
// A window's picture in the server's pixel format, and how it reaches the screen: through a
// shared-memory segment (MIT-SHM) when the server offers it and can attach ours, with plain
// PutImage otherwise (a remote display has no shared memory with us).
//   does:    Update converts a rectangle of the host's pixels into the picture; Put sends a
//            rectangle of the picture to the window (for a present or an Expose); both clip
//            to the picture.
//   doesn't: wait for the server to have read the segment: each rectangle written is put
//            again after it, so the last picture always wins.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/backends/x11/format.h"
#include "platform/host/backend.h"

namespace orv::backends::x11 {

class Frame {
 public:
  // `shm` says whether to try shared memory; used() tells whether it is in use.
  Frame(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format, std::int32_t width,
        std::int32_t height, bool shm);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  bool shm() const { return shm_seg_ != 0; }
  void Update(const raster::Surface& pixels, host::PixelRect rect);
  void Put(host::PixelRect rect);

 private:
  host::PixelRect Clip(host::PixelRect rect) const;
  bool AttachShm();

  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  PixelFormat format_;
  std::int32_t width_, height_;
  std::size_t stride_;
  std::uint8_t* data_ = nullptr;  // stride_ * height_ bytes, in the segment or in memory_
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint8_t> scratch_;  // one PutImage's rows
  std::size_t max_request_bytes_ = 0;
  std::uint32_t shm_seg_ = 0;
  void* shm_addr_ = nullptr;
};

}  // namespace orv::backends::x11
