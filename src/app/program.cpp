#include "app/program.hpp"

#include "app/commands.hpp"
#include "system/show_workspace.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor {

Program::Program(std::vector<config::WindowDefinition> windows) : windows_(std::move(windows)) {}

shell::Callbacks Program::callbacks() {
  return shell::Callbacks{
      .menu = [](std::string_view) {},
      .setup = [this] { return setup(); },
      .window_event = [this](std::string_view label,
                             shell::WindowEvent event) { on_window_event(label, event); },
      .command =
          [this](shell::Call call, shell::Responder respond) {
            return dispatch(*app_, command_table(), std::move(call), std::move(respond));
          },
      .run_event = [this](shell::RunEvent event) { on_run_event(event); },
  };
}

void Program::attach(shell::Shell& shell) { app_.emplace(App{shell, state_}); }

Result<void> Program::create_main_window() {
  for (const auto& window : windows_) {
    if (window.label == "main") return app_->shell.create_window(window);
  }
  return fail("window not found");
}

Result<void> Program::setup() {
  if (auto created = create_main_window(); !created) return created;
  widget::load(*app_);
  widget::restore(*app_);
  scheduler_.emplace(*app_);
  return {};
}

Result<void> Program::setup_for_tool() {
  if (auto created = create_main_window(); !created) return created;
  widget::load(*app_);
  return {};
}

void Program::on_window_event(std::string_view label, shell::WindowEvent event) {
  if (label == "widget") {
    widget::on_window_event(*app_, label, event);
    return;
  }
  // Until the page can be asked to save first, closing the main window ends the program;
  // the page writes every change as it happens.
  if (event == shell::WindowEvent::CloseRequested) app_->shell.exit(0);
}

void Program::on_run_event(shell::RunEvent event) {
  if (event == shell::RunEvent::Reopen) system::show_workspace(*app_);
}

}  // namespace vellacor
