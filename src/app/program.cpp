/*
 * Joins the state, the shell and the commands into one running program. `attach` must come first,
 * since setup and the callbacks dereference `app_`, which is empty until then. Setup creates the
 * window, menus, tray and scheduler; afterwards calls go to the fetch bridge or to one of two
 * command tables. The callbacks capture `this`, so the Program must neither move nor end while the
 * shell can call them.
 */
#include "app/program.hpp"

#include "app/commands.hpp"
#include "config/permissions.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/login_item.hpp"
#include "desktop/main_window.hpp"
#include "desktop/window_operations.hpp"
#include "storage/posix_file.hpp"
#include "system/quit_protocol.hpp"
#include "system/show_workspace.hpp"
#include "system/tray.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor {

// `backend` is copied, not moved, because `backend.origins()` is read in the same argument list
// and the order of evaluation is not fixed.
Program::Program(std::vector<config::WindowDefinition> windows, config::BackendConfig backend)
    : Program(std::move(windows), backend, config::fetch_scope(backend.origins())) {}

// `fetch_` is built from the member, as the parameter has been moved from by then; `fetch_scope_`
// must therefore be declared before it. The lambda loads the flag each time it is called, so a
// change of key counts without a rebuild.
Program::Program(std::vector<config::WindowDefinition> windows, config::BackendConfig backend,
                 std::vector<std::string> fetch_scope)
    : windows_(std::move(windows)),
      fetch_scope_(std::move(fetch_scope)),
      fetch_(fetch_scope_,
             {config::own_key_provider_scope(), [this] { return state_.own_key_stored.load(); }}) {
  state_.backend = std::move(backend);
}

shell::Callbacks Program::callbacks() {
  return shell::Callbacks{
      // The menu bar's and the tray's items reach the same callback; their identifiers
      // differ.
      .menu =
          [this](std::string_view id) {
            desktop::on_menu_item(*app_, id);
            system::on_tray_item(*app_, id);
          },
      .setup = [this] { return setup(); },
      .window_event =
          [this](std::string_view label, shell::WindowEvent event) {
            system::on_window_event(*app_, label, event);
          },
      .command =
          [this](shell::Call call, shell::Responder respond) {
            return on_command(std::move(call), std::move(respond));
          },
      .run_event = [this](shell::RunEvent event) { on_run_event(event); },
  };
}

void Program::attach(shell::Shell& shell) {
  app_.emplace(App{shell, state_});
}

Result<void> Program::setup() {
  storage::secure_data_folder();
  // A failed window, menu bar or tray icon ends setup at once, so the scheduler, made after them,
  // never starts on a half-built program.
  if (auto created = desktop::create_main_window(*app_, windows_); !created) return created;
  if (auto menu = app_->shell.set_menu_bar(desktop::build_menu(*app_)); !menu) return menu;
  auto tray_items = system::tray_items();
  widget::load(*app_);
  system::place_tray_menu(*app_, tray_items);
  if (auto tray = system::build_tray_icon(*app_, tray_items); !tray) return tray;
  widget::restore(*app_);
  scheduler_.emplace(*app_);
  // A launch at log-in starts in the tray; the page loads all the same.
  if (desktop::launched_as_login_item()) (void)system::put_away_main_window(*app_);
  return {};
}

// The shorter start: no menu bar, tray or scheduler, so `app_menu` and `tray_menu` are not placed
// by it.
Result<void> Program::setup_for_tool() {
  storage::secure_data_folder();
  if (auto created = desktop::create_main_window(*app_, windows_); !created) return created;
  widget::load(*app_);
  return {};
}

// The program's commands, then the shell's window and event operations and the fetch
// bridge's, which pages reach through the same channel.
bool Program::on_command(shell::Call call, shell::Responder respond) {
  // Asked first, so a name the bridge handles never reaches the tables.
  if (platform::FetchBridge::handles(call.command)) {
    fetch_.handle(call, std::move(respond));
    return true;
  }
  // dispatch gets a single table. A name found among the window operations selects theirs, even if
  // the program had a command of that name; an unknown name stays with the program's table, where
  // dispatch answers false.
  auto table = command_table();
  for (const auto& operation : desktop::window_operations()) {
    if (operation.name == call.command) table = desktop::window_operations();
  }
  return dispatch(*app_, table, std::move(call), std::move(respond));
}

void Program::on_run_event(shell::RunEvent event) {
  if (event == shell::RunEvent::Reopen) system::show_workspace(*app_);
}

}  // namespace vellacor
