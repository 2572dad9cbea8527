/*
 * Hands large command answers to the page as sealed memory files rather than in the response.
 * offer() checks the size and the request's `large=1`, puts a descriptor in waiting_ under an id
 * tied to the web view, and returns the small JSON body naming that id. The page's extension then
 * sends the id in a user message, which watch() routes to claim(), and the reply carries the
 * descriptor. A view must therefore be watched before its answers can be claimed.
 */
#include "shell/gtk/large_answers.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "shell/gtk/large_answer_protocol.hpp"

namespace vellacor::shell {
namespace {

constexpr const char* kExtensionFile = "libvellacor-web-extension.so";
// Unclaimed answers one view may leave waiting; the page claims each right after its call.
constexpr std::size_t kWaitingPerView = 4;

bool asks_for_large(WebKitURISchemeRequest* request) {
  // The query is kept percent-encoded so that it is split at "&" before anything is decoded: an
  // `args` value holding %26large%3D1 stays one value and does not pass for the parameter.
  GUri* parsed =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!parsed) return false;
  bool large = false;
  if (const char* query = g_uri_get_query(parsed)) {
    if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      // A missing parameter looks up as null, which g_strcmp0 accepts and finds unequal to "1".
      large = g_strcmp0(static_cast<const char*>(g_hash_table_lookup(params, "large")), "1") == 0;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return large;
}

}  // namespace

LargeAnswers::LargeAnswers() : waiting_(kWaitingPerView) {}

// Both handlers hold a bare pointer to this object, so it must outlive the signals of each view it
// watches.
void LargeAnswers::watch(WebKitWebView* view) {
  g_signal_connect(
      view, "user-message-received",
      G_CALLBACK(+[](WebKitWebView* view, WebKitUserMessage* message, gpointer self) -> gboolean {
        return static_cast<LargeAnswers*>(self)->claim(view, message);
      }),
      this);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     // The ids were given to the page being left; dropping them frees the view's
                     // few waiting places for the next one.
                     if (event == WEBKIT_LOAD_STARTED)
                       static_cast<LargeAnswers*>(self)->waiting_.forget(view);
                   }),
                   this);
}

bool LargeAnswers::takes(WebKitURISchemeRequest* request, std::uint64_t size) const {
  // The limit itself still goes in the response: 65536 bytes is refused and 65537 accepted.
  return size > kLargeAnswerMin && webkit_uri_scheme_request_get_web_view(request) &&
         asks_for_large(request);
}

std::optional<std::string> LargeAnswers::offer(WebKitURISchemeRequest* request,
                                               std::string_view bytes, const std::string& type) {
  // Checked before sealing, so that a small answer costs no memory file; the other overload checks
  // again for callers that come with sealed bytes.
  if (!takes(request, bytes.size())) return std::nullopt;
  auto sealed = SealedBytes::of(bytes);
  return sealed ? offer(request, *sealed, type) : std::nullopt;
}

std::optional<std::string> LargeAnswers::offer(WebKitURISchemeRequest* request,
                                               const SealedBytes& bytes, const std::string& type) {
  if (!takes(request, bytes.size())) return std::nullopt;
  // The waiting answer owns a descriptor of its own; the caller's copies close theirs.
  int fd = fcntl(bytes.fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  auto id = waiting_.keep(webkit_uri_scheme_request_get_web_view(request), fd);
  if (!id) return std::nullopt;
  return nlohmann::json{{"id", *id}, {"type", type}}.dump();
}

bool LargeAnswers::claim(WebKitWebView* view, WebKitUserMessage* message) {
  // False lets the signal go on to other handlers, such as the one LargeBodies connects to the
  // same view.
  if (g_strcmp0(webkit_user_message_get_name(message), kLargeAnswerMessage) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const char* id = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                       ? g_variant_get_string(parameters, nullptr)
                       : "";
  // One claim per id, and only from the view the answer was made for; anything else is
  // answered without a file.
  int fd = waiting_.claim(view, id);
  // The list takes over the descriptor and closes it when the list is freed, so there is no
  // close() here.
  GUnixFDList* fds = fd >= 0 ? g_unix_fd_list_new_from_array(&fd, 1) : nullptr;
  // A reply goes out even when the claim fails, since the page's promise waits for it; without a
  // file the extension rejects that promise.
  webkit_user_message_send_reply(
      message, fds ? webkit_user_message_new_with_fd_list(kLargeAnswerMessage, nullptr, fds)
                   : webkit_user_message_new(kLargeAnswerMessage, nullptr));
  if (fds) g_object_unref(fds);
  return true;
}

std::optional<std::filesystem::path> web_extensions_folder() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  auto here = program.parent_path();
  // For a program in /usr/bin the folders tried are /usr/bin/web-extensions, then
  // /usr/lib/vellacor/web-extensions. The first that holds the extension wins.
  for (auto folder :
       {here / "web-extensions", here.parent_path() / "lib/vellacor/web-extensions"}) {
    if (std::filesystem::is_regular_file(folder / kExtensionFile, error)) return folder;
  }
  return std::nullopt;
}

}  // namespace vellacor::shell
