// On Windows a control's hDC is a real memory context with a 32-bit top-down DIB section
// selected, so the platform's own functions draw into it; its pixels (0x00RRGGBB in memory,
// as our surfaces hold them) are copied into the host's surface before each composition.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "platform/host/control_surface.h"

namespace orv::host {

namespace {

using ModuleLCDComponent::Handle;

struct Dib {
  HBITMAP bitmap = nullptr;
  HGDIOBJ stock = nullptr;  // the context's own bitmap, put back before it is deleted
  void* bits = nullptr;
  std::size_t pixels = 0;
};

// Handles fit 32 bits on the platform, which sign-extends them.
HDC ToHdc(Handle h) { return reinterpret_cast<HDC>(static_cast<std::intptr_t>(h)); }
Handle FromHdc(HDC dc) { return static_cast<Handle>(reinterpret_cast<std::intptr_t>(dc)); }

std::map<Handle, Dib>& Dibs() {
  static std::map<Handle, Dib> dibs;
  return dibs;
}

}  // namespace

Handle BindControlSurface(Handle dc, const std::shared_ptr<raster::Surface>& surface) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = surface->width;
  info.bmiHeader.biHeight = -surface->height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return dc;  // the old DIB stays; its size no longer matches

  const bool fresh = dc == 0;
  HDC context = fresh ? CreateCompatibleDC(nullptr) : ToHdc(dc);
  if (context == nullptr) {
    DeleteObject(bitmap);
    return 0;
  }
  const Handle handle = FromHdc(context);
  Dib& dib = Dibs()[handle];
  HGDIOBJ displaced = SelectObject(context, bitmap);
  if (fresh) {
    dib.stock = displaced;
  } else if (dib.bitmap != nullptr) {
    DeleteObject(dib.bitmap);
  }
  dib.bitmap = bitmap;
  dib.bits = bits;
  dib.pixels = surface->pixels.size();
  PushControlSurface(handle, *surface);
  return handle;
}

void ReleaseControlSurface(Handle dc) {
  auto it = Dibs().find(dc);
  if (it == Dibs().end()) return;
  SelectObject(ToHdc(dc), it->second.stock);
  DeleteObject(it->second.bitmap);
  DeleteDC(ToHdc(dc));
  Dibs().erase(it);
}

void PullControlSurface(Handle dc, raster::Surface& surface) {
  auto it = Dibs().find(dc);
  if (it == Dibs().end() || it->second.pixels != surface.pixels.size()) return;
  GdiFlush();  // drawing may still be batched
  const std::size_t bytes = surface.pixels.size() * sizeof(raster::Pixel);
  if (std::memcmp(surface.pixels.data(), it->second.bits, bytes) == 0) return;
  std::memcpy(surface.pixels.data(), it->second.bits, bytes);
  ++surface.version;
}

void PushControlSurface(Handle dc, const raster::Surface& surface) {
  auto it = Dibs().find(dc);
  if (it == Dibs().end() || it->second.pixels != surface.pixels.size()) return;
  GdiFlush();
  std::memcpy(it->second.bits, surface.pixels.data(), surface.pixels.size() * sizeof(raster::Pixel));
}

}  // namespace orv::host
