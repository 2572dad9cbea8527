// What the GTK shell's web views ask of the program: alert and confirm panels, downloads
// with a save panel, and the navigation policy that keeps each view on the program's own
// pages.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>

#include "config/identity.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace vellacor::shell {
namespace {

constexpr const char* kOwnPage = "vellacor://localhost/";
// The page's own blobs: downloads of its exports start as navigations to them.
constexpr const char* kOwnBlobs = "blob:vellacor://localhost/";

// A null address counts as foreign, so a request without one is refused.
bool is_own_page(const char* uri) {
  return uri && g_str_has_prefix(uri, kOwnPage);
}

// Where a navigation may go: the program's pages, its blobs (which only a download may
// show, see below) and the documents of srcdoc frames. Not about:blank, which would leave
// the window empty.
bool may_navigate_to(const char* uri) {
  return is_own_page(uri) || (uri && g_str_has_prefix(uri, kOwnBlobs)) ||
         g_strcmp0(uri, "about:srcdoc") == 0;
}

// A view never leaves the program's pages and opens no windows; links elsewhere reach the
// browser only through the external-link command. The main frame shows nothing but the
// program's pages: a blob there is downloaded or refused, never shown in their place.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  // Returning FALSE leaves the decision to WebKit, which goes on loading; TRUE says it has been
  // settled here. A blob passes the navigation test below, so this later stage is what stops one
  // from replacing the page in the main frame. Responses for subframes and subresources are left
  // to WebKit.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (is_own_page(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // This covers navigations in subframes as well as the main frame, which is why srcdoc documents
  // have to be on the allowed list.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (may_navigate_to(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Only the last component of the suggested name is kept, so "../../notes.pdf" becomes "notes.pdf"
// inside the downloads folder. The home directory stands in when no downloads folder is
// configured, and "download" when the name is null or empty.
std::string proposed_destination(const char* suggested) {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::filesystem::path folder = downloads ? downloads : g_get_home_dir();
  std::string name = suggested && *suggested ? suggested : "download";
  return (folder / std::filesystem::path(name).filename()).string();
}

}  // namespace

// The pointer leads into the map's own node: adding other windows leaves it valid, erasing this
// one does not. Look the window up again after anything that may run the event loop.
GtkShell::Window* GtkShell::find_window(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

// The shell is handed to the signal as a bare pointer, so it must outlive the view.
void GtkShell::watch_web_view(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  watch_media(view);
  g_signal_connect(
      view, "script-dialog",
      G_CALLBACK(+[](WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
        auto* shell = static_cast<GtkShell*>(self);
        const std::string* label = shell->label_of(view);
        Window* window = label ? shell->find_window(*label) : nullptr;
        // FALSE makes WebKit show its own dialog, so a page still gets a panel when its window is
        // unknown or has no handler for this type.
        if (!window) return FALSE;
        // Copies, as a handler may outlive a relabelling of the window's handlers.
        auto handlers = window->handlers;
        std::string message = webkit_script_dialog_get_message(dialog);
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
          case WEBKIT_SCRIPT_DIALOG_ALERT:
            if (!handlers.alert) return FALSE;
            handlers.alert(message);
            return TRUE;
          case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            if (!handlers.confirm) return FALSE;
            // The page's script waits for this answer, so the handler must return the choice
            // before the signal handler ends.
            webkit_script_dialog_confirm_set_confirmed(dialog, handlers.confirm(message));
            return TRUE;
          default:
            return FALSE;  // prompts keep the web view's own panel
        }
      }),
      this);
}

// The whole set is replaced: a handler left empty in the new set is removed, not kept from the old
// one.
Result<void> GtkShell::set_web_view_handlers(std::string_view label, WebViewHandlers handlers) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  window->handlers = std::move(handlers);
  return {};
}

