/*
 * Plays the desktop in memory: what the program asks for becomes records that a driver reads back,
 * while the driver acts as the user, the page and the clock. Work for the main thread enters
 * through post, waits in queue_ and runs when the owner calls pump, pump_until or invoke. One
 * non-recursive mutex guards the records, the queue and the clock, so tasks, callbacks, the
 * notifier and page handlers run after it is released. Threads made by start_thread sleep on now_,
 * which moves only in advance.
 */
#include "shell/headless/headless_shell.hpp"

#include <algorithm>
#include <memory>
#include <system_error>

namespace vellacor::shell {

// The constructing thread becomes the main thread that on_main_thread compares against, so the
// shell must be made on the thread that will pump it.
HeadlessShell::HeadlessShell(Callbacks callbacks, unsigned workers)
    : callbacks_(std::move(callbacks)),
      main_thread_(std::this_thread::get_id()),
      workers_(workers) {}

// May be called from any thread; the notification wakes a pump_until that is waiting on an empty
// queue.
void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  queued_.notify_all();
}

void HeadlessShell::spawn(std::function<void()> task) {
  workers_.spawn(std::move(task));
}

bool HeadlessShell::on_main_thread() const {
  return std::this_thread::get_id() == main_thread_;
}

void HeadlessShell::exit(int status) {
  std::lock_guard lock(mutex_);
  // The first status stays: exit(3) followed by exit(0) leaves 3.
  if (!exit_status_) exit_status_ = status;
}

Result<void> HeadlessShell::create_window(const config::WindowDefinition& definition) {
  std::lock_guard lock(mutex_);
  if (windows_.contains(definition.label))
    return fail("a window with the same label already exists");
  // The sizes are copied out of the definition because later size changes touch only these fields;
  // `definition` keeps the values the window was created with.
  Window window{definition, definition.visible};
  window.width = definition.width;
  window.height = definition.height;
  window.min_width = definition.min_width;
  window.min_height = definition.min_height;
  windows_.emplace(definition.label, std::move(window));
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
  found->second.minimized = false;
  found->second.focused = true;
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
  // The label is not checked against windows_, so an event for an unknown window is recorded too.
  events_.push_back(Event{std::string(label), std::string(event), payload});
}

Result<void> HeadlessShell::notify(const std::string& title, const std::string& body) {
  // The notifier is copied under the lock and called without it, so a slow one does not block
  // other threads and one that calls back into the shell does not deadlock. The notification stays
  // recorded even when the notifier fails.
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

// Ready is reported before setup runs, and only the setup step can make this fail.
Result<void> HeadlessShell::start() {
  if (callbacks_.run_event) callbacks_.run_event(RunEvent::Ready);
  return callbacks_.setup ? callbacks_.setup() : Result<void>{};
}

// Each task is moved out of the queue and run with the lock released, so it can post more. Those
// run in the same call, which returns only once it finds the queue empty.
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

// `done` is tested after each pump, and between pumps the thread sleeps until a task is queued. A
// condition that another thread makes true without posting anything is therefore noticed only at
// the next task or at the timeout.
bool HeadlessShell::pump_until(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    // False means the deadline passed with the queue still empty. The lock is released before the
    // last pump because pump takes the same mutex.
    if (!queued_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) {
      lock.unlock();
      pump();
      return done();
    }
  }
}

Answer HeadlessShell::invoke(std::string window, std::string command, Json args,
                             std::optional<Bytes> body) {
  return invoke(Call{std::move(command), std::move(args), std::move(body), std::move(window)});
}

