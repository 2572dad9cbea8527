/*
 * Creates the main window and then connects its web view to the native panels and the download
 * handling. The order matters: the handlers are attached to the window by its label, so a window
 * that could not be built ends the setup before them.
 */
#include "desktop/main_window.hpp"

#include <memory>

#include "app/app.hpp"
#include "desktop/downloads.hpp"
#include "desktop/script_panels.hpp"

namespace vellacor::desktop {

Result<void> create_main_window(App& app, std::span<const config::WindowDefinition> windows) {
  const config::WindowDefinition* main = nullptr;
  for (const auto& window : windows) {
    // The loop runs on after a match, so the last definition labelled "main" is the one used.
    if (window.label == "main") main = &window;
  }
  if (!main) return fail("window not found");
  if (auto created = app.shell.create_window(*main); !created) return created;

  // Both download handlers share this one object, because finished must find what requested
  // stored. It lives as long as a handler holds it, and it refers to app, which must outlive it.
  auto downloads = std::make_shared<Downloads>(app);
  // Without these the web view keeps its own panels; the window works all the same.
  (void)app.shell.set_web_view_handlers(
      "main",
      shell::WebViewHandlers{
          .alert = [app](const std::string& message) mutable { run_alert(app, message); },
          .confirm =
              [app](const std::string& message) mutable { return run_confirm(app, message); },
          .download_requested =
              [downloads](const std::string& url, const std::string& proposed) {
                return downloads->requested(url, proposed);
              },
          .download_finished = [downloads](
                                   const std::string& destination,
                                   bool success) { downloads->finished(destination, success); },
      });
  return {};
}

Result<void> set_window_buttons(App& app, bool visible) {
  if (!app.shell.has_window("main")) return fail("Main window is unavailable.");
  // A window whose buttons cannot be reached keeps them, without an error.
  (void)app.shell.set_window_buttons("main", visible);
  return {};
}

}  // namespace vellacor::desktop
