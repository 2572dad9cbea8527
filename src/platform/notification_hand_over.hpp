#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/result.hpp"

namespace vellacor::platform {

// Hands notifications to a notification server on a thread of its own, so that a server
// that hangs cannot hold up the caller (the reminder thread holds its lock while it hands
// over). A hand-over waits at most `patience` for the server's answer, and only when no
// earlier notification is still on its way; otherwise it is queued and succeeds at once.
// Past `backlog` queued notifications, a hand-over fails.
class NotificationHandOver {
 public:
  using Send = std::function<Result<void>(const std::string& title, const std::string& body)>;

  NotificationHandOver(Send send, std::chrono::milliseconds patience, std::size_t backlog);
  // The thread finishes the notification it is sending, if any, and ends.
  ~NotificationHandOver();
  NotificationHandOver(const NotificationHandOver&) = delete;
  NotificationHandOver& operator=(const NotificationHandOver&) = delete;

  Result<void> hand_over(const std::string& title, const std::string& body);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds patience_;
  std::size_t backlog_;
};

}  // namespace vellacor::platform