// Blocks the caller in a nested event loop, in which other callbacks can run, until the panel is
// answered. True means the first button; any other button, or closing the panel, gives false.
bool GtkShell::run_panel(const std::string& message, const std::vector<std::string>& buttons) {
  Window* main = find_window("main");
  GtkWidget* dialog =
      gtk_message_dialog_new(main ? GTK_WINDOW(main->window) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(config::kProductName).c_str());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    GtkWidget* button = gtk_button_new_with_label(buttons[i].c_str());
    gtk_widget_set_can_default(button, TRUE);
    gtk_widget_show(button);
    // Responses count from 1 in the order given: with "Replace" and "Keep", they are 1 and 2.
    // GTK's built-in responses, such as closing the dialog, are negative and cannot collide with
    // them.
    gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, static_cast<gint>(i + 1));
  }
  // Enter picks the first button, which works only because the buttons were made able to be the
  // default.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == 1;
}

// Runs a nested event loop like run_panel and gives nothing when the user cancels.
std::optional<std::string> GtkShell::choose_save_path(const std::string& proposed) {
  Window* main = find_window("main");
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      nullptr, main ? GTK_WINDOW(main->window) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  std::filesystem::path path(proposed);
  // "/tmp/report.pdf" opens the chooser in /tmp with "report.pdf" filled in; a bare "report.pdf"
  // leaves the folder to the chooser.
  if (path.has_parent_path())
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The chooser gives null when the choice has no local path, and otherwise a string the caller
    // must free.
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

void GtkShell::on_download_started(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const std::string* label = view ? label_of(view) : nullptr;
  // The download carries the window's label rather than a pointer, since the window may be gone
  // before the download ends; each callback looks it up afresh. The download owns the copy and
  // frees it.
  g_object_set_data_full(G_OBJECT(download), "vellacor-window",
                         g_strdup(label ? label->c_str() : ""), g_free);
  g_signal_connect(
      download, "decide-destination",
      G_CALLBACK(+[](WebKitDownload* download, gchar* suggested, gpointer self) -> gboolean {
        auto* shell = static_cast<GtkShell*>(self);
        Window* window = shell->find_window(
            static_cast<const char*>(g_object_get_data(G_OBJECT(download), "vellacor-window")));
        std::string url = webkit_uri_request_get_uri(webkit_download_get_request(download));
        // With no window or no handler the download is cancelled, not saved to a default place.
        auto requested = window ? window->handlers.download_requested : nullptr;
        auto destination =
            requested ? requested(url, proposed_destination(suggested)) : std::nullopt;
        if (!destination) {
          webkit_download_cancel(download);
          return TRUE;
        }
        // Recorded only once accepted: its presence tells the "finished" handler that there is an
        // outcome to report.
        g_object_set_data_full(G_OBJECT(download), "vellacor-destination",
                               g_strdup(destination->c_str()), g_free);
        char* uri = g_filename_to_uri(destination->c_str(), nullptr, nullptr);
        // Without this, WebKit fails a download whose destination already exists.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
        return TRUE;
      }),
      this);
  // WebKit emits "finished" after "failed" too, so the failure is only marked here and reported
  // once, there.
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* download, GError*, gpointer) {
                     g_object_set_data(G_OBJECT(download), "vellacor-failed", GINT_TO_POINTER(1));
                   }),
                   nullptr);
  g_signal_connect(
      download, "finished", G_CALLBACK(+[](WebKitDownload* download, gpointer self) {
        auto* destination =
            static_cast<const char*>(g_object_get_data(G_OBJECT(download), "vellacor-destination"));
        if (!destination) return;  // refused: nothing was recorded for it
        auto* shell = static_cast<GtkShell*>(self);
        Window* window = shell->find_window(
            static_cast<const char*>(g_object_get_data(G_OBJECT(download), "vellacor-window")));
        bool failed = g_object_get_data(G_OBJECT(download), "vellacor-failed") != nullptr;
        if (window && window->handlers.download_finished) {
          window->handlers.download_finished(destination, !failed);
        }
      }),
      this);
}

}  // namespace vellacor::shell
