#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/shell.hpp"
#include "shell/worker_pool.hpp"

namespace vellacor::shell {

// The shell without a display: windows are records, the main loop is a queue that the
// owner pumps on the thread that created the shell, and `exit` records its status instead
// of ending the process. Tests and vellacor-cmd drive the program through it.
class HeadlessShell final : public Shell {
 public:
  struct Window {
    config::WindowDefinition definition;
    bool visible = false;
  };
  struct Event {
    std::string label;  // empty: sent to every window
    std::string name;
    Json payload;
  };
  struct Notification {
    std::string title;
    std::string body;
  };
  using Notifier = std::function<Result<void>(const std::string& title, const std::string& body)>;

  explicit HeadlessShell(Callbacks callbacks, unsigned workers = 4);

  void post(std::function<void()> task) override;
  void spawn(std::function<void()> task) override;
  bool on_main_thread() const override;
  void exit(int status) override;
  Result<void> create_window(const config::WindowDefinition& definition) override;
  bool has_window(std::string_view label) const override;
  Result<void> show_window(std::string_view label) override;
  Result<void> hide_window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload, std::string_view label = {}) override;
  // Records the notification and answers success, or hands it to the notifier when one
  // is set (vellacor-cmd sets the desktop's; tests set failing or slow ones).
  Result<void> notify(const std::string& title, const std::string& body) override;
  void set_notifier(Notifier notifier);

  // Reports the event loop as ready: runs the setup step. Answers its error.
  Result<void> start();
  // Runs every task queued for the main loop so far, and the ones they queue.
  void pump();
  // Pumps until `done` answers true or `timeout` passes; answers `done()`.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Sends one call as the page of `window` would and pumps until it is answered.
  Answer invoke(std::string window, std::string command, Json args = Json::object(),
                std::optional<Bytes> body = std::nullopt);
  void send_window_event(std::string_view label, WindowEvent event);
  void send_run_event(RunEvent event);

  const Window* window(std::string_view label) const;
  std::vector<Event> events() const;
  std::vector<Notification> notifications() const;
  std::optional<int> exit_status() const;

 private:
  Callbacks callbacks_;
  std::thread::id main_thread_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, Window, std::less<>> windows_;
  std::vector<Event> events_;
  std::vector<Notification> notifications_;
  Notifier notifier_;
  std::optional<int> exit_status_;
  WorkerPool workers_;  // last: joined before the queue it posts to goes away
};

}  // namespace vellacor::shell