// The responder may run on any thread: it posts the answer to the queue, so the slot is written by
// the pumping thread and needs no lock of its own. The slot is shared with the responder, so it
// lives as long as either side needs it, and only the first answer is stored.
Answer HeadlessShell::invoke(Call call) {
  auto answer = std::make_shared<std::optional<Answer>>();
  Responder respond = [this, answer](Answer result) {
    post([answer, result = std::move(result)]() mutable {
      if (!*answer) *answer = std::move(result);
    });
  };
  // The name is copied first because `call` is moved into the callback, and the failure sentence
  // still needs it.
  std::string name = call.command;
  bool handled = callbacks_.command && callbacks_.command(std::move(call), respond);
  if (!handled) return fail(not_found_sentence(name));
  pump_until([&] { return answer->has_value(); }, std::chrono::hours(1));
  Answer result = std::move(**answer);
  // A page receives the bytes of an answer kept in a sealed file; so does the caller here.
  if (auto* sealed = result ? std::get_if<SealedBytes>(&*result) : nullptr) {
    // A file that cannot be read turns the answer into that read's error.
    auto bytes = sealed->read();
    if (!bytes) return fail(bytes.error());
    result = Payload{std::move(*bytes)};
  }
  // A page receives the value of an answer given as text; so does the caller here.
  if (auto* text = result ? std::get_if<JsonText>(&*result) : nullptr) {
    result = Payload{Json::parse(text->text)};
  }
  return result;
}

// callbacks_ is not changed after construction, so it is read without the lock, and the callback
// is free to call the shell's own methods.
void HeadlessShell::send_window_event(std::string_view label, WindowEvent event) {
  if (callbacks_.window_event) callbacks_.window_event(label, event);
}

void HeadlessShell::select_menu_item(std::string_view id) {
  if (callbacks_.menu) callbacks_.menu(id);
}

void HeadlessShell::send_run_event(RunEvent event) {
  if (callbacks_.run_event) callbacks_.run_event(event);
}

// The pointer stays valid for the shell's lifetime: no method removes a window, and adding to a
// std::map does not move its other entries.
const HeadlessShell::Window* HeadlessShell::window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

// Returns a copy, as the other list getters do, so the caller can walk it while other threads go
// on recording.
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

// Menus, tray, panels, the opener, window operations and the stepped clock.
namespace vellacor::shell {
namespace {

// Searches depth first, testing an entry before its submenu, so the first match in menu order wins
// when an id occurs twice. The result points into `entries`, and callers use it only while they
// hold the lock that guards them.
const MenuEntry* find_entry(const std::vector<MenuEntry>& entries, std::string_view id) {
  for (const auto& entry : entries) {
    if (entry.id == id) return &entry;
    if (auto* found = find_entry(entry.entries, id)) return found;
  }
  return nullptr;
}

}  // namespace

// Once stopping_ is set, current and later sleeps return at once whatever the clock says. The join
// still waits for each body to return by itself, so a looping body needs its own reason to end.
HeadlessShell::~HeadlessShell() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  clock_moved_.notify_all();
  join_threads();
}

void HeadlessShell::start_thread(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  if (threads_refused_) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  // Counted here and not in the new thread, so that advance cannot find zero awake threads before
  // the new one has begun to run.
  ++awake_threads_;
  threads_.emplace_back([this, body = std::move(body)] {
    body();
    std::lock_guard done(mutex_);
    --awake_threads_;
    sleepers_changed_.notify_all();
  });
}

// Only for threads made by start_thread, because it takes the caller out of awake_threads_, where
// only those are counted. The wake time is fixed on entry: a sleep of 50 ms begun at 100 ms ends
// once now_ reaches 150 ms.
void HeadlessShell::sleep_for(std::chrono::milliseconds period) {
  std::unique_lock lock(mutex_);
  auto wake = now_ + period;
  // Sleepers due at the same moment each have their own entry, and erasing by iterator removes
  // just this one.
  auto entry = sleepers_.insert(wake);
  --awake_threads_;
  sleepers_changed_.notify_all();
  clock_moved_.wait(lock, [&] { return stopping_ || now_ >= wake; });
  // The entry goes and the thread counts as awake again under one lock, so advance cannot see the
  // state between the two.
  sleepers_.erase(entry);
  ++awake_threads_;
}

// The clock moves in one jump, not step by step. A thread that sleeps 100 ms in a loop from time 0
// wakes once on advance(250 ms), sees 250 ms and sleeps again until 350 ms. Must not be called
// from a thread made by start_thread, which would count as awake and wait for itself.
void HeadlessShell::advance(std::chrono::milliseconds period) {
  std::unique_lock lock(mutex_);
  // Zero awake threads is not enough: after the jump, a due sleeper is still counted as asleep
  // until it gets to run. Its entry stays in sleepers_ with a time no later than now_, and the
  // second test waits for that to go.
  auto settled = [this] {
    return awake_threads_ == 0 && (sleepers_.empty() || *sleepers_.begin() > now_);
  };
  // Threads just started fall asleep at the time they were started.
  sleepers_changed_.wait(lock, settled);
  now_ += period;
  clock_moved_.notify_all();
  sleepers_changed_.wait(lock, settled);
}

