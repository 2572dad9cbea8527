#include "desktop/script_panels.hpp"

#include "app/app.hpp"

namespace vellacor::desktop {
namespace {

// Panels are modal and belong to the main thread; elsewhere nothing is shown.
bool run_panel(App& app, const std::string& message, const std::vector<std::string>& buttons) {
  if (!app.shell.on_main_thread()) return false;
  return app.shell.run_panel(message, buttons);
}

}  // namespace

void run_alert(App& app, const std::string& message) {
  (void)run_panel(app, message, {app.state.dialog_buttons.get().first});
}

bool run_confirm(App& app, const std::string& message) {
  auto [ok, cancel] = app.state.dialog_buttons.get();
  return run_panel(app, message, {ok, cancel});
}

}  // namespace vellacor::desktop
