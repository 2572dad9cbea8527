#pragma once

#include <exception>
#include <mutex>
#include <utility>

#include "app/result.hpp"

namespace vellacor::storage {

// A process-wide mutual-exclusion lock that guards no data of its own but serialises work on
// stored files. A holder that leaves its scope because an exception is propagating may have
// left those files half-handled, so the lock is then marked broken for the rest of the
// process's life: every later taker gives it back at once and fails.
class AccessLock {
 public:
  // Proof of holding the lock; the lock is given back when the hold is destroyed.
  class Hold {
   public:
    Hold(Hold&& other) noexcept
        : lock_(std::exchange(other.lock_, nullptr)), exceptions_(other.exceptions_) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
      if (lock_ == nullptr) return;
      // More exceptions in flight than when the lock was taken: the holder is unwinding.
      if (std::uncaught_exceptions() > exceptions_) lock_->broken_ = true;
      lock_->mutex_.unlock();
    }

   private:
    friend class AccessLock;
    explicit Hold(AccessLock& lock) : lock_(&lock), exceptions_(std::uncaught_exceptions()) {}
    AccessLock* lock_;
    int exceptions_;
  };

  AccessLock() = default;
  AccessLock(const AccessLock&) = delete;
  AccessLock& operator=(const AccessLock&) = delete;

  // Waits for the lock; answers "Storage lock failed." when it is broken.
  Result<Hold> take() {
    mutex_.lock();
    if (broken_) {
      mutex_.unlock();
      return fail("Storage lock failed.");
    }
    return Hold(*this);
  }

 private:
  std::mutex mutex_;
  bool broken_ = false;  // read and written only while mutex_ is held
};

}  // namespace vellacor::storage
