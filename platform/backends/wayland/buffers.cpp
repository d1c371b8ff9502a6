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

host::PixelRect Union(host::PixelRect a, host::PixelRect b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
          std::max(a.y + a.height, b.y + b.height) - y};
}

std::runtime_error Failed(const char* what) {
  return std::runtime_error(std::string("cannot make the window's shared memory: ") + what +
                            ": " + std::strerror(errno));
}

}  // namespace

Buffers::Buffers(wl_shm* shm, std::int32_t width, std::int32_t height)
    : width_(width), height_(height),
      size_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
  fd_ = memfd_create("orvanta-window", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) throw Failed("memfd_create");
  // Room for both buffers from the start, so the pool never moves; the second's pages are
  // touched only if it is ever used.
  mapped_ = 2 * size_;
  if (ftruncate(fd_, static_cast<off_t>(mapped_)) != 0) {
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
  AddSlot();
  // The first buffer lacks the whole picture.
  slots_[0].stale = {0, 0, width_, height_};
}

Buffers::~Buffers() {
  for (Slot& slot : slots_) {
    if (slot.buffer != nullptr) wl_buffer_destroy(slot.buffer);
  }
  if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
  if (data_ != nullptr) munmap(data_, mapped_);
  if (fd_ >= 0) close(fd_);
}

bool Buffers::AddSlot() {
  static const wl_buffer_listener listener = {Released};
  if (count_ == 2) return false;
  Slot& slot = slots_[count_];
  slot.buffer = wl_shm_pool_create_buffer(pool_, static_cast<std::int32_t>(size_) * count_,
                                          width_, height_, width_ * 4, WL_SHM_FORMAT_XRGB8888);
  wl_buffer_add_listener(slot.buffer, &listener, this);
  ++count_;
  return true;
}

void Buffers::Released(void* data, wl_buffer* buffer) {
  auto* self = static_cast<Buffers*>(data);
  for (Slot& slot : self->slots_) {
    if (slot.buffer == buffer) slot.held = false;
  }
  if (self->on_release) self->on_release();
}

wl_buffer* Buffers::Current() const { return slots_[current_].buffer; }

void Buffers::Hold() { slots_[current_].held = true; }

wl_buffer* Buffers::Write(const raster::Surface& pixels, host::PixelRect rect) {
  int index = 0;
  while (index < count_ && slots_[index].held) ++index;
  if (index == count_) {
    if (!AddSlot()) {
      // Both held: what this present changed waits in both for the next one.
      for (Slot& slot : slots_) slot.stale = Union(slot.stale, rect);
      return nullptr;
    }
    slots_[index].stale = {0, 0, width_, height_};
  }
  Slot& slot = slots_[index];
  host::PixelRect copy = Union(slot.stale, rect);
  // Clipped to both the buffer and the host's picture.
  const std::int32_t x0 = std::max(copy.x, 0), y0 = std::max(copy.y, 0);
  const std::int32_t x1 = std::min({copy.x + copy.width, width_, pixels.width});
  const std::int32_t y1 = std::min({copy.y + copy.height, height_, pixels.height});
  std::uint8_t* base = data_ + size_ * static_cast<std::size_t>(index);
  for (std::int32_t y = y0; y < y1 && x0 < x1; ++y) {
    const auto from = static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) +
                      static_cast<std::size_t>(x0);
    std::memcpy(base + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x0)) * 4,
                pixels.pixels.data() + from, static_cast<std::size_t>(x1 - x0) * 4);
  }
  slot.stale = {};
  for (Slot& other : slots_) {
    if (&other != &slot && other.buffer != nullptr) other.stale = Union(other.stale, rect);
  }
  current_ = index;
  return slot.buffer;
}

}  // namespace orv::backends::wayland
