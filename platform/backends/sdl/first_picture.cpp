/*
 * Copies an SDL surface into a server-side pixmap and makes it the window's background, then
 * removes that background on request.
 */
#include "platform/backends/sdl/first_picture.h"

#include <SDL.h>
#include <X11/Xutil.h>

namespace orv::backends::sdl {

bool SetBackgroundPicture(Display* display, ::Window window, const SDL_Surface& picture) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  // The pixels are handed over unconverted, so both sides must use 32-bit pixels.
  if (picture.format->BytesPerPixel != 4 || attributes.depth < 24) return false;
  const auto width = static_cast<unsigned>(picture.w);
  const auto height = static_cast<unsigned>(picture.h);
  XImage* image =
      XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                   static_cast<char*>(picture.pixels), width, height, 32, picture.pitch);
  if (image == nullptr) return false;
  const Pixmap pixmap =
      XCreatePixmap(display, window, width, height, static_cast<unsigned>(attributes.depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // The pixels are copied into the request, so the image can go right after.
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  // XDestroyImage would otherwise free this buffer too.
  image->data = nullptr;  // the pixels are SDL's
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(display, window, pixmap);
  XFreePixmap(display, pixmap);  // the window holds it now
  return true;
}

void ClearBackgroundPicture(Display* display, ::Window window) {
  // With no background the server paints nothing itself on an expose; the flush sends the change
  // without waiting for later requests.
  XSetWindowBackgroundPixmap(display, window, None);
  XFlush(display);
}

}  // namespace orv::backends::sdl
