#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"
#include "config/window_definition.hpp"

namespace vellacor::shell {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// One named command sent by a page. `body` holds the raw bytes of a command that carries
// bytes (the page sends them as the request body, never as a JSON array of numbers).
struct Call {
  std::string command;
  Json args = Json::object();
  std::optional<Bytes> body;
  std::string window;  // label of the window whose page made the call
};

// What a command answers: a JSON value or raw bytes, or the rejection sentence.
using Payload = std::variant<Json, Bytes>;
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
  virtual void emit(std::string_view event, const Json& payload, std::string_view label = {}) = 0;

  // Hands a notification to the desktop's notification service; callable from any thread.
  // It returns without waiting for the notification to be shown.
  virtual Result<void> notify(const std::string& title, const std::string& body) = 0;
};

inline std::string not_found_sentence(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace vellacor::shell
