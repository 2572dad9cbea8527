#include "platform/notification_hand_over.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <semaphore>
#include <vector>

namespace vellacor::platform {
namespace {

using namespace std::chrono_literals;

// A notification server the test controls: it answers each notification once the test
// lets it, with the answer the test chose.
struct ScriptedServer {
  std::counting_semaphore<> answers{0};
  std::counting_semaphore<> started{0};
  std::counting_semaphore<> finished{0};
  std::mutex mutex;
  std::vector<std::string> received;
  Result<void> answer;

  static NotificationHandOver::Send send(std::shared_ptr<ScriptedServer> server) {
    return [server](const std::string& title, const std::string&) {
      server->started.release();
      server->answers.acquire();
      std::lock_guard lock(server->mutex);
      server->received.push_back(title);
      server->finished.release();
      return server->answer;
    };
  }
};

TEST(ReminderNotificationHandOver, PassesOnTheServersTimelyAnswer) {
  auto server = std::make_shared<ScriptedServer>();
  server->answers.release(2);
  NotificationHandOver hand_over(ScriptedServer::send(server), 10s, 4);
  EXPECT_TRUE(hand_over.hand_over("a", "b"));
  server->answer = fail("refused");
  auto refused = hand_over.hand_over("c", "d");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "refused");
}

TEST(ReminderNotificationHandOver, ASlowServerDoesNotHoldTheCaller) {
  auto server = std::make_shared<ScriptedServer>();
  NotificationHandOver hand_over(ScriptedServer::send(server), 10ms, 2);
  EXPECT_TRUE(hand_over.hand_over("first", ""));  // waits 10 ms for an answer, then goes on
  server->started.acquire();
  EXPECT_TRUE(hand_over.hand_over("second", ""));  // the server is busy: queued at once
  EXPECT_TRUE(hand_over.hand_over("third", ""));
  auto full = hand_over.hand_over("fourth", "");
  EXPECT_FALSE(full);

  // Once the server recovers it gets the queued ones, in order.
  server->answers.release(3);
  for (int i = 0; i < 3; ++i) server->finished.acquire();
  std::lock_guard lock(server->mutex);
  EXPECT_EQ(server->received, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
}  // namespace vellacor::platform
