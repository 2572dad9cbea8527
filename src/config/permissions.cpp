/*
 * Decides which operations a window's page may call and which URLs the fetch bridge may reach. The
 * grants are constant lists of names, tied to a window label by the table of sets, and a call
 * passes only if a set for that window lists the exact name. The URL scopes are built on request
 * as pattern strings, from the backend origins passed in and from fixed addresses.
 */
#include "config/permissions.hpp"

#include <algorithm>
#include <vector>

#include "config/deployment.hpp"

namespace vellacor::config {
namespace {

using namespace std::string_view_literals;

// Names are compared as whole strings, with no wildcards, so a new or renamed operation is refused
// until its exact name is listed here.
constexpr std::string_view kCompanionGrants[] = {
    // The program's commands, all but the widget window's two.
    "apple_reauthorize", "cancel_oauth_loopback", "finish_close", "get_autostart",
    "get_desktop_widget", "list_attachments", "notify", "open_external", "open_speech_settings",
    "publish_desktop_widget", "purge_attachments", "read_attachment", "read_auth", "read_snapshot",
    "read_workspace", "remove_attachment", "save_attachment", "set_autostart", "set_desktop_widget",
    "set_menu_labels", "set_reminders", "set_tray_labels", "set_window_buttons", "speech_cancel",
    "speech_start", "speech_stop", "start_oauth_loopback", "write_auth", "write_snapshot",
    "write_workspace", "read_own_ai_key", "write_own_ai_key", "read_backend_config",
    // Events: listening only.
    "event_listen", "event_unlisten",
    // The fetch bridge, within the fetch scope.
    "fetch_open", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body",
    // Operations on its own window.
    "window_close", "window_work_area", "window_inner_size", "window_is_maximized",
    "window_maximize", "window_minimize", "window_outer_bounds", "window_set_always_on_top",
    "window_set_min_size", "window_set_position", "window_set_size", "window_start_dragging",
    "window_toggle_maximize", "window_unmaximize"};

// The widget gets no fetch operations and no general window control, only resizing and dragging.
constexpr std::string_view kWidgetGrants[] = {"desktop_widget_action", "read_desktop_widget",
                                              "event_listen",          "event_unlisten",
                                              "window_set_size",       "window_start_dragging"};

// The second value must equal the window's label exactly. The spans point at the constant arrays
// above, which live as long as the program.
constexpr PermissionSet kSets[] = {
    {"companion", "main", kCompanionGrants},
    {"widget", "widget", kWidgetGrants},
};

}  // namespace

std::vector<std::string> fetch_scope(std::span<const std::string> backend_origins) {
  std::vector<std::string> scope;
  for (const auto& origin : backend_origins) scope.push_back(origin + "/*");
  // These patterns carry no wildcard, so each admits one path on the maker's site, and they are
  // present even when no backend is configured.
  for (auto file : {"notice.json"sv, "windows-version.json"sv, "macos-version.json"sv}) {
    scope.push_back("https://" + std::string(kMakerSite) + "/downloads/" + std::string(file));
  }
  return scope;
}

std::vector<std::string> own_key_provider_scope() {
  return {"https://api.deepseek.com/*"};
}

std::span<const PermissionSet> permission_sets() {
  return kSets;
}

Result<void> permit(std::string_view window, bool own_page, std::string_view operation) {
  // A foreign page skips the sets altogether, so it gets the same refusal as an unknown window or
  // an ungranted operation.
  if (own_page) {
    for (const auto& set : kSets) {
      if (set.window == window && std::ranges::find(set.grants, operation) != set.grants.end()) {
        return {};
      }
    }
  }
  return fail("Command " + std::string(operation) + " not allowed by ACL");
}

}  // namespace vellacor::config
