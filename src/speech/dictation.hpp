#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/session.hpp"
#include "speech/speech_state.hpp"

namespace vellacor::speech {

// The longest language tag a start accepts, in UTF-8 bytes.
inline constexpr std::size_t kMaxLocaleBytes = 35;

// Opens a dictation session for `locale` and answers its number. A newer start ends the
// running session; a start that loses to a newer start or a cancel answers "cancelled".
// `mode` is "online" (also when absent) or "offline"; both use the on-device recognizer.
Outcome<std::uint64_t> speech_start(SpeechState& state, std::string_view locale,
                                    const std::optional<std::string>& mode);

// Ends the running session (only if it has number `session`, when given) and answers the
// recognised phrases or the code the session recorded.
Outcome<std::vector<std::string>> speech_stop(SpeechState& state,
                                              std::optional<std::uint64_t> session);

// Cancels session `session` and every older one (every session so far without a number),
// including starts that are still opening. Never fails for lack of a session.
Outcome<void> speech_cancel(SpeechState& state, std::optional<std::uint64_t> session);

// There are no speech settings to open on this platform: every page answers "unavailable".
Outcome<void> open_speech_settings(std::string_view page);

}  // namespace vellacor::speech
