// The wait: one poll over the X connection, the stop signals' pipe and the clock-step timer,
// to the deadline. What each event means is events.cpp's.

#include <cstdlib>
#include <memory>

#include "platform/backends/posix/wait.h"
#include "platform/host/posix/zone_watch.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

struct FreeEvent {
  void operator()(xcb_generic_event_t* e) const { std::free(e); }
};

}  // namespace

xcb_generic_event_t* X11Backend::NextEvent(xcb_connection_t* c) {
  if (!socket_unread_) return xcb_poll_for_queued_event(c);
  xcb_generic_event_t* event = xcb_poll_for_event(c);
  // Nothing queued and the socket read to the end.
  if (event == nullptr) socket_unread_ = false;
  return event;
}

host::WaitResult X11Backend::Wait(std::optional<host::Clock::time_point> deadline) {
  xcb_connection_t* c = connection_.get();
  for (;;) {
    if (auto close = pending_close_.Take()) return *close;
    // What has come already, before sleeping. A flush may read what came while it writes,
    // into the queue, so it comes first, and again after any event looked at.
    xcb_flush(c);
    bool any = false;
    while (std::unique_ptr<xcb_generic_event_t, FreeEvent> event{NextEvent(c)}) {
      if (auto translated = Translate(*event)) return translated;
      any = true;
    }
    if (const std::string broken = connection_.Broken(); !broken.empty()) {
      return host::DisplayLost{broken};
    }
    if (any) continue;

    const posix::Woken woken =
        posix::WaitForAny(xcb_get_file_descriptor(c), signals_, *clock_, deadline, watched_,
                                           host::ZoneWatchDescriptor());
    if (woken.zone_polled) host::ZoneWatchPolled(woken.zone_changed);
    if (woken.connection) socket_unread_ = true;
    if (woken.deadline) return std::nullopt;
    if (woken.stop) pending_close_.AddAll(windows_);
    if (woken.clock_step) return host::ClockStep{};
    if (woken.watched) return std::nullopt;  // the host reads it
  }
}

}  // namespace orv::backends
