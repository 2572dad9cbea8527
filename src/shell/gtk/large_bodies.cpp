#include "shell/gtk/large_bodies.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/seal_check.hpp"

namespace vellacor::shell {
namespace {

// Unclaimed bodies one view may leave waiting; the page claims each right after sending it.
constexpr std::size_t kWaitingPerView = 4;
constexpr const char* kGone = "The request body is no longer available.";

}  // namespace

LargeBodies::LargeBodies(std::size_t most) : most_(most), waiting_(kWaitingPerView) {}

void LargeBodies::watch(WebKitWebView* view) {
  g_signal_connect(
      view, "user-message-received",
      G_CALLBACK(+[](WebKitWebView* view, WebKitUserMessage* message, gpointer self) -> gboolean {
        return static_cast<LargeBodies*>(self)->receive(view, message);
      }),
      this);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_STARTED)
                       static_cast<LargeBodies*>(self)->waiting_.forget(view);
                   }),
                   this);
}

bool LargeBodies::receive(WebKitWebView* view, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), kLargeBodyMessage) != 0) return false;
  // A sealed file no longer than any command takes, from a view with room left; anything
  // else is answered without an id, and the page posts the bytes itself.
  std::string id;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  int fd = fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  if (fd >= 0) {
    const auto size = sealed_size(fd);
    if (size && *size <= most_) {
      id = waiting_.keep(view, fd).value_or("");
    } else {
      close(fd);
    }
  }
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kLargeBodyMessage, g_variant_new_string(id.c_str())));
  return true;
}

Result<Body> LargeBodies::take(WebKitWebView* view, std::string_view id, std::size_t limit,
                               const std::string& too_large) {
  const int fd = waiting_.claim(view, id);
  if (fd < 0) return fail(kGone);
  const auto size = sealed_size(fd);
  if (!size || *size > limit) {
    close(fd);
    return fail(size ? too_large : kGone);
  }
  if (*size == 0) {
    close(fd);
    return Body(Bytes{});
  }
  const auto length = static_cast<std::size_t>(*size);
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (mapped == MAP_FAILED) {
    close(fd);
    return fail(kGone);
  }
  // The file stays open with the mapping, so that a command can have the kernel copy it.
  std::shared_ptr<const void> keeper(mapped, [length, fd](const void* at) {
    munmap(const_cast<void*>(at), length);
    close(fd);
  });
  return Body(std::move(keeper), static_cast<const std::uint8_t*>(mapped), length, fd);
}

}  // namespace vellacor::shell
