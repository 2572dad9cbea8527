/*
 * Shows a desktop notification through libnotify while a slow server holds the caller up only
 * briefly. show_desktop_notification gives title and body to one shared hand-over object, which
 * runs send on its own thread. There libnotify is set up on first use, the body is escaped if the
 * server reads markup, and a refusal becomes a failed result.
 */
#include "platform/desktop_notifications.hpp"

#include <libnotify/notify.h>

#include <chrono>
#include <memory>

#include "config/identity.hpp"
#include "platform/notification_hand_over.hpp"

namespace vellacor::platform {
namespace {

constexpr std::chrono::milliseconds kPatience{1'000};
constexpr std::size_t kBacklog = 64;

bool server_reads_markup() {
  GList* caps = notify_get_server_caps();
  bool markup = false;
  for (GList* cap = caps; cap != nullptr; cap = cap->next) {
    if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
  }
  g_list_free_full(caps, g_free);
  return markup;
}

// Runs on the hand-over's own thread only, so libnotify is used from one thread.
Result<void> send(const std::string& title, const std::string& body) {
  static const std::string app_name(config::kProductName);
  if (!notify_is_initted() && !notify_init(app_name.c_str())) {
    return fail("The notification service could not be set up.");
  }
  // Both branches return a string allocated by GLib, so g_free is the right deleter for either.
  std::unique_ptr<gchar, decltype(&g_free)> shown_body(
      server_reads_markup() ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str()),
      g_free);
  NotifyNotification* notification =
      notify_notification_new(title.c_str(), shown_body.get(), nullptr);
  GError* error = nullptr;
  const bool shown = notify_notification_show(notification, &error);
  // Released before the outcome is looked at, so the success and the failure return both let go of
  // the reference.
  g_object_unref(notification);
  if (!shown) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    return fail("The notification server refused the notification: " + reason);
  }
  return {};
}

}  // namespace

Result<void> show_desktop_notification(const std::string& title, const std::string& body) {
  // Kept for the life of the process: its thread may still be waiting on the server.
  static auto* hand_over = new NotificationHandOver(send, kPatience, kBacklog);
  return hand_over->hand_over(title, body);
}

}  // namespace vellacor::platform
