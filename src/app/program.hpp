#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "config/permissions.hpp"
#include "config/window_definition.hpp"
#include "platform/fetch_bridge.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "shell/shell.hpp"

namespace vellacor {

// The program's side of the shell: the shared state objects, created in their order, and
// the callbacks the shell calls (menu, setup step, window events, commands, run events).
// The same program runs on the GTK shell, on the headless shell of the tests and in
// vellacor-cmd.
class Program {
 public:
  // The fetch bridge admits the scope of the configured backend; a test program may give
  // another.
  explicit Program(std::vector<config::WindowDefinition> windows,
                   config::BackendConfig backend = {});
  Program(std::vector<config::WindowDefinition> windows, config::BackendConfig backend,
          std::vector<std::string> fetch_scope);

  // The callbacks to build the shell with. They reach the program only after `attach`.
  shell::Callbacks callbacks();
  void attach(shell::Shell& shell);

  App& app() { return *app_; }

  // The setup step, run once when the event loop is ready.
  Result<void> setup();
  // What a developer tool needs of the setup step: the main window's record and the stored
  // settings loaded, but no thread and no window shown.
  Result<void> setup_for_tool();

 private:
  bool on_command(shell::Call call, shell::Responder respond);
  void on_run_event(shell::RunEvent event);

  std::vector<config::WindowDefinition> windows_;
  AppState state_;
  std::optional<App> app_;
  std::vector<std::string> fetch_scope_;
  platform::FetchBridge fetch_;
  // Last, so that the reminder thread stops before the state it works on goes away.
  std::optional<reminders::ReminderScheduler> scheduler_;
};

}  // namespace vellacor
