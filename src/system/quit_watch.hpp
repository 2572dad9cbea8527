#pragma once

#include <atomic>
#include <cstdint>

namespace vellacor::system {

// Quit requests made from the menu or the tray, and how many of them the page has
// answered by starting to close. Two counters, no lock.
struct QuitWatch {
  std::atomic<std::uint64_t> requested{0};
  std::atomic<std::uint64_t> answered{0};
};

}  // namespace vellacor::system
