// The wait: one poll over the X connection, the stop signals' pipe and the clock-step timer,
// to the deadline. What each event means is events.cpp's.

#include <cstdlib>
#include <memory>

#include "platform/backends/posix/wait.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

struct FreeEvent {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};

}  // namespace

host::WaitResult X11Backend::Wait(std::optional<host::Clock::time_point> deadline) {
  xcb_connection_t* c = connection_.get();
  for (;;) {
    if (auto close = pending_close_.Take()) return *close;
    // What has come already, before sleeping.
    while (std::unique_ptr<xcb_generic_event_t, FreeEvent> event{xcb_poll_for_event(c)}) {
      if (auto translated = Translate(*event)) return translated;
    }
    if (const std::string broken = connection_.Broken(); !broken.empty()) {
      return host::DisplayLost{broken};
    }
    xcb_flush(c);

    const posix::Woken woken =
        posix::WaitForAny(xcb_get_file_descriptor(c), signals_, *clock_, deadline, watched_);
    if (woken.deadline) return std::nullopt;
    if (woken.stop) pending_close_.AddAll(windows_);
    if (woken.clock_step) return host::ClockStep{};
    if (woken.watched) return std::nullopt;  // the host reads it
  }
}

}  // namespace orv::backends
