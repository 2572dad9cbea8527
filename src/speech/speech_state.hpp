#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "speech/gstreamer_layer.hpp"
#include "speech/session.hpp"

namespace vellacor::speech {

// The dictation that is running, under its session number.
struct Active {
  std::uint64_t number = 0;
  std::unique_ptr<Session> session;
};

// State of dictation: the recognizer, the running session, and the counters of sessions
// started and cancelled. A start's number is `started` after its increment; a session at
// or below `cancelled_through` never becomes active. Both counters only grow.
struct SpeechState {
  explicit SpeechState(std::unique_ptr<RecognizerLayer> recognizer = make_gstreamer_layer())
      : layer(std::move(recognizer)) {}

  std::unique_ptr<RecognizerLayer> layer;
  std::mutex lock;
  std::optional<Active> active;  // guarded by `lock`
  std::atomic<std::uint64_t> started{0};
  std::atomic<std::uint64_t> cancelled_through{0};
};

}  // namespace vellacor::speech
