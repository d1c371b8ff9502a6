// orvanta-first-frame: starts a program and reports when its first top-level window shows a
// clock frame. It listens over one X connection: the window's map from the root's
// structure events, then every change of its pixels from DAMAGE events, each followed by one
// look at the pixels. A frame counts once the window holds both the clock's background
// colour and a dark pixel (the digits), or the digits' colour given as --ink, which neither
// an empty nor a half-drawn window does.
//
//   orvanta-first-frame --background RRGGBB [--ink RRGGBB] [--timeout S] -- program args...
//
// Prints, flushed as they become known:
//   pid N               the program's process id
//   exec_ns N           CLOCK_REALTIME just before the program was started, in ns
//   map_ms X            exec to the window's map
//   first_frame_ms X    exec to the first frame seen on screen
// then closes its connection, waits for the program and exits with its status. The program
// gets SIGTERM if this tool dies first.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double Since(const timespec& t0) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - t0.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec - t0.tv_nsec) / 1e6;
}

// Milliseconds left before the deadline, at least 0.
int Remaining(const timespec& t0, double timeout_ms) {
  const double left = timeout_ms - Since(t0);
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

// No --ink: any dark pixel is a digit.
constexpr unsigned long kAnyDark = ~0ul;

bool IsInk(unsigned long p, unsigned long ink) {
  if (ink != kAnyDark) return p == ink;
  return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
}

bool ShowsFrame(Display* dpy, Window window, unsigned long background, unsigned long ink) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return false;
  XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool has_background = false, has_ink = false;
  for (int y = 0; y < image->height && !(has_background && has_ink); ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long p = XGetPixel(image, x, y) & 0xFFFFFFul;
      if (p == background) has_background = true;
      if (IsInk(p, ink)) has_ink = true;
    }
  }
  XDestroyImage(image);
  return has_background && has_ink;
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvanta-first-frame --background RRGGBB [--ink RRGGBB] [--timeout S] -- program "
               "args...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long background = 0, ink = kAnyDark;
  bool have_background = false;
  double timeout_ms = 5000;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--background" && i + 1 < argc) {
      background = std::strtoul(argv[++i], nullptr, 16);
      have_background = true;
    } else if (arg == "--ink" && i + 1 < argc) {
      ink = std::strtoul(argv[++i], nullptr, 16);
    } else if (arg == "--timeout" && i + 1 < argc) {
      timeout_ms = std::strtod(argv[++i], nullptr) * 1e3;
    } else {
      return Usage();
    }
  }
  if (!have_background || i >= argc) return Usage();

  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "orvanta-first-frame: cannot open the display\n");
    return 1;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
    std::fprintf(stderr, "orvanta-first-frame: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  timespec t0, wall;
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &t0);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("orvanta-first-frame: fork");
    return 1;
  }
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "orvanta-first-frame: cannot run %s: %s\n", argv[i], std::strerror(errno));
    _exit(127);
  }
  std::printf("pid %d\nexec_ns %lld\n", static_cast<int>(pid),
              static_cast<long long>(wall.tv_sec) * 1000000000LL + wall.tv_nsec);
  std::fflush(stdout);

  Window window = 0;
  Damage damage = 0;
  bool found = false;
  while (!found) {
    while (!found && XPending(dpy) > 0) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (window == 0 && event.type == MapNotify && event.xmap.event == root &&
          !event.xmap.override_redirect) {
        window = event.xmap.window;
        std::printf("map_ms %.1f\n", Since(t0));
        std::fflush(stdout);
        damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
        // What was drawn before the damage object existed is looked at once now.
        found = ShowsFrame(dpy, window, background, ink);
      } else if (window != 0 && event.type == damage_event + XDamageNotify) {
        XDamageSubtract(dpy, damage, None, None);
        found = ShowsFrame(dpy, window, background, ink);
      }
    }
    if (found) break;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    const int left = Remaining(t0, timeout_ms);
    if (left == 0) break;
    if (poll(&fd, 1, left) < 0 && errno != EINTR) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "orvanta-first-frame: %s ended before showing a frame\n", argv[i]);
      return 1;
    }
  }
  if (found) {
    std::printf("first_frame_ms %.1f\n", Since(t0));
  } else {
    std::fprintf(stderr, "orvanta-first-frame: no frame within %.1f s\n", timeout_ms / 1e3);
  }
  std::fflush(stdout);
  if (damage != 0) XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
