// `window.__vellacorLargeBody(bytes)` hands a large request body to the program as a sealed
// memory file and resolves with the one-time id under which the program keeps it; the page
// then names the id in its command instead of posting the bytes.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>

#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/gtk/web_extension/page_functions.hpp"

namespace {

using namespace vellacor::shell;

constexpr const char* kUnsent = "The request body could not be handed over.";

// A memory file holding the bytes, sealed against every change; -1 when it cannot be made.
int sealed_copy(const char* data, std::size_t size) {
  // Without MFD_ALLOW_SEALING the kernel creates the file already closed to new seals, and the
  // F_ADD_SEALS call below would fail.
  int fd = memfd_create("vellacor-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so each turn continues at `written`; an interrupted
  // call is simply repeated. A size of 0 skips the loop and gives an empty sealed file, not an
  // error.
  while (written < size) {
    ssize_t count = write(fd, data + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  // The seals come after the last byte because F_SEAL_WRITE would refuse the writes above. A short
  // copy is never sealed or returned.
  if (written != size ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// No reply, a reply that is not a string and an empty string all end as an empty `id`, which
// leaves `value` null and rejects the promise.
void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  auto* promise = static_cast<PendingPromise*>(data);
  WebKitUserMessage* reply =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  const char* id = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                       ? g_variant_get_string(parameters, nullptr)
                       : "";
  // `id` points into the reply's parameters, so the reply is released only at the end. The context
  // is taken from `promise` here because settle deletes it.
  JSCValue* value =
      *id ? jsc_value_new_string(jsc_value_get_context(promise->resolve), id) : nullptr;
  settle(promise, value, kUnsent);
  if (value) g_object_unref(value);
  if (reply) g_object_unref(reply);
}

// Each held promise is settled on one path: here when no file could be made, otherwise in
// on_reply, which receives it as user data.
void send(JSCValue* bytes, JSCValue* resolve, JSCValue* reject, gpointer page) {
  PendingPromise* promise = hold_promise(resolve, reject);
  int fd = -1;
  if (jsc_value_is_typed_array(bytes)) {
    gsize length = 0;
    auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(bytes, &length));
    // The call above reports `length` in elements, while the file needs bytes: a Uint16Array of 3
    // elements has length 3 but size 6.
    fd = sealed_copy(data, jsc_value_typed_array_get_size(bytes));
  }
  if (fd < 0) {
    settle(promise, nullptr, kUnsent);
    return;
  }
  // The list takes over `fd`, so it is not closed here.
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(kLargeBodyMessage, nullptr, fds);
  g_object_unref(fds);
  webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), message, nullptr, on_reply, promise);
}

}  // namespace

namespace vellacor::shell {

void define_large_body_sender(JSCContext* context, WebKitWebPage* page) {
  JSCValue* sender =
      jsc_value_new_function(context, nullptr, G_CALLBACK(send), page, nullptr, G_TYPE_NONE, 3,
                             JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  // The script gives the page a function of one argument and passes the promise's two functions on
  // to `send` as its second and third.
  define_page_function(context, kLargeBodySender,
                       "(send) => (bytes) => new Promise((resolve, reject) => send(bytes, resolve, "
                       "reject))",
                       sender);
  g_object_unref(sender);
}

}  // namespace vellacor::shell
