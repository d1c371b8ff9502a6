#pragma once
// How often a control's text changes are told: at most once a second a control, however
// often it redraws; a change sooner is held back and told when the second is up, with the
// text it has by then. Nobody listening, a change is only noted.

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace orv::a11y {

class Pacing {
 public:
  using Clock = std::chrono::steady_clock;
  // A tick comes a few milliseconds early or late on the monotonic clock, so a change that
  // far short of the second is still the next second's, not one to hold back (and wake up
  // again for).
  static constexpr auto kSpacing = std::chrono::milliseconds(900);

  // The text the control (by its key) shows now. The text before, when it is to be told now
  // of the change from it; none when it is not (unchanged, first seen, nobody listening, or
  // held back: then Next() says when to look again).
  std::optional<std::string> Change(const std::string& key, const std::string& text,
                                    Clock::time_point now, bool heard);
  // Called before the controls of one round are looked at.
  void StartRound() { next_.reset(); }
  std::optional<Clock::time_point> Next() const { return next_; }

 private:
  struct Told {
    std::string text;
    std::optional<Clock::time_point> at;
  };
  std::map<std::string, Told> told_;
  std::optional<Clock::time_point> next_;
};

}  // namespace orv::a11y