std::chrono::milliseconds HeadlessShell::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

// The threads are swapped out and joined without the lock, because each one needs the mutex to
// finish. A second call finds the list empty and returns at once.
void HeadlessShell::join_threads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread.join();
}

Result<void> HeadlessShell::set_menu_bar(std::vector<MenuEntry> menus) {
  std::lock_guard lock(mutex_);
  menu_bar_ = std::move(menus);
  return {};
}

Result<void> HeadlessShell::set_menu_label(std::string_view id, std::string_view label) {
  std::lock_guard lock(mutex_);
  // The scripted error is tested first, so it is answered even for an id that does not exist.
  if (label_error_) return fail(*label_error_);
  if (!find_entry(menu_bar_, id)) return fail("menu item not found");
  // The new label is kept beside the menu, not in it: menu_bar() still gives the original text and
  // label_of gives the new one.
  labels_.insert_or_assign(std::string(id), std::string(label));
  return {};
}

Result<void> HeadlessShell::create_tray(TrayIcon icon) {
  std::lock_guard lock(mutex_);
  // There is room for one tray icon, and a second is refused whatever its id.
  if (tray_) return fail("the tray icon already exists");
  tray_ = std::move(icon);
  return {};
}

bool HeadlessShell::has_tray(std::string_view id) const {
  std::lock_guard lock(mutex_);
  return tray_ && tray_->id == id;
}

bool HeadlessShell::has_tray_host() const {
  std::lock_guard lock(mutex_);
  return tray_host_;
}

Result<void> HeadlessShell::set_tray_item_label(std::string_view id, std::string_view label) {
  std::lock_guard lock(mutex_);
  if (label_error_) return fail(*label_error_);
  // `id` names an item inside the tray menu at any depth, while set_tray_title below takes the id
  // of the icon itself.
  if (!tray_ || !find_entry(tray_->items, id)) return fail("tray item not found");
  labels_.insert_or_assign(std::string(id), std::string(label));
  return {};
}

Result<void> HeadlessShell::set_tray_title(std::string_view id, std::string_view title) {
  std::lock_guard lock(mutex_);
  if (label_error_) return fail(*label_error_);
  if (!tray_ || tray_->id != id) return fail("tray icon not found");
  tray_->title = title;
  return {};
}

// True stands for the first button. After answer_panels({false, true}) the first panel answers
// false, the second true, and the third true again because the queue is empty.
bool HeadlessShell::run_panel(const std::string& message, const std::vector<std::string>& buttons) {
  std::lock_guard lock(mutex_);
  panels_.push_back(Panel{message, buttons});
  if (panel_answers_.empty()) return true;
  bool first = panel_answers_.front();
  panel_answers_.pop_front();
  return first;
}

std::optional<std::string> HeadlessShell::choose_save_path(const std::string& proposed) {
  std::lock_guard lock(mutex_);
  save_proposals_.push_back(proposed);
  if (save_answers_.empty()) return std::nullopt;
  // A queued entry may itself be empty, which plays a user who cancels the panel while later paths
  // stay queued.
  auto chosen = save_answers_.front();
  save_answers_.pop_front();
  return chosen;
}

Result<void> HeadlessShell::set_web_view_handlers(std::string_view label,
                                                  WebViewHandlers handlers) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return fail("window not found");
  found->second.handlers = std::move(handlers);
  return {};
}

Result<void> HeadlessShell::open_url(const std::string& url) {
  std::lock_guard lock(mutex_);
  // A failed opening is not recorded, so opened_urls lists only the successful ones.
  if (opener_error_) return fail(*opener_error_);
  opened_urls_.push_back(url);
  return {};
}

