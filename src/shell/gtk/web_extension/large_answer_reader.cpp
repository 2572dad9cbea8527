// `window.__vellacorLargeAnswer(id)` claims one large command answer from the program and
// resolves with its bytes as one ArrayBuffer. The program hands the answer over as a sealed
// memory file, read here in one go.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>

#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/gtk/web_extension/page_functions.hpp"
#include "shell/seal_check.hpp"

namespace {

using namespace vellacor::shell;

constexpr const char* kUnreadable = "The answer could not be read.";

// Asks the kernel to back the whole 2 MiB pages inside a large new buffer with huge pages:
// filling a fresh buffer page by page costs one fault per 4 KiB, which for an answer of
// megabytes takes longer than the copy itself. Only a hint; the buffer stays as it is.
void prefer_huge_pages(char* data, std::size_t length) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + length) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Reads the answer's memory file into a new ArrayBuffer of the page's own heap (the
// engine keeps array buffers in its own cage, so the file cannot be mapped in place). The
// file is checked to be sealed against every change first.
JSCValue* read_answer(JSCContext* context, int fd) {
  const auto sealed = vellacor::shell::sealed_size(fd);
  if (!sealed) return nullptr;
  const auto size = static_cast<std::size_t>(*sealed);
  JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE,
                                                static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(constructor);
  gsize length = 0;
  auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer, &length));
  if (length == size) prefer_huge_pages(data, size);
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
  auto* claim = static_cast<PendingPromise*>(data);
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
  PendingPromise* claim = hold_promise(resolve, reject);
  WebKitUserMessage* message =
      webkit_user_message_new(kLargeAnswerMessage, g_variant_new_string(id ? id : ""));
  webkit_web_page_send_message_to_view(WEBKIT_WEB_PAGE(page), message, nullptr, on_reply, claim);
}

}  // namespace

namespace vellacor::shell {

void define_large_answer_reader(JSCContext* context, WebKitWebPage* page) {
  JSCValue* asker =
      jsc_value_new_function(context, nullptr, G_CALLBACK(ask), page, nullptr, G_TYPE_NONE, 3,
                             G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  define_page_function(
      context, kLargeAnswerReader,
      "(ask) => (id) => new Promise((resolve, reject) => ask(String(id), resolve, reject))", asker);
  g_object_unref(asker);
}

}  // namespace vellacor::shell
