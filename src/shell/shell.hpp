#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/result.hpp"
#include "config/window_definition.hpp"
#include "shell/sealed_bytes.hpp"

namespace vellacor::shell {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// The raw bytes a call carries: bytes the shell received, or a read-only view of memory the
// shell mapped, kept alive by `keeper` for as long as any copy of the body lives. A mapped
// body may name the sealed memory file it maps, which `keeper` keeps open too.
class Body {
 public:
  Body() = default;
  Body(Bytes bytes) {  // implicit: a body is its bytes
    auto owned = std::make_shared<const Bytes>(std::move(bytes));
    data_ = owned->data();
    size_ = owned->size();
    keeper_ = std::move(owned);
  }
  Body(std::shared_ptr<const void> keeper, const std::uint8_t* data, std::size_t size,
       int file = -1)
      : keeper_(std::move(keeper)), data_(data), size_(size), file_(file) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
  // The sealed memory file holding the bytes from its start, or -1 when there is none.
  int file() const { return file_; }

 private:
  std::shared_ptr<const void> keeper_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int file_ = -1;
};

// One named command sent by a page. `body` holds the raw bytes of a command that carries
// bytes (the page sends them as the request body, never as a JSON array of numbers).
struct Call {
  std::string command;
  Json args = Json::object();
  std::optional<Body> body;
  std::string window;  // label of the window whose page made the call
  // Members that the arguments' text gave twice (`args` holds the value given last), for
  // the commands whose records refuse them.
  std::vector<std::vector<std::string>> repeated_members;
};

// A JSON value already in its text form, checked by whoever answers with it: the page
// receives it as it would the value, without the value being built here first.
struct JsonText {
  std::string text;
};

// What a command answers: a JSON value (or its text) or raw bytes (large ones may wait in a
// sealed memory file), or the rejection sentence.
using Payload = std::variant<Json, JsonText, Bytes, SealedBytes>;
using Answer = Result<Payload>;

// The one-shot reply channel of a call. Safe to call from any thread; the shell delivers
// the answer on the main thread. Calling it more than once is a programming error and the
// later calls are ignored.
using Responder = std::function<void(Answer)>;

// A file of the program's own pages, ready to be served: its bytes, its content type and,
// for a page, the content security policy to send with it.
struct ServedFile {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> policy;
};
using PageFiles = std::function<std::optional<ServedFile>(std::string_view path)>;

enum class WindowEvent { CloseRequested, Moved, Resized, Focused, Destroyed };
enum class RunEvent { Ready, Reopen, Exit };

// One entry of a menu: a custom item (its identifier reaches the menu callback), a
// standard item (the shell carries out the action its identifier names: "about", "hide",
// "undo", "redo", "cut", "copy", "paste", "select-all", "minimize", "zoom",
// "close-window"), a separator, or a submenu. Identifiers also find an item to relabel.
struct MenuEntry {
  enum class Kind { Custom, Standard, Separator, Submenu };
  Kind kind = Kind::Custom;
  std::string id;
  std::string label;
  std::string accelerator;  // GTK accelerator syntax ("<Control>q"); empty for none
  std::vector<MenuEntry> entries;
};

// The tray icon: a square RGBA picture (rows from the top, 8 bits a channel), its title,
// which stands in for a tooltip, and its menu of custom items.
struct TrayIcon {
  std::string id;
  std::string title;
  int size = 0;
  Bytes rgba;
  std::vector<MenuEntry> items;
};

// What a window's web view asks of the program: the page's alert and confirm panels, and
// the two steps of a download. `download_requested` answers the path to save to, or
// nothing to refuse the download; `download_finished` names the download by that path.
struct WebViewHandlers {
  std::function<void(const std::string& message)> alert;
  std::function<bool(const std::string& message)> confirm;
  std::function<std::optional<std::string>(const std::string& url, const std::string& proposed)>
      download_requested;
  std::function<void(const std::string& destination, bool success)> download_finished;
};

// A window's place on screen, in physical pixels.
struct Bounds {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Bounds&) const = default;
};
struct InnerSize {
  int width = 0;  // physical pixels
  int height = 0;
  double scale_factor = 1;
};

