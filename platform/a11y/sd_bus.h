#pragma once
// sd-bus (libsystemd), loaded with dlopen only when the desktop says assistive technology
// runs, so a program without it never maps a D-Bus library. The functions the bridge calls,
// one table; the types and constants are the header's.

#include <systemd/sd-bus.h>

#include <memory>

namespace orv::a11y {

#define ORV_SD_BUS_FUNCTIONS(X)                                                                    \
  X(sd_bus_new)                                                                                    \
  X(sd_bus_set_address) X(sd_bus_set_bus_client) X(sd_bus_start) X(sd_bus_open_user)               \
      X(sd_bus_set_connected_signal) X(sd_bus_get_fd) X(sd_bus_get_events) X(sd_bus_get_timeout)   \
          X(sd_bus_process) X(sd_bus_close_unref) X(sd_bus_get_unique_name) X(sd_bus_add_filter)   \
              X(sd_bus_add_fallback) X(sd_bus_add_object) X(sd_bus_call_method_async)              \
                  X(sd_bus_add_match_async) X(sd_bus_slot_unref) X(sd_bus_message_is_signal)       \
                      X(sd_bus_message_is_method_call) X(sd_bus_message_is_method_error)           \
                          X(sd_bus_message_get_path) X(sd_bus_message_get_interface)               \
                              X(sd_bus_message_get_member) X(sd_bus_message_read) X(               \
                                  sd_bus_message_enter_container) X(sd_bus_message_exit_container) \
                                  X(sd_bus_message_new_method_return) X(sd_bus_message_new_signal) \
                                      X(sd_bus_message_append) X(sd_bus_message_open_container)    \
                                          X(sd_bus_message_close_container)                        \
                                              X(sd_bus_message_unref) X(sd_bus_send)               \
                                                  X(sd_bus_reply_method_return)

struct SdBus {
#define ORV_SD_BUS_MEMBER(name) decltype(&::name) name = nullptr;
  ORV_SD_BUS_FUNCTIONS(ORV_SD_BUS_MEMBER)
#undef ORV_SD_BUS_MEMBER
  void* library = nullptr;
};

// The library with every function found, or none (not installed, or too old).
std::shared_ptr<const SdBus> LoadSdBus();

}  // namespace orv::a11y
