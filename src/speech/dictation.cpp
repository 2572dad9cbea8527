/*
 * Starts, stops and cancels the dictation session held in the single slot of SpeechState. The lock
 * guards the slot, while two counters, the latest number started and the highest number cancelled,
 * settle whether a start may fill it. Sessions leave the slot under the lock and end after its
 * release.
 */
#include "speech/dictation.hpp"

#include <algorithm>
#include <utility>

namespace vellacor::speech {
namespace {

std::optional<Active> take_active_locked(SpeechState& state) {
  // Moving from an optional leaves it engaged, so the exchange is what empties the slot.
  return std::exchange(state.active, std::nullopt);
}

// Takes the running session out of the slot, under the lock.
std::optional<Active> take_active(SpeechState& state) {
  std::lock_guard guard(state.lock);
  return take_active_locked(state);
}

}  // namespace

Outcome<std::uint64_t> speech_start(SpeechState& state, std::string_view locale,
                                    const std::optional<std::string>& mode) {
  if (locale.empty() || locale.size() > kMaxLocaleBytes) return std::unexpected("unavailable");
  if (mode && *mode != "online" && *mode != "offline") return std::unexpected("unavailable");
  // Numbered before the slow opening, so a newer start or a cancel can overtake this one.
  const std::uint64_t number = ++state.started;
  try {
    // A newer start always wins: the running session ends first, outside the lock.
    take_active(state).reset();
    auto opened = Session::start(*state.layer, std::string(locale));
    if (!opened) return std::unexpected(opened.error());
    std::unique_ptr<Session> ended;
    bool won;
    {
      std::lock_guard guard(state.lock);
      // If start 2 arrives while 1 is opening, started is 2 and 1 loses; a cancel through 1 beats
      // it too.
      won = state.started.load() == number && state.cancelled_through.load() < number;
      if (won) {
        if (state.active) ended = std::move(state.active->session);
        state.active = Active{number, std::move(*opened)};
      } else {
        ended = std::move(*opened);
      }
    }
    // The losing session, or one found in the slot, ends outside the lock.
    ended.reset();
    if (!won) return std::unexpected("cancelled");
    return number;
  } catch (...) {
    return std::unexpected("unavailable");
  }
}

Outcome<std::vector<std::string>> speech_stop(SpeechState& state,
                                              std::optional<std::uint64_t> session) {
  try {
    std::unique_ptr<Session> taken;
    {
      std::lock_guard guard(state.lock);
      // A number that does not match leaves the running session untouched.
      if (!state.active || (session && state.active->number != *session)) {
        return std::unexpected("unavailable");
      }
      taken = std::move(state.active->session);
      state.active.reset();
    }
    return Session::stop(std::move(taken));
  } catch (...) {
    return std::unexpected("unavailable");
  }
}

Outcome<void> speech_cancel(SpeechState& state, std::optional<std::uint64_t> session) {
  const std::uint64_t started = state.started.load();
  // Capped at what has started: after 3 starts, cancelling 9 marks 3, so start 4 can still win.
  const std::uint64_t target = session ? std::min(*session, started) : started;
  auto through = state.cancelled_through.load();
  // The mark only rises. A failed exchange reloads through, and the loop ends once another cancel
  // has reached the target.
  while (through < target && !state.cancelled_through.compare_exchange_weak(through, target)) {
  }
  try {
    std::optional<Active> taken;
    {
      std::lock_guard guard(state.lock);
      // The mark is raised before this look at the slot: a start that filled it earlier is found
      // here, and a later one sees the mark.
      if (state.active && state.active->number <= target) taken = take_active_locked(state);
    }
    return {};
  } catch (...) {
    return std::unexpected("unavailable");
  }
}

Outcome<void> open_speech_settings(std::string_view) {
  return std::unexpected("unavailable");
}

}  // namespace vellacor::speech
