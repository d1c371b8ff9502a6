// The bridge's life: finding the accessibility bus, connecting to it, being embedded under
// the registry's desktop, learning who listens, answering calls and telling what changed.
// Every call is asynchronous: a bus that never answers holds nothing up, and one that goes
// away leaves the program as it would be without one.

#include "platform/a11y/atspi.h"

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/a11y/listeners.h"
#include "platform/a11y/objects.h"
#include "platform/a11y/pacing.h"
#include "platform/a11y/sd_bus.h"
#include "platform/a11y/text.h"

namespace orv::a11y {
namespace {

using host::Clock;

// Puts the program's controls on the accessibility bus through sd-bus, driven by whoever polls the
// descriptor and calls Process. Without a known address it first asks the session bus whether
// accessibility is on, then for the address, and only then connects. The connected signal starts
// the embedding and the query for listeners, and once embedded, each Process also compares the
// controls' texts and signals what changed. Replies and signals arrive in static callbacks that
// run inside Process and get the bridge as their user pointer, so they share its members without
// locks.
constexpr const char* kA11yBus = "org.a11y.Bus";
constexpr const char* kA11yBusPath = "/org/a11y/bus";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether a session bus may be there to ask, without loading anything to find out.
bool SessionBusKnown() {
  // A set variable is enough, whatever it names; otherwise a socket called "bus" must exist in the
  // runtime directory.
  if (!Env("DBUS_SESSION_BUS_ADDRESS").empty()) return true;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  struct stat st {};
  return !runtime.empty() && stat((runtime + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Owns both connections. The callbacks hold its raw address, so it is neither copied nor moved,
// and the host and backend it refers to must outlive it.
class AtSpiBridge final : public host::AccessibilityBridge {
 public:
  AtSpiBridge(std::shared_ptr<const SdBus> sd, host::AccessibleHost& host, host::Backend& backend,
              std::string name)
      : sd_(std::move(sd)), host_(host), backend_(backend), name_(std::move(name)) {}
  ~AtSpiBridge() override {
    Close(session_);
    Close(bus_);
  }
  AtSpiBridge(const AtSpiBridge&) = delete;
  AtSpiBridge& operator=(const AtSpiBridge&) = delete;

  // Asks the session bus whether accessibility is on.
  bool AskSession() {
    if (sd_->sd_bus_open_user(&session_) < 0) return false;
    // The answer reaches OnIsEnabled only when Process pumps the session connection; success here
    // means no more than that the question was queued.
    return sd_->sd_bus_call_method_async(
               session_, nullptr, kA11yBus, kA11yBusPath, "org.freedesktop.DBus.Properties", "Get",
               &AtSpiBridge::OnIsEnabled, this, "ss", "org.a11y.Status", "IsEnabled") >= 0;
  }

  bool Connect(const std::string& address) {
    if (sd_->sd_bus_new(&bus_) < 0) return false;
    // The address, client mode and connected signal can be set only on a bus that has not started,
    // so the start comes last. A failure at any step closes the half-made connection and leaves
    // bus_ null.
    if (sd_->sd_bus_set_address(bus_, address.c_str()) < 0 ||
        sd_->sd_bus_set_bus_client(bus_, 1) < 0 || sd_->sd_bus_set_connected_signal(bus_, 1) < 0 ||
        sd_->sd_bus_add_filter(bus_, nullptr, &AtSpiBridge::OnSignal, this) < 0 ||
        sd_->sd_bus_add_fallback(bus_, nullptr, kObjectsPrefix, &AtSpiBridge::OnCall, this) < 0 ||
        sd_->sd_bus_add_object(bus_, nullptr, kCachePath, &AtSpiBridge::OnCache, this) < 0 ||
        sd_->sd_bus_start(bus_) < 0) {
      Close(bus_);
      return false;
    }
    return true;
  }

  int fd() const override {
    sd_bus* b = Active();
    // With no connection left this is -1, which poll skips.
    return b != nullptr ? sd_->sd_bus_get_fd(b) : -1;
  }
  short events() const override {
    sd_bus* b = Active();
    const int e = b != nullptr ? sd_->sd_bus_get_events(b) : 0;
    return static_cast<short>(e > 0 ? e : 0);
  }
  std::optional<Clock::time_point> Deadline() const override {
    // The earliest of the pacing's next moment and both connections' timeouts, so a caller that
    // sleeps until then misses none of them. UINT64_MAX is sd-bus's way of saying that it has no
    // timeout.
    std::optional<Clock::time_point> deadline = pacing_.Next();
    for (sd_bus* b : {session_, bus_}) {
      std::uint64_t usec = 0;
      if (b == nullptr || sd_->sd_bus_get_timeout(b, &usec) < 0 || usec == UINT64_MAX) continue;
      // sd-bus gives an absolute monotonic time, not a delay, so it becomes a time point directly
      // and Clock must count from the same start.
      const Clock::time_point at{std::chrono::microseconds(usec)};
      if (!deadline || at < *deadline) deadline = at;
    }
    return deadline;
  }

  void Process() override {
    // The session goes first because its reply may open bus_, which is then pumped in the same
    // call.
    Pump(session_);
    Pump(bus_);
    if (bus_ != nullptr && embedded_) TellChanges(Clock::now());
    // The callbacks only set the flag; the connection is closed here, once sd-bus has returned
    // from dispatching on it.
    if (session_done_) Close(session_);
    // Testing sd_ makes this run once. Later calls find both connections null and so never reach
    // through the empty pointer.
    if (session_ == nullptr && bus_ == nullptr && sd_) {  // gone for good: unloaded
      pacing_.StartRound();
      sd_.reset();
    }
  }

 private:
  // The accessibility bus takes over from the session as soon as it exists, since by then
  // OnAddress has marked the session done.
  sd_bus* Active() const { return bus_ != nullptr ? bus_ : session_; }

  // Takes the member itself, so that it is nulled and a second close does nothing.
  void Close(sd_bus*& b) {
    if (b != nullptr) sd_->sd_bus_close_unref(b);  // no flush: a silent bus takes nothing
    b = nullptr;
  }

  // What came, answered; a bus that broke is closed, and the bridge goes on without it.
  void Pump(sd_bus*& b) {
    // The limit of 256 rounds keeps a flood of messages from holding the caller; the rest waits
    // for the next Process.
    for (int round = 0; b != nullptr && round < 256; ++round) {
      const int r = sd_->sd_bus_process(b, nullptr);
      if (r < 0) {
        Close(b);
        // The address of the reference still tells which connection broke, although its value is
        // null by now.
        if (&b == &bus_) embedded_ = false;
      }
      if (r <= 0) break;
    }
  }

  static AtSpiBridge& Of(void* self) { return *static_cast<AtSpiBridge*>(self); }
  // An error reply comes to the same callback as a good one, so each reply handler asks this
  // before it reads.
  bool Failed(sd_bus_message* m) const {
    return sd_->sd_bus_message_is_method_error(m, nullptr) > 0;
  }

  static int OnIsEnabled(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    // sd-bus writes a D-Bus boolean as an int, so a bool here would be overrun.
    int enabled = 0;
    // An error, an unreadable answer and "off" all end the same way: the session closes, and with
    // no other bus Process unloads the library.
    if (b.Failed(m) || b.sd_->sd_bus_message_read(m, "v", "b", &enabled) < 0 || !enabled) {
      b.session_done_ = true;
      return 0;
    }
    if (b.sd_->sd_bus_call_method_async(b.session_, nullptr, kA11yBus, kA11yBusPath, kA11yBus,
                                        "GetAddress", &AtSpiBridge::OnAddress, self, "") < 0) {
      b.session_done_ = true;
    }
    return 0;
  }

  static int OnAddress(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    const char* address = nullptr;
    // Set before the address is looked at, because the session has no further use whether or not
    // Connect succeeds.
    b.session_done_ = true;
    if (!b.Failed(m) && b.sd_->sd_bus_message_read(m, "s", &address) >= 0 && address != nullptr &&
        *address != '\0') {
      b.Connect(address);
    }
    return 0;
  }

  // The connection is up: embed the application under the desktop, and learn who listens.
  void Connected() {
    const char* unique = nullptr;
    if (sd_->sd_bus_get_unique_name(bus_, &unique) < 0 || unique == nullptr) return;
    unique_name_ = unique;
    // A failure to send is ignored: embedded_ then stays false and no changes are told.
    sd_->sd_bus_call_method_async(bus_, nullptr, kRegistry, kRootPath, "org.a11y.atspi.Socket",
                                  "Embed", &AtSpiBridge::OnEmbedded, this, "(so)", unique,
                                  kRootPath);
    for (const char* member : {"EventListenerRegistered", "EventListenerDeregistered"}) {
      const std::string match = std::string("type='signal',sender='") + kRegistry +
                                "',interface='" + kRegistry + "',member='" + member + "'";
      // The matches have no callback of their own, as OnSignal sees what they let through. They
      // are requested before the list of listeners, so one that registers in between is not
      // missed.
      sd_->sd_bus_add_match_async(bus_, nullptr, match.c_str(), nullptr, nullptr, nullptr);
    }
    sd_->sd_bus_call_method_async(bus_, nullptr, kRegistry, kRegistryPath, kRegistry,
                                  "GetRegisteredEvents", &AtSpiBridge::OnRegisteredEvents, this,
                                  "");
  }

  static int OnEmbedded(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    const char* bus = nullptr;
    const char* path = nullptr;
    if (b.Failed(m) || b.sd_->sd_bus_message_read(m, "(so)", &bus, &path) < 0) return 0;
    // Copied, because the strings belong to the message.
    b.desktop_bus_ = bus;
    b.desktop_path_ = path;
    b.embedded_ = true;
    return 0;
  }

  static int OnRegisteredEvents(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    // The reply is an array of pairs, bus name and event; the loop ends when a read gives 0 at the
    // array's end or an error.
    if (b.Failed(m) || b.sd_->sd_bus_message_enter_container(m, 'a', "(ss)") < 0) return 0;
    const char* bus = nullptr;
    const char* event = nullptr;
    while (b.sd_->sd_bus_message_read(m, "(ss)", &bus, &event) > 0) b.listeners_.Add(bus, event);
    b.sd_->sd_bus_message_exit_container(m);
    return 0;
  }

  static int OnSignal(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    const SdBus& sd = *b.sd_;
    const char* bus = nullptr;
    const char* event = nullptr;
    // This signal comes from the library itself, once the bus has accepted the connection and
    // given it a unique name.
    if (sd.sd_bus_message_is_signal(m, "org.freedesktop.DBus.Local", "Connected") > 0) {
      b.Connected();
    } else if (sd.sd_bus_message_is_signal(m, kRegistry, "EventListenerRegistered") > 0) {
      if (sd.sd_bus_message_read(m, "ss", &bus, &event) >= 0) b.listeners_.Add(bus, event);
    } else if (sd.sd_bus_message_is_signal(m, kRegistry, "EventListenerDeregistered") > 0) {
      if (sd.sd_bus_message_read(m, "ss", &bus, &event) >= 0) b.listeners_.Remove(bus, event);
    }
    return 0;  // the filter only looks: dispatch goes on
  }

  static int OnCall(sd_bus_message* m, void* self, sd_bus_error*) {
    AtSpiBridge& b = Of(self);
    // Built anew for each call, since the names fill in over time: the desktop's are empty until
    // OnEmbedded has run.
    const Answering a{*b.sd_,         b.host_,        b.backend_,     b.name_,
                      b.unique_name_, b.desktop_bus_, b.desktop_path_};
    const int r = Answer(a, m);
    // 0 tells sd-bus that the call was not handled, so its dispatch goes on; a positive result
    // ends it.
    return r < 0 ? 0 : r;
  }

  static int OnCache(sd_bus_message* m, void* self, sd_bus_error*) {
    const int r = AnswerCache(*Of(self).sd_, m);
    return r < 0 ? 0 : r;
  }

  // Each control whose text changed, told as Pacing says.
  void TellChanges(Clock::time_point now) {
    pacing_.StartRound();
    const bool heard = listeners_.Wanted("object:text-changed:insert") ||
                       listeners_.Wanted("object:text-changed:delete") ||
                       listeners_.Wanted("object:property-change:accessible-name");
    for (const host::AccessibleWindow& w : host_.AccessibleWindows()) {
      for (std::size_t i = 0; i < w.controls.size(); ++i) {
        const std::string path = ControlPath(w.id, i);
        const host::AccessibleControl& c = w.controls[i];
        // Every control is passed on even when nobody listens, with heard saying so. A result is
        // the earlier text, and means that the change is to be told now.
        if (auto before = pacing_.Change(path, c.text, now, heard)) {
          Tell(path, *before, c.text, c.accessible_name.empty());
        }
      }
    }
  }

  // The name changes with the text unless the control has a name of its own.
  void Tell(const std::string& path, const std::string& before, const std::string& after,
            bool named_by_text) {
    // A change is told as a whole replacement, not a difference: "12:01" to "12:02" deletes all of
    // the first and inserts all of the second. An empty earlier text has nothing to delete.
    if (listeners_.Wanted("object:text-changed:delete") && !before.empty()) {
      Signal(path, "TextChanged", "delete", CharacterCount(before), before);
    }
    if (listeners_.Wanted("object:text-changed:insert")) {
      Signal(path, "TextChanged", "insert", CharacterCount(after), after);
    }
    if (named_by_text && listeners_.Wanted("object:property-change:accessible-name")) {
      Signal(path, "PropertyChange", "accessible-name", 0, after);
    }
  }

  void Signal(const std::string& path, const char* member, const char* detail, std::int32_t detail2,
              const std::string& text) {
    // From its creation on, the message is released on every path, sent or not. The body is the
    // detail, offset 0, detail2, the text as a variant and an empty dictionary.
    sd_bus_message* m = nullptr;
    if (sd_->sd_bus_message_new_signal(bus_, &m, path.c_str(), kEventObject, member) < 0) return;
    // A full queue (a listener that reads nothing) drops the event, never waits.
    if (sd_->sd_bus_message_append(m, "siiv", detail, 0, detail2, "s", text.c_str()) >= 0 &&
        sd_->sd_bus_message_open_container(m, 'a', "{sv}") >= 0 &&
        sd_->sd_bus_message_close_container(m) >= 0) {
      sd_->sd_bus_send(bus_, m, nullptr);
    }
    sd_->sd_bus_message_unref(m);
  }

  // Keeps the library loaded; null once both connections are gone.
  std::shared_ptr<const SdBus> sd_;
  host::AccessibleHost& host_;
  host::Backend& backend_;
  std::string name_;
  sd_bus* session_ = nullptr;
  bool session_done_ = false;
  sd_bus* bus_ = nullptr;
  // True only between the registry's reply and the loss of bus_; an open bus_ alone does not imply
  // it.
  bool embedded_ = false;
  std::string unique_name_, desktop_bus_, desktop_path_;
  Listeners listeners_;
  Pacing pacing_;
};

}  // namespace

// The environment's address wins over the published one, and either skips the session bus and its
// question whether accessibility is on. Null means that there is nothing to ask, no library or no
// start; a bridge returned has only begun to connect.
std::unique_ptr<host::AccessibilityBridge> OpenAtSpi(host::AccessibleHost& host,
                                                     host::Backend& backend,
                                                     std::string application_name,
                                                     std::string published) {
  std::string address = Env("AT_SPI_BUS_ADDRESS");
  if (address.empty()) address = std::move(published);
  if (address.empty() && !SessionBusKnown()) return nullptr;
  std::shared_ptr<const SdBus> sd = LoadSdBus();
  if (!sd) return nullptr;
  auto bridge =
      std::make_unique<AtSpiBridge>(std::move(sd), host, backend, std::move(application_name));
  const bool started = address.empty() ? bridge->AskSession() : bridge->Connect(address);
  if (!started) return nullptr;
  return bridge;
}

}  // namespace orv::a11y