namespace {

// Runs `change` on the window's record under the lock; "window not found" when there is none.
template <class Windows, class Change>
auto change_window(std::mutex& mutex, Windows& windows, std::string_view label, Change change)
    -> decltype(change(windows.begin()->second)) {
  // `change` runs with the mutex held, so it must not call a shell method that locks. The return
  // type above is worked out at compile time and begin() is not run, so an empty map does no harm.
  std::lock_guard lock(mutex);
  auto found = windows.find(label);
  if (found == windows.end()) return fail("window not found");
  return change(found->second);
}

// The headless screen has a scale factor of 2 and one monitor of 1440 × 900 logical pixels
// with a 25-pixel panel at the top, so tests see the conversions.
constexpr int kScale = 2;
// In physical pixels: the panel takes 25 × 2 = 50 rows, leaving 2880 × 1750 below it, and 50 +
// 1750 is the full height of 1800.
constexpr Bounds kWorkArea{0, 25 * kScale, 1440 * kScale, 875 * kScale};

}  // namespace

// Only reports the request; the record stays, and what follows is up to the window_event callback.
// has_window has released the lock by then, so the callback can call the shell.
Result<void> HeadlessShell::close_window(std::string_view label) {
  if (!has_window(label)) return fail("window not found");
  send_window_event(label, WindowEvent::CloseRequested);
  return {};
}

// `visible` is left alone, so a minimized window still counts as shown; show_window clears the
// minimized state.
Result<void> HeadlessShell::minimize_window(std::string_view label) {
  return change_window(mutex_, windows_, label, [](Window& window) -> Result<void> {
    window.minimized = true;
    window.focused = false;
    return {};
  });
}

Result<void> HeadlessShell::set_maximized(std::string_view label, bool maximized) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    window.maximized = maximized;
    return {};
  });
}

Result<bool> HeadlessShell::is_maximized(std::string_view label) {
  return change_window(mutex_, windows_, label,
                       [](Window& window) -> Result<bool> { return window.maximized; });
}

Result<void> HeadlessShell::set_window_size(std::string_view label, double width, double height) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    // Each side is raised to its minimum separately: with a minimum of 400 × 300, asking for 200 ×
    // 500 gives 400 × 500.
    window.width = std::max(width, window.min_width);
    window.height = std::max(height, window.min_height);
    return {};
  });
}

Result<void> HeadlessShell::set_window_min_size(std::string_view label, double width,
                                                double height) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    // The current size is not adjusted; the new minimum takes effect at the next set_window_size.
    window.min_width = width;
    window.min_height = height;
    return {};
  });
}

Result<void> HeadlessShell::set_window_position(std::string_view label, int x, int y) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    window.x = x;
    window.y = y;
    return {};
  });
}

Result<void> HeadlessShell::set_always_on_top(std::string_view label, bool on_top) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    window.always_on_top = on_top;
    return {};
  });
}

Result<void> HeadlessShell::start_dragging(std::string_view label) {
  return change_window(mutex_, windows_, label, [](Window& window) -> Result<void> {
    ++window.drags;
    return {};
  });
}

// Logical sizes are doubled and then cut to whole pixels: 800 × 600 gives 1600 × 1200, and a width
// of 800.3 also gives 1600.
Result<InnerSize> HeadlessShell::inner_size(std::string_view label) {
  return change_window(mutex_, windows_, label, [](Window& window) -> Result<InnerSize> {
    return InnerSize{static_cast<int>(window.width * kScale),
                     static_cast<int>(window.height * kScale), double(kScale)};
  });
}

// The position is already physical and passes unscaled; only the size is converted. There is no
// frame, so the outer size equals the inner one.
Result<Bounds> HeadlessShell::outer_bounds(std::string_view label) {
  return change_window(mutex_, windows_, label, [](Window& window) -> Result<Bounds> {
    return Bounds{window.x, window.y, static_cast<int>(window.width * kScale),
                  static_cast<int>(window.height * kScale)};
  });
}

Result<std::optional<Bounds>> HeadlessShell::work_area(std::string_view label) {
  // The window only has to exist: its position does not matter, since there is a single monitor.
  return change_window(mutex_, windows_, label, [](Window&) -> Result<std::optional<Bounds>> {
    return std::optional<Bounds>(kWorkArea);
  });
}

