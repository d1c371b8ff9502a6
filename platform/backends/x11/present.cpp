#include "platform/backends/x11/present.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orv::backends::x11 {

Frame::Frame(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format,
             std::int32_t width, std::int32_t height, bool shm)
    : c_(c), window_(window), gc_(xcb_generate_id(c)), format_(format), width_(width),
      height_(height), stride_(format.RowBytes(width)) {
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  if (!shm || !AttachShm()) {
    memory_.assign(stride_ * static_cast<std::size_t>(height_), 0);
    data_ = memory_.data();
    // (A round trip the first time: it asks for BIG-REQUESTS.)
    max_request_bytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4u;
  }
}

// A private segment, attached by the server and then marked for removal, so it goes away
// with us however we end.
bool Frame::AttachShm() {
  const int id = shmget(IPC_PRIVATE, stride_ * static_cast<std::size_t>(height_), IPC_CREAT | 0600);
  if (id < 0) return false;
  void* addr = shmat(id, nullptr, 0);
  if (addr == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const std::uint32_t seg = xcb_generate_id(c_);
  xcb_generic_error_t* error =
      xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, static_cast<std::uint32_t>(id), 0));
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr || xcb_connection_has_error(c_)) {
    std::free(error);
    shmdt(addr);
    return false;
  }
  shm_seg_ = seg;
  shm_addr_ = addr;
  data_ = static_cast<std::uint8_t*>(addr);
  return true;
}

Frame::~Frame() {
  if (shm_seg_ != 0) {
    // The server keeps its own mapping until it handles the detach; the segment, already
    // marked for removal, goes once both are gone.
    xcb_shm_detach(c_, shm_seg_);
    shmdt(shm_addr_);
  }
  xcb_free_gc(c_, gc_);
}

host::PixelRect Frame::Clip(host::PixelRect r) const {
  const std::int32_t left = std::max(r.x, 0), top = std::max(r.y, 0);
  const std::int32_t right = std::min(r.x + r.width, width_);
  const std::int32_t bottom = std::min(r.y + r.height, height_);
  return {left, top, right - left, bottom - top};
}

void Frame::Update(const raster::Surface& pixels, host::PixelRect rect) {
  host::PixelRect r = Clip(rect);
  r.width = std::min(r.width, pixels.width - r.x);
  r.height = std::min(r.height, pixels.height - r.y);
  if (r.empty()) return;
  const std::size_t bytes_per_pixel = format_.bits_per_pixel / 8u;
  for (std::int32_t y = r.y; y < r.y + r.height; ++y) {
    const raster::Pixel* from = pixels.pixels.data() +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                                static_cast<std::size_t>(r.x);
    std::uint8_t* to = data_ + static_cast<std::size_t>(y) * stride_ +
                       static_cast<std::size_t>(r.x) * bytes_per_pixel;
    format_.Convert(from, r.width, to);
  }
}

void Frame::Put(host::PixelRect rect) {
  const host::PixelRect r = Clip(rect);
  if (r.empty()) return;
  const auto u16 = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
  const auto i16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  if (shm_seg_ != 0) {
    xcb_shm_put_image(c_, window_, gc_, u16(width_), u16(height_), u16(r.x), u16(r.y), u16(r.width),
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
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, u16(r.width), u16(rows), i16(r.x),
                  i16(y0), 0, format_.depth, static_cast<std::uint32_t>(scratch_.size()),
                  scratch_.data());
  }
}

}  // namespace orv::backends::x11
