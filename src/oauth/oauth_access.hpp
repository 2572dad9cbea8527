#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vellacor::oauth {

// State of the browser sign-in listener: whether a sign-in is waiting, and a generation
// number that tells a waiting listener it was superseded.
struct OAuthAccess {
  std::mutex lock;
  bool busy = false;  // guarded by `lock`
  std::atomic<std::uint64_t> generation{0};
};

}  // namespace vellacor::oauth
