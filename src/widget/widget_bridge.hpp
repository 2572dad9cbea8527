#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/result.hpp"
#include "shell/shell.hpp"
#include "widget/widget_action.hpp"

namespace vellacor {
struct App;
}

// The native side of the desktop widget: its settings file `desktop-widget.json`, the
// switch, the position memory of its window (labelled `widget`), and the relays of the
// summary (main window to widget) and of actions (widget to main window). The widget cannot
// be switched on on this platform, so no widget window is ever created; everything else
// works all the same and acts on a widget window only where one exists.
namespace vellacor::widget {

inline constexpr char kUnavailable[] = "The desktop widget is unavailable.";
inline constexpr char kOnlyOnWindows[] = "The desktop widget is only available on Windows.";

// Start-up. `load` reads the stored position (the widget always starts switched off);
// `restore` switches the widget off if it is on. Neither fails nor writes.
void load(App& app);
void restore(App& app);

// The settings file in the data folder, or the data folder's error.
Result<std::filesystem::path> settings_path();
// Writes the current settings to the settings file.
Result<void> persist(App& app);

// Switches the widget on or off. On is always refused with kOnlyOnWindows; either way the
// widget ends switched off, the settings are written and the main window is told with
// `desktop-widget-changed`. Switching off answers the write's outcome.
Result<void> set_enabled(App& app, bool enabled);
// The tray item's switch: flips the widget in the background and returns at once.
void toggle(App& app);
// Brings the tray's widget check item in line with the settings.
void sync_tray(App& app);
// Whether the widget is switched on; false when its settings are unavailable.
bool get_desktop_widget(App& app);

// Events of the window labelled `widget`: a close request switches the widget off.
void on_window_event(App& app, std::string_view label, shell::WindowEvent event);
// The widget window moved to (x, y) in physical pixels: remembers the position and has a
// saver thread write it once the window has stayed put for a while.
void on_window_moved(App& app, std::int32_t x, std::int32_t y);
// The saver thread's body: waits until no move came for a whole quiet period, then writes.
void remember_position(App& app);

// Keeps the summary the main window publishes (a JSON object of at most 65,536 bytes as
// compact JSON) and passes it on to the widget window.
Result<void> publish_desktop_widget(App& app, const nlohmann::json& state);
// The last summary published since start, or null.
nlohmann::json read_desktop_widget(App& app);

// Checks the widget's action against its kind's rules and carries it out: `hide` switches
// the widget off; `new` and `open` bring the main window forward; every kind but `hide` is
// passed on to the main window as `desktop-widget-action`.
Result<void> desktop_widget_action(App& app, const WidgetAction& action);

}  // namespace vellacor::widget
