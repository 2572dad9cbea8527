#pragma once

#include <chrono>
#include <string_view>

#include "app/result.hpp"
#include "shell/shell.hpp"

namespace vellacor {
struct App;
}

// Quitting asks the page first: the main window never closes by itself, a quit request
// shows it and asks its page to close, and the page saves and then calls `finish_close`.
// A watchdog quits anyway when no close request of the page answered the quit in time.
namespace vellacor::system {

inline constexpr std::chrono::seconds kQuitWatchdog{5};
// Sent to every window when the user asks to quit.
inline constexpr char kQuitRequestedEvent[] = "desktop-quit-requested";
// Sent to a window whose close was requested and refused; the page's close guard answers.
inline constexpr char kCloseRequestedEvent[] = "desktop-close-requested";

// One quit request from the menu or the tray: counts it, shows the main window, tells
// every page and starts the request's watchdog.
void request_quit(App& app);

// The window-event handler: the widget window's events go to the widget; a close request
// of any other window is refused, answers every quit request made so far and is passed on
// to the window's page.
void on_window_event(App& app, std::string_view label, shell::WindowEvent event);

// The page's answer after its close guard saved: quit (exit with status 0) or put the main
// window away.
Result<void> finish_close(App& app, bool quit);

// Hides the main window to the tray; on a desktop without a tray host it minimises it
// instead, so that the window list can always bring it back.
Result<void> put_away_main_window(App& app);

}  // namespace vellacor::system