// The program's callbacks, installed before the event loop starts.
struct Callbacks {
  std::function<void(std::string_view item_id)> menu;
  std::function<Result<void>()> setup;
  std::function<void(std::string_view label, WindowEvent)> window_event;
  // Answers false when it does not know the command; the shell then rejects the call with
  // "Command {command} not found".
  std::function<bool(Call, Responder)> command;
  std::function<void(RunEvent)> run_event;
};

// The application shell: windows with a web view, the event loop and its worker pool, and
// events to pages. The GTK shell shows real windows; the headless shell keeps the same
// state in memory for tests and developer tools.
class Shell {
 public:
  virtual ~Shell() = default;

  // Event loop: `post` runs a task on the main thread (from any thread); `spawn` runs one
  // on the worker pool. `exit` ends the event loop and the process with `status`.
  virtual void post(std::function<void()> task) = 0;
  virtual void spawn(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;
  virtual void exit(int status) = 0;

  // Windows, by label. Every operation runs on the main thread.
  virtual Result<void> create_window(const config::WindowDefinition& definition) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual Result<void> show_window(std::string_view label) = 0;
  virtual Result<void> hide_window(std::string_view label) = 0;

  // Sends an event to the page of one window, or to every window when `label` is empty.
  // Callable from any thread.
  virtual void emit(std::string_view event, const Json& payload, std::string_view label = {}) = 0;

  // Hands a notification to the desktop's notification service; callable from any thread.
  // It returns without waiting for the notification to be shown.
  virtual Result<void> notify(const std::string& title, const std::string& body) = 0;

  // Threads of the program's own (never joined), and sleeping on one: the headless shell
  // keeps its own clock, which tests step. Starting throws std::system_error when the
  // system cannot start another thread.
  virtual void start_thread(std::function<void()> body) = 0;
  virtual void sleep_for(std::chrono::milliseconds period) = 0;

  // The application's menu bar and the tray icon. Labels change by identifier.
  virtual Result<void> set_menu_bar(std::vector<MenuEntry> menus) = 0;
  virtual Result<void> set_menu_label(std::string_view id, std::string_view label) = 0;
  virtual Result<void> create_tray(TrayIcon icon) = 0;
  virtual bool has_tray(std::string_view id) const = 0;
  // Whether the desktop shows tray icons at all (a tray host is on the session bus).
  virtual bool has_tray_host() const = 0;
  virtual Result<void> set_tray_item_label(std::string_view id, std::string_view label) = 0;
  virtual Result<void> set_tray_title(std::string_view id, std::string_view title) = 0;

  // Modal panels, on the main thread. `run_panel` shows the message with the buttons in
  // order (the first is the default) and answers whether the first one was chosen;
  // `choose_save_path` opens a save panel on the proposed path and answers the chosen one.
  virtual bool run_panel(const std::string& message, const std::vector<std::string>& buttons) = 0;
  virtual std::optional<std::string> choose_save_path(const std::string& proposed) = 0;
  virtual Result<void> set_web_view_handlers(std::string_view label, WebViewHandlers handlers) = 0;

  // Hands a URL to the desktop's default handler for it.
  virtual Result<void> open_url(const std::string& url) = 0;

  // Window operations, by label, on the main thread. Sizes given are logical pixels;
  // positions given and everything read are physical pixels. `close_window` asks the
  // window to close as its close button does: the program hears a close request.
  virtual Result<void> close_window(std::string_view label) = 0;
  virtual Result<void> minimize_window(std::string_view label) = 0;
  virtual Result<void> set_maximized(std::string_view label, bool maximized) = 0;
  virtual Result<bool> is_maximized(std::string_view label) = 0;
  virtual Result<void> set_window_size(std::string_view label, double width, double height) = 0;
  virtual Result<void> set_window_min_size(std::string_view label, double width, double height) = 0;
  virtual Result<void> set_window_position(std::string_view label, int x, int y) = 0;
  virtual Result<void> set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual Result<void> start_dragging(std::string_view label) = 0;
  virtual Result<InnerSize> inner_size(std::string_view label) = 0;
  virtual Result<Bounds> outer_bounds(std::string_view label) = 0;
  // The work area of the monitor that holds the window, or nothing when none does.
  virtual Result<std::optional<Bounds>> work_area(std::string_view label) = 0;
  // Shows or hides the window's close, minimise and maximise buttons (and, where the window
  // carries one, its menu bar).
  virtual Result<void> set_window_buttons(std::string_view label, bool visible) = 0;
};

inline std::string not_found_sentence(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace vellacor::shell
