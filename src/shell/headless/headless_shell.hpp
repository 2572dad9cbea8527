#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool always_on_top = false;
    bool buttons_visible = true;
    double width = 0, height = 0;  // logical pixels
    double min_width = 0, min_height = 0;
    int x = 0, y = 0;  // physical pixels
    int drags = 0;
    WebViewHandlers handlers;
  };
  // A panel the program showed, and what it proposed for a save panel.
  struct Panel {
    std::string message;
    std::vector<std::string> buttons;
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
  // Wakes every sleeper and joins the threads it started.
  ~HeadlessShell() override;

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
  void start_thread(std::function<void()> body) override;
  void sleep_for(std::chrono::milliseconds period) override;
  Result<void> set_menu_bar(std::vector<MenuEntry> menus) override;
  Result<void> set_menu_label(std::string_view id, std::string_view label) override;
  Result<void> create_tray(TrayIcon icon) override;
  bool has_tray(std::string_view id) const override;
  bool has_tray_host() const override;
  Result<void> set_tray_item_label(std::string_view id, std::string_view label) override;
  Result<void> set_tray_title(std::string_view id, std::string_view title) override;
  bool run_panel(const std::string& message, const std::vector<std::string>& buttons) override;
  std::optional<std::string> choose_save_path(const std::string& proposed) override;
  Result<void> set_web_view_handlers(std::string_view label, WebViewHandlers handlers) override;
  Result<void> open_url(const std::string& url) override;
  Result<void> close_window(std::string_view label) override;
  Result<void> minimize_window(std::string_view label) override;
  Result<void> set_maximized(std::string_view label, bool maximized) override;
  Result<bool> is_maximized(std::string_view label) override;
  Result<void> set_window_size(std::string_view label, double width, double height) override;
  Result<void> set_window_min_size(std::string_view label, double width, double height) override;
  Result<void> set_window_position(std::string_view label, int x, int y) override;
  Result<void> set_always_on_top(std::string_view label, bool on_top) override;
  Result<void> start_dragging(std::string_view label) override;
  Result<InnerSize> inner_size(std::string_view label) override;
  Result<Bounds> outer_bounds(std::string_view label) override;
  Result<std::optional<Bounds>> work_area(std::string_view label) override;
  Result<void> set_window_buttons(std::string_view label, bool visible) override;

  // The clock that `sleep_for` waits on (on threads started with `start_thread`): it
  // stands still until a test advances it.
  // `advance` wakes the sleepers whose time has come and waits until each has either
  // finished its thread or gone back to sleep.
  void advance(std::chrono::milliseconds period);
  // How far the clock has been advanced since the shell was made.
  std::chrono::milliseconds now() const;
  // Waits for every thread started with `start_thread` to end.
  void join_threads();

  // Scripted answers: panels answer the queued choices in order (the first button when
  // none is queued); save panels answer the queued paths (nothing when none is queued).
  void answer_panels(std::vector<bool> choices);
  void answer_save_panels(std::vector<std::optional<std::string>> paths);
  // The opener fails with this sentence from now on (nothing: it succeeds).
  void fail_opener(std::optional<std::string> error);
  // Whether the desktop has a tray host from now on (it has one at first).
  void set_tray_host(bool present);
  // Label changes fail with this sentence from now on (nothing: they succeed).
  void fail_labels(std::optional<std::string> error);
  // Whether `start_thread` fails from now on, as when the system has no thread to spare.
  void refuse_threads(bool refused);

  // What the page of a window does: its alert and confirm, and a download it starts. A
  // download answers the path its handler chose, or nothing when it was refused; its end
  // names it by that path.
  void page_alert(std::string_view label, const std::string& message);
  std::optional<bool> page_confirm(std::string_view label, const std::string& message);
  std::optional<std::string> page_download(std::string_view label, const std::string& url,
                                           const std::string& proposed);
  void finish_download(std::string_view label, const std::string& destination, bool success);

  std::vector<MenuEntry> menu_bar() const;
  // The label of a menu-bar entry or tray item by identifier; empty when there is none.
  std::string label_of(std::string_view id) const;
  std::optional<TrayIcon> tray() const;
  std::vector<Panel> panels() const;
  std::vector<std::string> save_proposals() const;
  std::vector<std::string> opened_urls() const;

  // Reports the event loop as ready: runs the setup step. Answers its error.
  Result<void> start();
  // Runs every task queued for the main loop so far, and the ones they queue.
  void pump();
  // Pumps until `done` answers true or `timeout` passes; answers `done()`.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Sends one call as the page of `window` would and pumps until it is answered.
  Answer invoke(std::string window, std::string command, Json args = Json::object(),
                std::optional<Bytes> body = std::nullopt);
  Answer invoke(Call call);
  void send_window_event(std::string_view label, WindowEvent event);
  // The user chooses an item of the menu bar or the tray menu.
  void select_menu_item(std::string_view id);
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
  std::vector<MenuEntry> menu_bar_;
  std::optional<TrayIcon> tray_;
  std::map<std::string, std::string, std::less<>> labels_;
  std::deque<bool> panel_answers_;
  std::deque<std::optional<std::string>> save_answers_;
  std::vector<Panel> panels_;
  std::vector<std::string> save_proposals_;
  std::vector<std::string> opened_urls_;
  std::optional<std::string> opener_error_;
  std::optional<std::string> label_error_;
  bool threads_refused_ = false;
  bool tray_host_ = true;
  // The stepped clock and the threads that sleep on it.
  std::chrono::milliseconds now_{0};
  std::multiset<std::chrono::milliseconds> sleepers_;  // when each sleeper wakes
  int awake_threads_ = 0;
  bool stopping_ = false;
  std::condition_variable clock_moved_;
  std::condition_variable sleepers_changed_;
  std::vector<std::thread> threads_;
  std::optional<int> exit_status_;
  WorkerPool workers_;  // last: joined before the queue it posts to goes away
};

}  // namespace vellacor::shell
