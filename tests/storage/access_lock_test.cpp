/*
 * Checks who may take the storage lock after each way a holder can end. A hold gives the lock back
 * when it is destroyed; ending by an exception breaks the lock for good, while a second thread
 * simply waits for a normal release.
 */
#include "storage/access_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vellacor::storage {
namespace {

void hold_and_throw(AccessLock& lock) {
  auto hold = lock.take();
  ASSERT_TRUE(hold.has_value());
  // The hold is destroyed by this exception's unwinding, which is what breaks the lock.
  throw std::runtime_error("holder failed");
}

TEST(StorageAccessLock, IsTakenAgainAfterANormalRelease) {
  AccessLock lock;
  { ASSERT_TRUE(lock.take().has_value()); }
  EXPECT_TRUE(lock.take().has_value());
}

TEST(StorageAccessLock, HolderEndingByExceptionBreaksItForEveryLaterTaker) {
  AccessLock lock;
  EXPECT_THROW(hold_and_throw(lock), std::runtime_error);
  // Two rounds show that a refused take does not repair the lock.
  for (int taker = 0; taker < 2; ++taker) {
    auto hold = lock.take();
    ASSERT_FALSE(hold.has_value());
    EXPECT_EQ(hold.error(), "Storage lock failed.");
  }
}

// A lock taken and given back normally by code that runs while another exception unwinds
// (a destructor) stays whole: only a holder that is itself unwinding breaks it.
TEST(StorageAccessLock, NormalReleaseDuringUnrelatedUnwindingKeepsItWhole) {
  AccessLock lock;
  struct UsesLockOnTheWayOut {
    AccessLock& lock;
    // The hold is a temporary, taken and destroyed within this statement, so the same exception is
    // in flight at both moments.
    ~UsesLockOnTheWayOut() { (void)lock.take(); }
  };
  try {
    UsesLockOnTheWayOut user{lock};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(lock.take().has_value());
}

TEST(StorageAccessLock, SecondTakerWaitsForTheHolder) {
  AccessLock lock;
  std::atomic<bool> second_has_it = false;
  // Declared outside the block so that the join comes after the hold is gone; joining inside would
  // deadlock.
  std::thread second;
  {
    auto hold = lock.take();
    ASSERT_TRUE(hold.has_value());
    second = std::thread([&] {
      auto later = lock.take();
      second_has_it = later.has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(second_has_it);
  }
  second.join();
  EXPECT_TRUE(second_has_it);
}

}  // namespace
}  // namespace vellacor::storage
