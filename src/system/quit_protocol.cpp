/*
 * Lets the page save before the program ends, with a thread that ends it if nothing answers.
 * `request_quit` numbers the request and emits the event; a close request on a window other than
 * the widget raises `answered` in the shared `quit_watch`; `finish_close` then exits or puts the
 * main window away.
 */
#include "system/quit_protocol.hpp"

#include "app/app.hpp"
#include "system/show_workspace.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor::system {
namespace {

// Raises `answered` to `requested` as read once now; never lowers it.
void answer_quit_requests(QuitWatch& watch) {
  auto requested = watch.requested.load();
  auto answered = watch.answered.load();
  // A failed exchange reloads `answered`, so the test uses its current value.
  while (answered < requested && !watch.answered.compare_exchange_weak(answered, requested)) {
  }
}

}  // namespace

void request_quit(App& app) {
  // `fetch_add` gives the old count, so adding 1 numbers this request: the first is 1, and its
  // watchdog exits if `answered` is still 0 on waking.
  auto number = app.state.quit_watch.requested.fetch_add(1) + 1;
  show_workspace(app);
  app.shell.emit(kQuitRequestedEvent, nullptr);
  app.shell.start_thread([app, number]() mutable {
    app.shell.sleep_for(kQuitWatchdog);
    if (app.state.quit_watch.answered.load() < number) app.shell.exit(0);
  });
}

void on_window_event(App& app, std::string_view label, shell::WindowEvent event) {
  if (label == "widget") {
    widget::on_window_event(app, label, event);
    return;
  }
  if (event != shell::WindowEvent::CloseRequested) return;
  answer_quit_requests(app.state.quit_watch);
  app.shell.emit(kCloseRequestedEvent, nullptr, label);
}

Result<void> finish_close(App& app, bool quit) {
  if (quit) {
    app.shell.exit(0);
    return {};
  }
  if (!app.shell.has_window("main")) return fail("Main window is unavailable.");
  if (!put_away_main_window(app)) return fail("Window could not be hidden.");
  return {};
}

Result<void> put_away_main_window(App& app) {
  // Without a tray host nothing on screen would bring a hidden window back.
  if (app.shell.has_tray_host()) return app.shell.hide_window("main");
  return app.shell.minimize_window("main");
}

}  // namespace vellacor::system
