/*
 * Keeps two copies of the window's picture in one memfd mapping shared with the compositor, and
 * tracks in stale_ the rectangle each copy still lacks. Write brings the draft slot up to date and
 * charges the new rectangle to the other slot; Swap wraps the draft in a fresh wl_buffer and makes
 * it the shown slot, which turns the other into the next draft. Whole fills the draft's gaps from
 * the shown slot instead of from the host, then swaps.
 */
#include "platform/backends/wayland/buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace orv::backends::wayland {
namespace {

// The bounding box of both, so it may cover pixels in neither: {0,0,10,10} and {20,20,5,5} give
// {0,0,25,25}. An empty rectangle is passed over, since its origin would otherwise stretch the
// result.
host::PixelRect Union(host::PixelRect a, host::PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
          std::max(a.y + a.height, b.y + b.height) - y};
}

std::runtime_error Failed(const char* what) {
  return std::runtime_error(std::string("cannot make the window's shared memory: ") + what + ": " +
                            std::strerror(errno));
}

}  // namespace

Buffers::Buffers(wl_shm* shm, std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      size_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
  fd_ = memfd_create("wayland-buffers", MFD_CLOEXEC);
  if (fd_ < 0) throw Failed("memfd_create");
  // Both slots from the start, so the pool never grows; the second's pages are touched only
  // by the second present.
  mapped_ = 2 * size_;
  if (ftruncate(fd_, static_cast<off_t>(mapped_)) != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    close(fd_);
    throw Failed("ftruncate");
  }
  void* at = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (at == MAP_FAILED) {
    close(fd_);
    throw Failed("mmap");
  }
  data_ = static_cast<std::uint8_t*>(at);
  pool_ = wl_shm_create_pool(shm, fd_, static_cast<std::int32_t>(mapped_));
  // Neither slot holds any pixels yet, so the first Write into each copies the whole picture,
  // whatever rectangle it is given.
  stale_[0] = stale_[1] = {0, 0, width_, height_};
}

Buffers::~Buffers() {
  if (shown_ != nullptr) wl_buffer_destroy(shown_);
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  if (data_ != nullptr) munmap(data_, mapped_);
  if (fd_ >= 0) close(fd_);
}

void Buffers::Write(const host::ClientPicture& pixels, host::PixelRect rect) {
  const int slot = Draft();
  const host::PixelRect copy = Union(stale_[slot], rect);
  // Clipped to both the slot and the host's picture.
  const std::int32_t x0 = std::max(copy.x, 0), y0 = std::max(copy.y, 0);
  const std::int32_t x1 = std::min({copy.x + copy.width, width_, pixels.width});
  const std::int32_t y1 = std::min({copy.y + copy.height, height_, pixels.height});
  std::uint8_t* base = data_ + size_ * static_cast<std::size_t>(slot);
  // The x0 < x1 test keeps a rectangle clipped to nothing from turning a negative width into a
  // huge size_t.
  for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
    const auto row = static_cast<std::size_t>(y);
    // The destination is counted in bytes with the slot's stride, the source in pixels with the
    // host's own width.
    std::memcpy(base + (row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0)) * 4,
                pixels.pixels + row * static_cast<std::size_t>(pixels.width) +
                    static_cast<std::size_t>(x0),
                static_cast<std::size_t>(x1 - x0) * 4);
  }
  stale_[slot] = {};
  stale_[1 - slot] = Union(stale_[1 - slot], rect);
  drafted_ = Union(drafted_, rect);
}

wl_buffer* Buffers::Swap() {
  const int slot = Draft();
  wl_buffer* fresh = wl_shm_pool_create_buffer(pool_, static_cast<std::int32_t>(size_) * slot,
                                               width_, height_, width_ * 4, WL_SHM_FORMAT_XRGB8888);
  if (shown_ != nullptr) wl_buffer_destroy(shown_);
  shown_ = fresh;
  shown_slot_ = slot;
  drafted_ = {};
  return fresh;
}

wl_buffer* Buffers::Whole() {
  const int slot = Draft();
  // After a Write the draft lacks nothing, so the copy is skipped and older pixels never overwrite
  // the newly written ones.
  const host::PixelRect lack = stale_[slot];
  if (shown_ != nullptr && !lack.empty()) {
    const std::int32_t x0 = std::max(lack.x, 0), y0 = std::max(lack.y, 0);
    const std::int32_t x1 = std::min(lack.x + lack.width, width_);
    const std::int32_t y1 = std::min(lack.y + lack.height, height_);
    const std::uint8_t* from = data_ + size_ * static_cast<std::size_t>(shown_slot_);
    std::uint8_t* to = data_ + size_ * static_cast<std::size_t>(slot);
    for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
      const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x0)) *
                      4;
      std::memcpy(to + at, from + at, static_cast<std::size_t>(x1 - x0) * 4);
    }
    stale_[slot] = {};
  }
  return Swap();
}

}  // namespace orv::backends::wayland