Result<void> HeadlessShell::set_window_buttons(std::string_view label, bool visible) {
  return change_window(mutex_, windows_, label, [&](Window& window) -> Result<void> {
    window.buttons_visible = visible;
    return {};
  });
}

void HeadlessShell::answer_panels(std::vector<bool> choices) {
  std::lock_guard lock(mutex_);
  // Replaces the choices still queued from an earlier call instead of adding to them.
  panel_answers_.assign(choices.begin(), choices.end());
}

void HeadlessShell::answer_save_panels(std::vector<std::optional<std::string>> paths) {
  std::lock_guard lock(mutex_);
  save_answers_.assign(paths.begin(), paths.end());
}

void HeadlessShell::fail_opener(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  opener_error_ = std::move(error);
}

void HeadlessShell::refuse_threads(bool refused) {
  std::lock_guard lock(mutex_);
  threads_refused_ = refused;
}

void HeadlessShell::set_tray_host(bool present) {
  std::lock_guard lock(mutex_);
  tray_host_ = present;
}

void HeadlessShell::fail_labels(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  label_error_ = std::move(error);
}

namespace {
// Copies one handler out under the lock so that the page methods below can call it after the lock
// is released, and the handler can use the shell. An unknown window gives an empty handler, just
// like a window that has none set.
template <class Handler>
Handler handler_of(std::mutex& mutex, const auto& windows, std::string_view label,
                   Handler WebViewHandlers::*member) {
  std::lock_guard lock(mutex);
  auto found = windows.find(label);
  return found == windows.end() ? Handler{} : found->second.handlers.*member;
}
}  // namespace

void HeadlessShell::page_alert(std::string_view label, const std::string& message) {
  if (auto alert = handler_of(mutex_, windows_, label, &WebViewHandlers::alert)) alert(message);
}

std::optional<bool> HeadlessShell::page_confirm(std::string_view label,
                                                const std::string& message) {
  auto confirm = handler_of(mutex_, windows_, label, &WebViewHandlers::confirm);
  // Nothing means that nobody was there to ask, which differs from a handler that answered false.
  if (!confirm) return std::nullopt;
  return confirm(message);
}

std::optional<std::string> HeadlessShell::page_download(std::string_view label,
                                                        const std::string& url,
                                                        const std::string& proposed) {
  auto requested = handler_of(mutex_, windows_, label, &WebViewHandlers::download_requested);
  if (!requested) return std::nullopt;
  return requested(url, proposed);
}

// The destination is passed on as given and is not compared with what page_download answered, so
// the caller must supply the same path.
void HeadlessShell::finish_download(std::string_view label, const std::string& destination,
                                    bool success) {
  auto finished = handler_of(mutex_, windows_, label, &WebViewHandlers::download_finished);
  if (finished) finished(destination, success);
}

std::vector<MenuEntry> HeadlessShell::menu_bar() const {
  std::lock_guard lock(mutex_);
  return menu_bar_;
}

std::string HeadlessShell::label_of(std::string_view id) const {
  std::lock_guard lock(mutex_);
  // Changed labels come first, then the menu bar, then the tray. Both kinds of change share
  // labels_, so an id used in the menu bar and the tray has one changed label for both.
  if (auto changed = labels_.find(id); changed != labels_.end()) return changed->second;
  if (auto* entry = find_entry(menu_bar_, id)) return entry->label;
  if (tray_) {
    if (auto* item = find_entry(tray_->items, id)) return item->label;
  }
  return {};
}

std::optional<TrayIcon> HeadlessShell::tray() const {
  std::lock_guard lock(mutex_);
  return tray_;
}

std::vector<HeadlessShell::Panel> HeadlessShell::panels() const {
  std::lock_guard lock(mutex_);
  return panels_;
}

std::vector<std::string> HeadlessShell::save_proposals() const {
  std::lock_guard lock(mutex_);
  return save_proposals_;
}

std::vector<std::string> HeadlessShell::opened_urls() const {
  std::lock_guard lock(mutex_);
  return opened_urls_;
}

}  // namespace vellacor::shell
