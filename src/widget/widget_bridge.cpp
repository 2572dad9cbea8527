#include "widget/widget_bridge.hpp"

#include "app/app.hpp"

namespace vellacor::widget {

bool is_enabled(App& app) {
  std::lock_guard lock(app.state.widget_state.lock);
  return app.state.widget_state.enabled;
}

Result<void> set_enabled(App&, bool enabled) {
  if (enabled) return fail("The desktop widget is only available on Windows.");
  return {};
}

nlohmann::json read_summary(App& app) {
  std::lock_guard lock(app.state.widget_state.lock);
  return app.state.widget_state.summary.value_or(nullptr);
}

Result<void> publish_summary(App& app, const nlohmann::json& state) {
  std::lock_guard lock(app.state.widget_state.lock);
  app.state.widget_state.summary = state;
  return {};
}

Result<void> handle_action(App&, const nlohmann::json&) { return fail("Unknown widget action."); }

}  // namespace vellacor::widget

namespace vellacor::widget {
void load(App&) {}
void restore(App&) {}
void on_window_event(App&, std::string_view, shell::WindowEvent) {}
}  // namespace vellacor::widget
