// Voice memos in the GTK shell's web views: the media stream is switched on, and a page's
// request for a capture device is answered by the shell's own rule (the microphone for the
// program's pages in the main window, nothing else).
#include <webkit2/webkit2.h>

#include "shell/gtk/gtk_shell.hpp"
#include "shell/media_permission.hpp"

namespace vellacor::shell {

void GtkShell::watch_media(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  if (mock_capture_devices_) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);

  // Other requests keep WebKit's answer, which refuses them.
  auto on_request =
      +[](WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) -> gboolean {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    MediaRequest asked;
    asked.audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    asked.video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    asked.display = webkit_user_media_permission_is_for_display_device(media) != FALSE;
    const std::string* label = static_cast<GtkShell*>(self)->label_of(view);
    const char* uri = webkit_web_view_get_uri(view);
    if (label && uri && grant_media_request(*label, uri, asked)) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  };
  g_signal_connect(view, "permission-request", G_CALLBACK(on_request), this);
}

}  // namespace vellacor::shell
