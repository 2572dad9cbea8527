#pragma once

#include <atomic>
#include <cstdint>

#include "widget/guarded.hpp"

namespace vellacor::oauth {

// State of the browser sign-in listener: whether a sign-in is waiting, and a generation
// number that tells a waiting listener it was superseded. Every start and every cancel
// raises the generation by one; the listener reads it without the lock at every poll.
struct OAuthAccess {
  widget::Guarded<bool> busy;
  std::atomic<std::uint64_t> generation{0};
};

}  // namespace vellacor::oauth
