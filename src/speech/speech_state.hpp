#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vellacor::speech {

// State of dictation: the active session's number, and the counters of sessions started
// and cancelled. Dictation is not available on this platform, so nothing starts one; the
// object keeps its place among the shared state objects.
struct SpeechState {
  std::mutex lock;
  std::optional<std::uint64_t> active;  // guarded by `lock`
  std::atomic<std::uint64_t> started{0};
  std::atomic<std::uint64_t> cancelled_through{0};
};

}  // namespace vellacor::speech
