// The program's web process extension. In the main frame of the program's own page it
// defines `window.__vellacorLargeAnswer(id)`, which claims one large command answer from the
// program and resolves with its bytes as one ArrayBuffer. The program hands the answer over
// as a sealed memory file, read here in one go. Other frames, other pages and isolated
// worlds get nothing.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <initializer_list>

#include "shell/gtk/large_answer_protocol.hpp"

namespace {

using namespace vellacor::shell;

constexpr const char* kUnreadable = "The answer could not be read.";

// One claim in flight: the promise's two functions.
struct Claim {
  JSCValue* resolve;
  JSCValue* reject;
};

void settle(Claim* claim, JSCValue* resolve_with, const char* reject_with) {
  if (resolve_with) {
    g_object_unref(
        jsc_value_function_call(claim->resolve, JSC_TYPE_VALUE, resolve_with, G_TYPE_NONE));
  } else {
    g_object_unref(jsc_value_function_call(claim->reject, G_TYPE_STRING, reject_with, G_TYPE_NONE));
  }
  g_object_unref(claim->resolve);
  g_object_unref(claim->reject);
  delete claim;
}

// Reads the answer's memory file into a new ArrayBuffer of the page's own heap (the
// engine keeps array buffers in its own cage, so the file cannot be mapped in place). The
// file is checked to be sealed against every change first.
JSCValue* read_answer(JSCContext* context, int fd) {
  constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  struct stat info {};
  if ((fcntl(fd, F_GET_SEALS) & kSealed) != kSealed || fstat(fd, &info) != 0 || info.st_size < 0)
    return nullptr;
  auto size = static_cast<std::size_t>(info.st_size);
  JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE,
                                                static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(constructor);
  gsize length = 0;
  auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer, &length));
  std::size_t done = 0;
  while (length == size && done < size) {
    ssize_t count = pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (length == size && done == size) return buffer;
  g_object_unref(buffer);
  return nullptr;
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* claim = static_cast<Claim*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
  GUnixFDList* fds = reply ? webkit_user_message_get_fd_list(reply) : nullptr;
  JSCValue* buffer = nullptr;
  if (fds && g_unix_fd_list_get_length(fds) == 1) {
    int fd = g_unix_fd_list_get(fds, 0, nullptr);
    if (fd >= 0) {
      buffer = read_answer(jsc_value_get_context(claim->resolve), fd);
      close(fd);
    }
  }
  settle(claim, buffer, kUnreadable);
  if (buffer) g_object_unref(buffer);
  if (reply) g_object_unref(reply);
}

void ask(const char* id, JSCValue* resolve, JSCValue* reject, gpointer page) {
  auto* claim = new Claim{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
  WebKitUserMessage* message =
      webkit_user_message_new(kLargeAnswerMessage, g_variant_new_string(id ? id : ""));
  webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), message, nullptr, on_reply, claim);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  if (!g_str_has_prefix(webkit_frame_get_uri(frame), kOwnPagePrefix)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* asker =
      jsc_value_new_function(context, nullptr, G_CALLBACK(ask), page, nullptr, G_TYPE_NONE, 3,
                             G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  JSCValue* wrap = jsc_context_evaluate(
      context,
      "(ask) => (id) => new Promise((resolve, reject) => ask(String(id), resolve, reject))", -1);
  JSCValue* reader = jsc_value_function_call(wrap, JSC_TYPE_VALUE, asker, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  // Neither writable nor configurable: the page's own scripts cannot swap it.
  jsc_value_object_define_property_data(global, kLargeAnswerReader,
                                        static_cast<JSCValuePropertyFlags>(0), reader);
  for (JSCValue* value : {global, reader, wrap, asker}) g_object_unref(value);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
