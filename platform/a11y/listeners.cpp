/*
 * Keeps a list of bus names with the events they asked for, and matches an event about to be sent
 * against it. Both spellings are normalised at the moment of comparing, so the list holds them as
 * the clients wrote them.
 */
#include "platform/a11y/listeners.h"

#include <algorithm>
#include <cctype>

namespace orv::a11y {
namespace {

// Lower case, without the dashes and underscores that tell the spellings apart, in its
// up to three colon-separated parts.
std::vector<std::string> Parts(std::string_view event) {
  std::vector<std::string> parts(1);
  for (const char c : event) {
    if (c == ':') {
      parts.emplace_back();
    } else if (c != '-' && c != '_') {
      parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return parts;
}

bool Covers(std::string_view listened, std::string_view event) {
  const std::vector<std::string> want = Parts(listened);
  const std::vector<std::string> have = Parts(event);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].empty()) continue;
    // Only the listener's parts are compared: "object:text-changed" covers
    // "object:text-changed:insert", but not the other way round.
    if (i >= have.size() || want[i] != have[i]) return false;
  }
  return true;
}

}  // namespace

void Listeners::Add(std::string bus, std::string event) {
  listeners_.emplace_back(std::move(bus), std::move(event));
}

void Listeners::Remove(std::string_view bus, std::string_view event) {
  // Takes out one entry, in the spelling it was added with, so a client registered twice is still
  // heard.
  const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const auto& l) { return l.first == bus && l.second == event; });
  if (it != listeners_.end()) listeners_.erase(it);
}

bool Listeners::Wanted(std::string_view event) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const auto& l) { return Covers(l.second, event); });
}

}  // namespace orv::a11y
