// The two relays between the windows: the summary from the main window to the widget, and
// the widget's actions back to the main window.
#include "app/app.hpp"
#include "storage/json_reader.hpp"
#include "system/show_workspace.hpp"
#include "widget/main_thread.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor::widget {
namespace {

using Json = nlohmann::json;

constexpr char kWidgetWindow[] = "widget";
constexpr char kMainWindow[] = "main";
constexpr char kStateEvent[] = "desktop-widget-state";
constexpr char kActionEvent[] = "desktop-widget-action";
constexpr std::size_t kMaxSummaryBytes = 65'536;

// The depth is asked first: only a value of bounded depth may be written out or copied.
bool acceptable_summary(const Json& state) {
  return state.is_object() && storage::nested_within(state) &&
         state.dump(-1, ' ', false, Json::error_handler_t::replace).size() <= kMaxSummaryBytes;
}

}  // namespace

Result<void> publish_desktop_widget(App& app, const Json& state) {
  if (!acceptable_summary(state)) return fail("The widget summary is invalid or too large.");
  {
    auto stored = app.state.widget_state.summary.take();
    if (!stored) return fail(kUnavailable);
    **stored = state;
  }
  run_on_main(app, [app, state] {
    if (app.shell.has_window(kWidgetWindow)) app.shell.emit(kStateEvent, state, kWidgetWindow);
  });
  return {};
}

Json read_desktop_widget(App& app) {
  auto stored = app.state.widget_state.summary.take();
  if (!stored) return nullptr;
  return (**stored).value_or(nullptr);
}

Result<void> desktop_widget_action(App& app, const WidgetAction& action) {
  if (!valid_action(action)) return fail("Unknown widget action.");
  if (action.kind == "hide") return set_enabled(app, false);
  const bool bring_forward = action.kind == "new" || action.kind == "open";
  bool sent = ask_main(app, [app, bring_forward, payload = to_json(action)]() mutable {
    if (bring_forward) system::show_workspace(app);
    if (!app.shell.has_window(kMainWindow)) return false;
    app.shell.emit(kActionEvent, payload, kMainWindow);
    return true;
  });
  if (!sent) return fail("Vellacor did not respond.");
  return {};
}

}  // namespace vellacor::widget
