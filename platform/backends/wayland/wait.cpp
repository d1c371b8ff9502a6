// The wait: one poll over the display's fd, the stop signals' pipe and the clock-step timer,
// to the deadline. Events are read only between prepare_read and read_events, so nothing
// that arrived is left unread in the socket while we sleep.

#include "platform/backends/posix/wait.h"
#include "platform/host/posix/zone_watch.h"
#include "platform/backends/wayland/registry.h"
#include "platform/backends/wayland/wayland_backend.h"

namespace orv::backends {

host::WaitResult WaylandBackend::Wait(std::optional<host::Clock::time_point> deadline) {
  wl_display* display = registry_->display();
  for (;;) {
    if (!events_.empty()) {
      host::Event event = std::move(events_.front());
      events_.pop_front();
      return event;
    }
    if (auto close = pending_close_.Take()) return *close;
    if (std::string broken = registry_->Broken(); !broken.empty()) {
      return host::DisplayLost{std::move(broken)};
    }
    if (wl_display_prepare_read(display) != 0) {
      wl_display_dispatch_pending(display);
      continue;  // what was queued may have been an event for the host
    }
    // A full socket (EAGAIN) is flushed on the next round. A broken one (EPIPE) is read:
    // libwayland marks the display broken on a failed read, never on a failed flush.
    wl_display_flush(display);
    const posix::Woken woken =
        posix::WaitForAny(wl_display_get_fd(display), signals_, *clock_, deadline, watched_,
                                           host::ZoneWatchDescriptor());
    if (woken.zone_polled) host::ZoneWatchPolled(woken.zone_changed);
    if (woken.connection) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
    }
    wl_display_dispatch_pending(display);
    if (woken.stop) pending_close_.AddAll(windows_);
    if (woken.clock_step) return host::ClockStep{};
    // At the deadline, a close a stop signal brought with it, else nothing.
    if ((woken.deadline || woken.watched) && events_.empty()) return pending_close_.Take();
  }
}

}  // namespace orv::backends
