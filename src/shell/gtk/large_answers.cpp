#include "shell/gtk/large_answers.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/gtk/one_time_id.hpp"

namespace vellacor::shell {
namespace {

constexpr const char* kExtensionFile = "libvellacor-web-extension.so";

bool asks_for_large(WebKitURISchemeRequest* request) {
  GUri* parsed =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!parsed) return false;
  bool large = false;
  if (const char* query = g_uri_get_query(parsed)) {
    if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      large = g_strcmp0(static_cast<const char*>(g_hash_table_lookup(params, "large")), "1") == 0;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return large;
}

// A memory file holding `bytes`, sealed so that neither side can change it afterwards.
int sealed_file(std::string_view bytes) {
  int fd = memfd_create("vellacor-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(count);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

LargeAnswers::~LargeAnswers() {
  for (auto& [id, answer] : waiting_) close(answer.fd);
}

void LargeAnswers::watch(WebKitWebView* view) {
  g_signal_connect(
      view, "user-message-received",
      G_CALLBACK(+[](WebKitWebView* view, WebKitUserMessage* message, gpointer self) -> gboolean {
        return static_cast<LargeAnswers*>(self)->claim(view, message);
      }),
      this);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_STARTED)
                       static_cast<LargeAnswers*>(self)->forget(view);
                   }),
                   this);
}

std::optional<std::string> LargeAnswers::offer(WebKitURISchemeRequest* request,
                                               std::string_view bytes, const std::string& type) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (bytes.size() <= kLargeAnswerMin || !view || !asks_for_large(request)) return std::nullopt;
  auto id = one_time_id();
  if (!id) return std::nullopt;
  int fd = sealed_file(bytes);
  if (fd < 0) return std::nullopt;
  waiting_.insert_or_assign(*id, Waiting{view, fd});
  return nlohmann::json{{"id", *id}, {"type", type}}.dump();
}

bool LargeAnswers::claim(WebKitWebView* view, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), kLargeAnswerMessage) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const char* id = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                       ? g_variant_get_string(parameters, nullptr)
                       : "";
  // One claim per id, and only from the view the answer was made for; anything else is
  // answered without a file.
  auto found = waiting_.find(std::string_view(id));
  GUnixFDList* fds = nullptr;
  if (found != waiting_.end() && found->second.view == view) {
    fds = g_unix_fd_list_new_from_array(&found->second.fd, 1);
    waiting_.erase(found);
  }
  webkit_user_message_send_reply(
      message, fds ? webkit_user_message_new_with_fd_list(kLargeAnswerMessage, nullptr, fds)
                   : webkit_user_message_new(kLargeAnswerMessage, nullptr));
  if (fds) g_object_unref(fds);
  return true;
}

void LargeAnswers::forget(WebKitWebView* view) {
  std::erase_if(waiting_, [view](const auto& entry) {
    if (entry.second.view != view) return false;
    close(entry.second.fd);
    return true;
  });
}

std::optional<std::filesystem::path> web_extensions_folder() {
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  auto here = program.parent_path();
  for (auto folder :
       {here / "web-extensions", here.parent_path() / "lib/vellacor/web-extensions"}) {
    if (std::filesystem::is_regular_file(folder / kExtensionFile, error)) return folder;
  }
  return std::nullopt;
}

}  // namespace vellacor::shell
