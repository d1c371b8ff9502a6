/* orvanta-bare-xcb: the least a clock on X11 does, for bench/measure.sh to measure beside it.
 * One window; at each whole second of CLOCK_REALTIME (one timerfd, armed once to repeat) the
 * time as seven-segment blocks in a 245x29 image, put into the window by MIT-SHM; the X
 * connection read only when the sleep says something came. Nothing else: no resources, no
 * fonts, no window manager hints but the name.
 *
 *   orvanta-bare-xcb
 *
 * Background 80B800, digits 101010, drawn at each expose too (orvanta-first-frame sees a frame
 * at the first). Ends on any signal's default action, or when the server goes. */

#define _GNU_SOURCE /* ppoll */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

enum { kWidth = 245, kHeight = 29, kMargin = 2 };
static const uint32_t kBackground = 0x80B800, kInk = 0x101010;

/* Segments a..g of each digit, as bits 0..6. */
static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

static void Fill(uint32_t* image, int x, int y, int w, int h, uint32_t pixel) {
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) image[row * kWidth + col] = pixel;
  }
}

/* A digit 23 wide and 29 high at x: segments 3 thick. */
static void Digit(uint32_t* image, int x, int digit) {
  static const int kRect[7][4] = {{3, 0, 17, 3},  {20, 3, 3, 11}, {20, 15, 3, 11}, {3, 26, 17, 3},
                                  {0, 15, 3, 11}, {0, 3, 3, 11},  {3, 13, 17, 3}};
  for (int s = 0; s < 7; ++s) {
    if (kSegments[digit] & (1u << s)) {
      Fill(image, x + kRect[s][0], kRect[s][1], kRect[s][2], kRect[s][3], kInk);
    }
  }
}

/* HH:MM:SS across the image, UTC: the zone is not this program's work. */
static void Draw(uint32_t* image, time_t now) {
  const int hms[3] = {(int)(now / 3600 % 24), (int)(now / 60 % 60), (int)(now % 60)};
  Fill(image, 0, 0, kWidth, kHeight, kBackground);
  for (int i = 0; i < 3; ++i) {
    const int x = i * 88;
    Digit(image, x, hms[i] / 10);
    Digit(image, x + 30, hms[i] % 10);
    if (i < 2) {
      Fill(image, x + 64, 7, 4, 4, kInk);
      Fill(image, x + 64, 18, 4, 4, kInk);
    }
  }
}

static int Fail(const char* what) {
  fprintf(stderr, "orvanta-bare-xcb: %s\n", what);
  return 1;
}

int main(void) {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(NULL, &screen_number);
  if (xcb_connection_has_error(c)) return Fail("cannot open the display");
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  if (screen->root_depth != 24) return Fail("needs a screen of depth 24");
  const xcb_query_extension_reply_t* shm_ext = xcb_get_extension_data(c, &xcb_shm_id);
  if (shm_ext == NULL || !shm_ext->present) return Fail("the server has no MIT-SHM");

  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[2] = {kBackground, XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth + 2 * kMargin,
                    kHeight + 2 * kMargin, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  static const char kName[] = "bare-xcb";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kName - 1, kName);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t no_exposures = 0;
  xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);

  /* A private segment, marked for removal once the server has attached it. */
  const int id = shmget(IPC_PRIVATE, (size_t)kWidth * kHeight * 4, IPC_CREAT | 0600);
  if (id < 0) return Fail("shmget failed");
  uint32_t* image = shmat(id, NULL, 0);
  if (image == (void*)-1) return Fail("shmat failed");
  const xcb_shm_seg_t seg = xcb_generate_id(c);
  xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, (uint32_t)id, 0));
  shmctl(id, IPC_RMID, NULL);
  if (error != NULL) return Fail("the server did not attach the segment");

  xcb_map_window(c, window);

  /* Every whole second from the next one on. */
  const int timer = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer < 0) return Fail("timerfd_create failed");
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const struct itimerspec every_second = {{1, 0}, {now.tv_sec + 1, 0}};
  if (timerfd_settime(timer, TFD_TIMER_ABSTIME, &every_second, NULL) != 0) {
    return Fail("timerfd_settime failed");
  }

  struct pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {timer, POLLIN, 0}};
  for (;;) {
    xcb_flush(c);
    if (ppoll(fds, 2, NULL, NULL) < 0) continue;
    int draw = 0;
    if (fds[0].revents != 0) {
      xcb_generic_event_t* event;
      while ((event = xcb_poll_for_event(c)) != NULL) {
        if ((event->response_type & 0x7F) == XCB_EXPOSE) draw = 1;
        free(event);
      }
      if (xcb_connection_has_error(c)) return 0;
    }
    if (fds[1].revents != 0) {
      uint64_t expirations;
      if (read(timer, &expirations, sizeof expirations) > 0) draw = 1;
    }
    if (!draw) continue;
    clock_gettime(CLOCK_REALTIME, &now);
    Draw(image, now.tv_sec);
    xcb_shm_put_image(c, window, gc, kWidth, kHeight, 0, 0, kWidth, kHeight, kMargin, kMargin, 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg, 0);
  }
}
