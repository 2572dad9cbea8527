// The widget's switch and the memory of its window's position.
#include "widget/widget_bridge.hpp"

#include <chrono>
#include <system_error>

#include "app/app.hpp"
#include "widget/main_thread.hpp"

namespace vellacor::widget {
namespace {

constexpr char kWidgetWindow[] = "widget";
constexpr char kMainWindow[] = "main";
constexpr char kChangedEvent[] = "desktop-widget-changed";

// A window at or beyond this coordinate is parked off-screen (minimised), not placed.
constexpr std::int32_t kParkedCoordinate = -30'000;
// The position is written once the window stayed put this long.
constexpr std::chrono::milliseconds kQuietPeriod{600};

}  // namespace

void restore(App& app) {
  {
    auto settings = app.state.widget_state.settings.take();
    if (!settings || !(*settings)->enabled) return;
    (*settings)->enabled = false;
  }
  sync_tray(app);
}

Result<void> set_enabled(App& app, bool enabled) {
  auto& state = app.state.widget_state;
  auto switching = state.operation.take();
  if (!switching) return fail(kUnavailable);
  // Switching off would also destroy the widget window, but no widget window exists here.
  {
    auto settings = state.settings.take();
    if (!settings) return fail(kUnavailable);
    (*settings)->enabled = false;
  }
  auto written = persist(app);
  sync_tray(app);
  run_on_main(app, [app] { app.shell.emit(kChangedEvent, false, kMainWindow); });
  if (enabled) return fail(kOnlyOnWindows);
  return written;
}

void toggle(App& app) {
  bool requested = true;
  if (auto settings = app.state.widget_state.settings.take()) requested = !(*settings)->enabled;
  app.shell.spawn([app, requested]() mutable { (void)set_enabled(app, requested); });
}

// The tray menu holds only Open and Quit, no widget check item, so there is nothing to uncheck.
void sync_tray(App&) {}

bool get_desktop_widget(App& app) {
  auto settings = app.state.widget_state.settings.take();
  return settings && (*settings)->enabled;
}

void on_window_event(App& app, std::string_view label, shell::WindowEvent event) {
  if (label != kWidgetWindow) return;
  // The shell keeps the window open; switching the widget off closes it.
  if (event == shell::WindowEvent::CloseRequested) {
    app.shell.spawn([app]() mutable { (void)set_enabled(app, false); });
  }
}

void on_window_moved(App& app, std::int32_t x, std::int32_t y) {
  if (x <= kParkedCoordinate || y <= kParkedCoordinate) return;
  auto& state = app.state.widget_state;
  {
    auto settings = state.settings.take();
    if (!settings || !(*settings)->enabled) return;
    if ((*settings)->position == Position{x, y}) return;
    (*settings)->position = Position{x, y};
  }
  state.moves.fetch_add(1);
  if (state.saver_waiting.exchange(true)) return;
  try {
    app.shell.start_thread([app]() mutable { remember_position(app); });
  } catch (const std::system_error&) {
    // No saver this time: the position waits in memory (switching off writes it), and the
    // next move tries to start one again.
    state.saver_waiting = false;
  }
}

void remember_position(App& app) {
  auto& state = app.state.widget_state;
  auto seen = state.moves.load();
  for (;;) {
    app.shell.sleep_for(kQuietPeriod);
    auto now = state.moves.load();
    if (now == seen) break;
    seen = now;
  }
  state.saver_waiting = false;
  (void)persist(app);
}

}  // namespace vellacor::widget
