/*
 * Runs queued tasks on threads that all loop in work, sharing the queue and the stop flag under
 * one mutex. A spawn wakes one thread; destruction wakes them all and joins them.
 */
#include "shell/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace vellacor::shell {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker between testing its condition and sleeping cannot miss the
    // wake-up.
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Woken with an empty queue means stopping; while tasks remain, the flag alone ends no
      // thread.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A task must not take the pool down with it; callers answer their own failures.
    try {
      // Runs with the lock released, so a task may itself call spawn.
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "vellacor: worker task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "vellacor: worker task failed\n");
    }
  }
}

}  // namespace vellacor::shell
