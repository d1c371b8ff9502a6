#include "platform/backends/x11/present.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace orv::backends::x11 {

ServerImage::ServerImage(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format,
                         std::int32_t width, std::int32_t height, Shm shm)
    : c_(c), window_(window), gc_(xcb_generate_id(c)), format_(format), width_(width),
      height_(height), stride_(format.RowBytes(width)) {
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  shm_size_ = stride_ * static_cast<std::size_t>(height_);
  if (shm == Shm::kAny && AttachByFd()) {
    method_ = Method::kShmByFd;
  } else if (shm != Shm::kNone && AttachById()) {
    method_ = Method::kShmById;
  } else {
    memory_.assign(shm_size_, 0);
    data_ = memory_.data();
    // (A round trip the first time: it asks for BIG-REQUESTS.)
    max_request_bytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4u;
  }
}

namespace {

bool ServerTakesFds(xcb_connection_t* c) {
  xcb_shm_query_version_reply_t* v = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  const bool fds = v != nullptr && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
  std::free(v);
  return fds;
}

}  // namespace

// The server's answer to an attach; the segment and our mapping of it are the image's once
// it took it.
bool ServerImage::Attached(xcb_void_cookie_t attach, std::uint32_t seg, void* addr) {
  xcb_generic_error_t* error = xcb_request_check(c_, attach);
  const bool attached = error == nullptr && xcb_connection_has_error(c_) == 0;
  std::free(error);
  if (!attached) return false;
  shm_seg_ = seg;
  shm_addr_ = addr;
  data_ = static_cast<std::uint8_t*>(addr);
  return true;
}

// Our own memory, passed as an fd: the server maps what we map, in any namespace.
bool ServerImage::AttachByFd() {
  if (!ServerTakesFds(c_)) return false;
  const int fd = memfd_create("x11-image", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* addr = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(shm_size_)) == 0) {
    addr = mmap(nullptr, shm_size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (addr == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  const std::uint32_t seg = xcb_generate_id(c_);
  // xcb closes the fd once it is sent (or cannot be).
  if (Attached(xcb_shm_attach_fd_checked(c_, seg, fd, 0), seg, addr)) return true;
  munmap(addr, shm_size_);
  return false;
}

// A private segment, attached by the server and then marked for removal, so it goes away
// with us however we end; kept only if the server's segment of that id is ours.
bool ServerImage::AttachById() {
  const int id = shmget(IPC_PRIVATE, shm_size_, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const std::uint32_t seg = xcb_generate_id(c_);
  const bool attached =
      Attached(xcb_shm_attach_checked(c_, seg, static_cast<std::uint32_t>(id), 0), seg, addr);
  shmctl(id, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(addr);
    return false;
  }
  if (ServerWritesOurs()) return true;
  xcb_shm_detach(c_, shm_seg_);
  shmdt(shm_addr_);
  shm_seg_ = 0;
  shm_addr_ = nullptr;
  data_ = nullptr;
  return false;
}

// The server copies a pixel it knows into the segment; it is ours if we then find it there.
bool ServerImage::ServerWritesOurs() {
  const std::size_t bytes = format_.bits_per_pixel / 8u;
  std::vector<std::uint8_t> marker(format_.RowBytes(1));
  for (std::size_t i = 0; i < marker.size(); ++i) marker[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 0x3C));
  const xcb_pixmap_t pixmap = xcb_generate_id(c_);
  xcb_create_pixmap(c_, format_.depth, pixmap, window_, 1, 1);
  xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, 1, 1, 0, 0, 0, format_.depth,
                static_cast<std::uint32_t>(marker.size()), marker.data());
  // What the server holds (the pad bits its own), read back the plain way.
  bool ours = false;
  xcb_get_image_reply_t* plain = xcb_get_image_reply(
      c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, 1, 1, ~0u), nullptr);
  if (plain != nullptr && static_cast<std::size_t>(xcb_get_image_data_length(plain)) >= bytes) {
    const std::uint8_t* expected = xcb_get_image_data(plain);
    for (std::size_t i = 0; i < bytes; ++i) data_[i] = static_cast<std::uint8_t>(~expected[i]);
    xcb_shm_get_image_reply_t* shm = xcb_shm_get_image_reply(
        c_, xcb_shm_get_image(c_, pixmap, 0, 0, 1, 1, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shm_seg_, 0),
        nullptr);
    ours = shm != nullptr && std::memcmp(data_, expected, bytes) == 0;
    std::free(shm);
  }
  std::free(plain);
  xcb_free_pixmap(c_, pixmap);
  std::memset(data_, 0, bytes);
  return ours;
}

