// The program's web process extension. In the main frame of the program's own page it
// defines the functions that move large command answers and request bodies as sealed memory
// files instead of through the request channel. Other frames, other pages and isolated
// worlds get nothing.
#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/gtk/web_extension/page_functions.hpp"

namespace {

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  if (!g_str_has_prefix(webkit_frame_get_uri(frame), vellacor::shell::kOwnPagePrefix)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  vellacor::shell::define_large_answer_reader(context, page);
  vellacor::shell::define_large_body_sender(context, page);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
