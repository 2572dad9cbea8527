#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace vellacor::widget {

// A value behind a mutual-exclusion lock that is marked damaged when a holder leaves its
// scope because an exception is propagating: the value may be half-changed, so every later
// taker is turned away for the rest of the process's life.
template <class T>
class Guarded {
 public:
  // Access to the value while the lock is held; the lock is given back when it is destroyed.
  class Hold {
   public:
    Hold(Hold&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), exceptions_(other.exceptions_) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold() {
      if (owner_ == nullptr) return;
      // More exceptions in flight than when the lock was taken: the holder is unwinding.
      if (std::uncaught_exceptions() > exceptions_) owner_->damaged_ = true;
      owner_->mutex_.unlock();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Guarded;
    explicit Hold(Guarded& owner) : owner_(&owner), exceptions_(std::uncaught_exceptions()) {}
    Guarded* owner_;
    int exceptions_;
  };

  Guarded() = default;
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Waits for the lock; answers nothing when it is damaged.
  std::optional<Hold> take() {
    mutex_.lock();
    if (damaged_) {
      mutex_.unlock();
      return std::nullopt;
    }
    return Hold(*this);
  }

 private:
  std::mutex mutex_;
  bool damaged_ = false;  // read and written only while mutex_ is held
  T value_{};             // guarded by mutex_
};

}  // namespace vellacor::widget
