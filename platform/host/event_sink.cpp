/*
 * Handlers stay in the order they were bound and a call runs the first whose name matches, so a
 * later duplicate is never reached.
 */
#include "platform/host/event_sink.h"

#include "platform/model/names.h"

namespace orv::host {

bool EventSink::CallHandler(std::string_view handler_name) {
  for (auto& [name, handler] : handlers_) {
    if (model::SameName(name, handler_name)) {
      handler();
      return true;
    }
  }
  return false;
}

void EventSink::Bind(std::string handler_name, std::function<void()> handler) {
  handlers_.emplace_back(std::move(handler_name), std::move(handler));
}

}  // namespace orv::host
