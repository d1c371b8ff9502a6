/*
 * Compares the text shown now with the text kept under its key, and decides whether the change is
 * told, noted or held back.
 */
#include "platform/a11y/pacing.h"

namespace orv::a11y {

std::optional<std::string> Pacing::Change(const std::string& key, const std::string& text,
                                          Clock::time_point now, bool heard) {
  const auto [it, first] = told_.try_emplace(key, Told{text, std::nullopt});
  Told& told = it->second;
  // What it showed when the bridge came is no change.
  if (first || text == told.text) return std::nullopt;
  if (!heard) {
    told.text = text;
    return std::nullopt;
  }
  if (told.at && now < *told.at + kSpacing) {
    // The kept text stays, so nothing is lost: told at 0 ms, a change at 400 is due at 900.
    const Clock::time_point due = *told.at + kSpacing;
    if (!next_ || due < *next_) next_ = due;
    return std::nullopt;
  }
  std::string before = std::move(told.text);
  told = {text, now};
  return before;
}

}  // namespace orv::a11y