ServerImage::~ServerImage() {
  if (shm_seg_ != 0) {
    // The server keeps its own mapping until it handles the detach; a segment, already
    // marked for removal, goes once both are gone.
    xcb_shm_detach(c_, shm_seg_);
    if (method_ == Method::kShmByFd) {
      munmap(shm_addr_, shm_size_);
    } else {
      shmdt(shm_addr_);
    }
  }
  xcb_free_gc(c_, gc_);
}

host::PixelRect ServerImage::Clip(host::PixelRect r) const {
  const std::int32_t left = std::max(r.x, 0), top = std::max(r.y, 0);
  const std::int32_t right = std::min(r.x + r.width, width_);
  const std::int32_t bottom = std::min(r.y + r.height, height_);
  return {left, top, right - left, bottom - top};
}

raster::Pixel* ServerImage::HostPixels() {
  // 0x00RRGGBB in memory order B, G, R, X; a depth of 24 ignores the top byte.
  const bool same = std::endian::native == std::endian::little && !format_.msb_first &&
                    !format_.by_masks && format_.depth == 24 && format_.bits_per_pixel == 32 &&
                    stride_ == static_cast<std::size_t>(width_) * sizeof(raster::Pixel);
  return same ? reinterpret_cast<raster::Pixel*>(data_) : nullptr;
}

void ServerImage::Update(const host::ClientPicture& pixels, host::PixelRect rect) {
  if (pixels.pixels == reinterpret_cast<const raster::Pixel*>(data_)) return;  // lent: composed here
  host::PixelRect r = Clip(rect);
  r.width = std::min(r.width, pixels.width - r.x);
  r.height = std::min(r.height, pixels.height - r.y);
  if (r.empty()) return;
  const std::size_t bytes_per_pixel = format_.bits_per_pixel / 8u;
  for (std::int32_t y = r.y; y < r.y + r.height; ++y) {
    const raster::Pixel* from = pixels.pixels +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                                static_cast<std::size_t>(r.x);
    std::uint8_t* to = data_ + static_cast<std::size_t>(y) * stride_ +
                       static_cast<std::size_t>(r.x) * bytes_per_pixel;
    format_.Convert(from, r.width, to);
  }
}

void ServerImage::PutTo(xcb_drawable_t target, host::PixelRect rect) {
  const host::PixelRect r = Clip(rect);
  if (r.empty()) return;
  const auto u16 = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
  const auto i16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  if (shm_seg_ != 0) {
    xcb_shm_put_image(c_, target, gc_, u16(width_), u16(height_), u16(r.x), u16(r.y), u16(r.width),
                      u16(r.height), i16(r.x), i16(r.y), format_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      0, shm_seg_, 0);
    return;
  }
  // Rows of the rectangle only, as many to a request as the server takes.
  const std::size_t bytes_per_pixel = format_.bits_per_pixel / 8u;
  const std::size_t row = format_.RowBytes(r.width);
  const std::size_t max_bytes = max_request_bytes_;
  const std::size_t header = 24;
  const auto rows_per_put = static_cast<std::int32_t>(
      std::max<std::size_t>(1, max_bytes > header + row ? (max_bytes - header) / row : 1));
  for (std::int32_t y0 = r.y; y0 < r.y + r.height; y0 += rows_per_put) {
    const std::int32_t rows = std::min(rows_per_put, r.y + r.height - y0);
    scratch_.resize(row * static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i) {
      std::memcpy(scratch_.data() + static_cast<std::size_t>(i) * row,
                  data_ + static_cast<std::size_t>(y0 + i) * stride_ +
                      static_cast<std::size_t>(r.x) * bytes_per_pixel,
                  static_cast<std::size_t>(r.width) * bytes_per_pixel);
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc_, u16(r.width), u16(rows), i16(r.x),
                  i16(y0), 0, format_.depth, static_cast<std::uint32_t>(scratch_.size()),
                  scratch_.data());
  }
}

}  // namespace orv::backends::x11
