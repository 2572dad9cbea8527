/*
 * Sends notifications from one detached thread, so the caller's wait for an answer has a limit. A
 * hand-over queues a job under the mutex and wakes the thread, which sends jobs in order with the
 * mutex released. The job's outcome slot is shared by both sides, so a caller that stops waiting
 * leaves the thread a valid place to write. The thread also co-owns the state, which therefore
 * outlives the owner while a send is still running.
 */
#include "platform/notification_hand_over.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace vellacor::platform {

struct NotificationHandOver::Shared {
  struct Job {
    std::string title;
    std::string body;
    std::shared_ptr<std::optional<Result<void>>> outcome;
  };

  explicit Shared(Send send) : send(std::move(send)) {}

  // Runs on the sending thread until the owner goes away.
  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      // Closing does not discard the queue: jobs already in it are still sent, and the thread ends
      // once it is empty.
      queued.wait(lock, [this] { return closed || !jobs.empty(); });
      if (jobs.empty()) return;
      Job job = std::move(jobs.front());
      jobs.pop_front();
      // Set under the same lock as the pop, so a hand-over cannot find the queue empty and take
      // the thread for idle during a send.
      sending = true;
      lock.unlock();
      Result<void> outcome = send(job.title, job.body);
      lock.lock();
      sending = false;
      *job.outcome = std::move(outcome);
      answered.notify_all();
    }
  }

  const Send send;
  std::mutex mutex;
  std::condition_variable queued;
  std::condition_variable answered;
  std::deque<Job> jobs;
  bool sending = false;
  bool closed = false;
};

NotificationHandOver::NotificationHandOver(Send send, std::chrono::milliseconds patience,
                                           std::size_t backlog)
    : shared_(std::make_shared<Shared>(std::move(send))), patience_(patience), backlog_(backlog) {
  std::thread([shared = shared_] { shared->run(); }).detach();
}

NotificationHandOver::~NotificationHandOver() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
  }
  shared_->queued.notify_all();
}

Result<void> NotificationHandOver::hand_over(const std::string& title, const std::string& body) {
  std::unique_lock lock(shared_->mutex);
  // Must be read before the push below, which would make the queue non-empty.
  const bool idle = !shared_->sending && shared_->jobs.empty();
  // The job being sent does not count: with a backlog of 2, one sending and two waiting, the next
  // is refused.
  if (shared_->jobs.size() >= backlog_) return fail("The notification server is not answering.");
  auto outcome = std::make_shared<std::optional<Result<void>>>();
  shared_->jobs.push_back({title, body, outcome});
  shared_->queued.notify_one();
  // A server still busy with an earlier notification gets this one when it is ready.
  if (!idle) return {};
  // Waiting releases the mutex, which the thread needs to take the job. The test looks at this
  // job's own slot, since an answer wakes all waiters.
  if (!shared_->answered.wait_for(lock, patience_, [&] { return outcome->has_value(); })) {
    return {};  // handed over; the server is slow to answer
  }
  return std::move(**outcome);
}

}  // namespace vellacor::platform
