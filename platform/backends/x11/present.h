#pragma once
// A window's picture in the server's pixel format, and how it reaches the screen: through
// shared memory (MIT-SHM) when the server offers it and provably reads our memory, with plain
// PutImage otherwise (a remote display has no shared memory with us).
//   Shared memory goes by fd (MIT-SHM 1.2: a memfd, which names our memory wherever the
//   server runs). A server without fds gets a System V segment id, which names another
//   segment when it runs in another IPC namespace (a container sharing only the X socket): it
//   is used only once the server has written a pixel into it that we then read.
//   does:    Update converts a rectangle of the host's pixels into the picture; Put sends a
//            rectangle of the picture to the window (for a present or an Expose); both clip
//            to the picture. Where the server's format is the host's own (the usual 24-bit
//            little-endian BGRX), the picture is lent to the host to compose into, and Update
//            of it converts nothing.
//   doesn't: wait for the server to have read the segment: each rectangle written is put
//            again after it, so the last picture always wins.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/backends/x11/format.h"
#include "platform/host/backend.h"

namespace orv::backends::x11 {

class ServerImage {
 public:
  enum class Shm { kNone, kById, kAny };  // what to try; kById: the older servers' way alone
  enum class Method { kPutImage, kShmById, kShmByFd };
  ServerImage(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format,
              std::int32_t width, std::int32_t height, Shm shm);
  ~ServerImage();
  ServerImage(const ServerImage&) = delete;
  ServerImage& operator=(const ServerImage&) = delete;

  Method method() const { return method_; }
  // The picture as the host's pixels, where the server's format is theirs; nullptr elsewhere.
  raster::Pixel* HostPixels();
  void Update(const host::ClientPicture& pixels, host::PixelRect rect);
  void Put(host::PixelRect rect) { PutTo(window_, rect); }
  // The same into another drawable of the window's depth (a pixmap).
  void PutTo(xcb_drawable_t target, host::PixelRect rect);

 private:
  host::PixelRect Clip(host::PixelRect rect) const;
  bool Attached(xcb_void_cookie_t attach, std::uint32_t seg, void* addr);
  bool AttachByFd();
  bool AttachById();
  bool ServerWritesOurs();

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
  std::size_t shm_size_ = 0;
  Method method_ = Method::kPutImage;
};

}  // namespace orv::backends::x11
