#include "shell/headless/headless_shell.hpp"

#include <memory>

namespace vellacor::shell {

HeadlessShell::HeadlessShell(Callbacks callbacks, unsigned workers)
    : callbacks_(std::move(callbacks)),
      main_thread_(std::this_thread::get_id()),
      workers_(workers) {}

void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  queued_.notify_all();
}

void HeadlessShell::spawn(std::function<void()> task) { workers_.spawn(std::move(task)); }

bool HeadlessShell::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void HeadlessShell::exit(int status) {
  std::lock_guard lock(mutex_);
  if (!exit_status_) exit_status_ = status;
}

Result<void> HeadlessShell::create_window(const config::WindowDefinition& definition) {
  std::lock_guard lock(mutex_);
  if (windows_.contains(definition.label)) return fail("a window with the same label already exists");
  windows_.emplace(definition.label, Window{definition, definition.visible});
  return {};
}

bool HeadlessShell::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.find(label) != windows_.end();
}

Result<void> HeadlessShell::show_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return fail("window not found");
  found->second.visible = true;
  return {};
}

Result<void> HeadlessShell::hide_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return fail("window not found");
  found->second.visible = false;
  return {};
}

void HeadlessShell::emit(std::string_view event, const Json& payload, std::string_view label) {
  std::lock_guard lock(mutex_);
  events_.push_back(Event{std::string(label), std::string(event), payload});
}

Result<void> HeadlessShell::notify(const std::string& title, const std::string& body) {
  Notifier notifier;
  {
    std::lock_guard lock(mutex_);
    notifications_.push_back(Notification{title, body});
    notifier = notifier_;
  }
  return notifier ? notifier(title, body) : Result<void>{};
}

void HeadlessShell::set_notifier(Notifier notifier) {
  std::lock_guard lock(mutex_);
  notifier_ = std::move(notifier);
}

Result<void> HeadlessShell::start() {
  if (callbacks_.run_event) callbacks_.run_event(RunEvent::Ready);
  return callbacks_.setup ? callbacks_.setup() : Result<void>{};
}

void HeadlessShell::pump() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

bool HeadlessShell::pump_until(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (!queued_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) {
      lock.unlock();
      pump();
      return done();
    }
  }
}

Answer HeadlessShell::invoke(std::string window, std::string command, Json args,
                             std::optional<Bytes> body) {
  auto answer = std::make_shared<std::optional<Answer>>();
  Responder respond = [this, answer](Answer result) {
    post([answer, result = std::move(result)]() mutable {
      if (!*answer) *answer = std::move(result);
    });
  };
  std::string name = command;
  bool handled = callbacks_.command &&
                 callbacks_.command(Call{std::move(command), std::move(args), std::move(body),
                                         std::move(window)},
                                    respond);
  if (!handled) return fail(not_found_sentence(name));
  pump_until([&] { return answer->has_value(); }, std::chrono::hours(1));
  return std::move(**answer);
}

void HeadlessShell::send_window_event(std::string_view label, WindowEvent event) {
  if (callbacks_.window_event) callbacks_.window_event(label, event);
}

void HeadlessShell::send_run_event(RunEvent event) {
  if (callbacks_.run_event) callbacks_.run_event(event);
}

const HeadlessShell::Window* HeadlessShell::window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

std::vector<HeadlessShell::Event> HeadlessShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<HeadlessShell::Notification> HeadlessShell::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

std::optional<int> HeadlessShell::exit_status() const {
  std::lock_guard lock(mutex_);
  return exit_status_;
}

}  // namespace vellacor::shell
