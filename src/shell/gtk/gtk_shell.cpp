#include "shell/gtk/gtk_shell.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/json_text.hpp"
#include "app/request_limits.hpp"
#include "config/permissions.hpp"
#include "platform/desktop_notifications.hpp"
#include "platform/preferred_languages.hpp"
#include "shell/gtk/large_answer_protocol.hpp"
#include "shell/gtk/page_bridge.hpp"
#include "storage/json_encoder.hpp"

namespace vellacor::shell {
namespace {

constexpr const char* kPageOrigin = "vellacor://localhost";

struct PostedTask {
  std::function<void()> run;
};

gboolean run_posted(gpointer data) {
  static_cast<PostedTask*>(data)->run();
  return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) {
  delete static_cast<PostedTask*>(data);
}

// The request's body, or nothing when it is longer than `limit` bytes (reading stops there).
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[65536];
  bool over = false;
  for (;;) {
    gssize count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (count <= 0) break;
    if (body.size() + static_cast<std::size_t>(count) > limit) {
      over = true;
      break;
    }
    body.append(buffer, static_cast<std::size_t>(count));
  }
  g_object_unref(stream);
  if (over) return std::nullopt;
  return body;
}

// Finishes a request with bytes, a status and the headers every answer of ours carries.
void finish(WebKitURISchemeRequest* request, int status, std::string bytes,
            const std::string& content_type, const std::optional<std::string>& policy,
            bool cross_origin) {
  auto* held = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer owner) { delete static_cast<std::string*>(owner); },
      held);
  gint64 length = static_cast<gint64>(g_bytes_get_size(data));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (policy) soup_message_headers_append(headers, "Content-Security-Policy", policy->c_str());
  if (cross_origin)
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kPageOrigin);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // WebKit takes these headers over the response's content type, so the type goes here too
  // (the page tells an answer of bytes from a JSON one by it).
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The query parameter `name` of the address, decoded; empty when it has none.
std::string query_param(const char* uri, const char* name) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!parsed) return {};
  std::string found;
  if (const char* query = g_uri_get_query(parsed)) {
    GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (params) {
      if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, name))) found = value;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return found;
}

std::filesystem::path user_folder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  return std::filesystem::path(g_get_home_dir()) / fallback;
}

}  // namespace

GtkShell::GtkShell(std::string application_id, Callbacks callbacks, PageFiles files)
    : application_id_(std::move(application_id)),
      callbacks_(std::move(callbacks)),
      files_(std::move(files)) {
  application_ = gtk_application_new(application_id_.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect_swapped(application_, "activate",
                           G_CALLBACK(+[](GtkShell* self) { self->activate(); }), this);
}

GtkShell::~GtkShell() {
  if (context_) g_object_unref(context_);
  g_object_unref(application_);
}

int GtkShell::run() {
  int status = g_application_run(G_APPLICATION(application_), 0, nullptr);
  // Run without an activation of its own: a copy already running on this session bus took
  // this launch as a reopen, whatever this copy's folders. Without a word this would look
  // like a crash.
  if (status == 0 && !activated_) {
    std::fprintf(stderr,
                 "Vellacor is already running on this session bus: its window is shown, and "
                 "this copy exits. A second copy needs a session bus of its own.\n");
  }
  if (status == 0) status = exit_status_;
  // The process ends here: the web views' own threads are still running, and tearing the
  // toolkits down under them can crash an exit that has already done its work.
  std::fflush(nullptr);
  std::_Exit(status);
}

void GtkShell::activate() {
  if (activated_) {
    if (callbacks_.run_event) callbacks_.run_event(RunEvent::Reopen);
    return;
  }
  activated_ = true;
  // Closing the last window only hides it: the program lives on until it exits.
  g_application_hold(G_APPLICATION(application_));

  auto data = user_folder("XDG_DATA_HOME", ".local/share") / application_id_ / "webview";
  auto cache = user_folder("XDG_CACHE_HOME", ".cache") / application_id_;
  g_mkdir_with_parents(data.c_str(), 0700);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (const char* scheme : {"vellacor", "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(
      context_, "vellacor",
      +[](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<GtkShell*>(self)->serve_page(request);
      },
      this, nullptr);
  webkit_web_context_register_uri_scheme(
      context_, "ipc",
      +[](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<GtkShell*>(self)->serve_command(request);
      },
      this, nullptr);
  g_signal_connect_swapped(context_, "download-started",
                           G_CALLBACK(+[](GtkShell* self, WebKitDownload* download) {
                             self->on_download_started(download);
                           }),
                           this);

  gtk_window_set_default_icon(program_icon());
  // The page's language negotiation sees the user's languages even where the C library
  // lacks their locales.
  auto languages =
      platform::preferred_languages([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
      });
  if (!languages.empty()) {
    std::vector<const char*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_, list.data());
  }

  // Before the first web view: the web processes load the extension when they start.
  if (auto extensions = web_extensions_folder()) {
    webkit_web_context_set_web_extensions_directory(context_, extensions->c_str());
  }

  if (callbacks_.run_event) callbacks_.run_event(RunEvent::Ready);
  if (callbacks_.setup) {
    auto ready = callbacks_.setup();
    if (!ready) {
      std::fprintf(stderr, "Failed to setup app: %s\n", ready.error().c_str());
      std::exit(1);
    }
  }
}

void GtkShell::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new PostedTask{std::move(task)}, drop_posted);
}

void GtkShell::spawn(std::function<void()> task) {
  workers_.spawn(std::move(task));
}

bool GtkShell::on_main_thread() const {
  return g_main_context_is_owner(g_main_context_default());
}

void GtkShell::exit(int status) {
  // The quit watchdog ends the program from its own thread.
  if (!on_main_thread()) {
    post([this, status] { exit(status); });
    return;
  }
  exit_status_ = status;
  for (auto& [label, window] : windows_) gtk_widget_hide(window.window);
  g_application_quit(G_APPLICATION(application_));
}

Result<void> GtkShell::create_window(const config::WindowDefinition& definition) {
  if (!context_) return fail("the event loop is not ready");
  if (windows_.find(definition.label) != windows_.end()) {
    return fail("a window with the same label already exists");
  }
  GtkWidget* window = gtk_application_window_new(application_);
  gtk_window_set_title(GTK_WINDOW(window), std::string(definition.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), definition.width, definition.height);
  GdkGeometry limits{};
  limits.min_width = definition.min_width;
  limits.min_height = definition.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (definition.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), definition.resizable);
  gtk_window_set_deletable(GTK_WINDOW(window), definition.closable);
  gtk_window_set_decorated(GTK_WINDOW(window), definition.decorations);
  gtk_window_set_keep_above(GTK_WINDOW(window), definition.always_on_top);
  gtk_window_set_accept_focus(GTK_WINDOW(window), definition.focusable);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), definition.focus_on_show);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), definition.skip_taskbar);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* bridge =
      webkit_user_script_new(kPageBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  // The pages are lists, forms and a calendar: painted without accelerated compositing, a
  // window shows sooner and its web process holds no GL context and no layer textures (some
  // 70 MiB less with software GL).
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                   "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(settings);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (definition.transparent) paint_stand_in(view, content);
  g_object_unref(content);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  watch_web_view(view);
  large_answers_.watch(view);
  large_bodies_.watch(view);

  std::string label(definition.label);
  g_object_set_data_full(G_OBJECT(window), "vellacor-label", g_strdup(label.c_str()), g_free);
  g_signal_connect(window, "delete-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
                     auto* shell = static_cast<GtkShell*>(self);
                     auto* name = static_cast<const char*>(
                         g_object_get_data(G_OBJECT(widget), "vellacor-label"));
                     if (shell->callbacks_.window_event) {
                       shell->callbacks_.window_event(name, WindowEvent::CloseRequested);
                     }
                     return TRUE;  // the program decides what a close does
                   }),
                   this);
  windows_.emplace(label, Window{window, view, box, {}, definition.always_on_top});
  keep_state_when_shown(window);

  webkit_web_view_load_uri(view, (std::string(kPageOrigin) + "/").c_str());
  gtk_widget_show_all(window);
  if (!definition.visible) gtk_widget_hide(window);
  if (definition.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (definition.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
  return {};
}

bool GtkShell::has_window(std::string_view label) const {
  return windows_.find(label) != windows_.end();
}

Result<void> GtkShell::show_window(std::string_view label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return fail("window not found");
  gtk_window_present(GTK_WINDOW(found->second.window));
  return {};
}

Result<void> GtkShell::hide_window(std::string_view label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return fail("window not found");
  gtk_widget_hide(found->second.window);
  return {};
}

void GtkShell::emit(std::string_view event, const Json& payload, std::string_view label) {
  // Reminder and widget workers send events too; the web views live on the main thread.
  if (!on_main_thread()) {
    post([this, event = std::string(event), payload, label = std::string(label)] {
      emit(event, payload, label);
    });
    return;
  }
  std::string script = "window.__vellacorDispatch && window.__vellacorDispatch(" +
                       Json(event).dump() + "," + storage::encode_compact_json(payload) + ");";
  for (auto& [name, window] : windows_) {
    if (!label.empty() && name != label) continue;
    webkit_web_view_evaluate_javascript(window.view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

Result<void> GtkShell::notify(const std::string& title, const std::string& body) {
  return platform::show_desktop_notification(title, body);
}

const std::string* GtkShell::label_of(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window.view == view) return &label;
  }
  return nullptr;
}

void GtkShell::serve_page(WebKitURISchemeRequest* request) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  auto file = files_ ? files_(path) : std::nullopt;
  if (!file) {
    finish(request, 404, "Not found", "text/plain; charset=utf-8", std::nullopt, false);
    return;
  }
  finish(request, 200, std::move(file->bytes), file->content_type, file->policy, false);
}

// A successful answer: over the command channel, or, when large, through the extension.
void GtkShell::finish_answer(WebKitURISchemeRequest* request, std::string_view bytes,
                             const char* type) {
  if (auto marker = large_answers_.offer(request, bytes, type)) {
    finish(request, 200, std::move(*marker), kLargeAnswerType, std::nullopt, true);
  } else {
    finish(request, 200, std::string(bytes), type, std::nullopt, true);
  }
}

// An answer already in a sealed memory file: the file itself goes to a page that takes large
// answers; any other page gets its bytes over the command channel.
void GtkShell::finish_answer(WebKitURISchemeRequest* request, const SealedBytes& bytes,
                             const char* type) {
  if (auto marker = large_answers_.offer(request, bytes, type)) {
    finish(request, 200, std::move(*marker), kLargeAnswerType, std::nullopt, true);
    return;
  }
  auto read = bytes.read();
  if (!read) {
    finish(request, 400, std::move(read.error()), "text/plain; charset=utf-8", std::nullopt, true);
    return;
  }
  finish(request, 200, std::string(read->begin(), read->end()), type, std::nullopt, true);
}

void GtkShell::serve_command(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const std::string* label = view ? label_of(view) : nullptr;
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  std::string origin_prefix = std::string(kPageOrigin) + "/";
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) {
    finish(request, 405, "Commands are sent with POST.", "text/plain; charset=utf-8", std::nullopt,
           true);
    return;
  }

  Call call;
  char* name = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request) + 1, nullptr);
  call.command = name ? name : "";
  g_free(name);
  // Only the program's own pages in its own windows reach anything, and each only what its
  // window's permission set grants. The calling frame's origin must be the program's own too:
  // a frame of another origin inside the page (a sandboxed srcdoc frame has the origin
  // "null") gets nothing.
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  bool own_page = label && page && g_str_has_prefix(page, origin_prefix.c_str()) &&
                  g_strcmp0(origin, kPageOrigin) == 0;
  if (call.command == kAppearanceRoute) {
    // The shell's own route, not a command: only the program's own page reports its window's
    // appearance.
    Window* window = own_page ? find_window(*label) : nullptr;
    auto body = read_body(request, 8);
    if (!window || !body || (*body != "dark" && *body != "light")) {
      finish(request, 400, "Not an appearance of one of the program's windows.",
             "text/plain; charset=utf-8", std::nullopt, true);
      return;
    }
    show_appearance(window->view, *body == "dark");
    finish(request, 204, "", "text/plain; charset=utf-8", std::nullopt, true);
    return;
  }
  if (auto permitted = config::permit(label ? *label : "", own_page, call.command); !permitted) {
    finish(request, 403, permitted.error(), "text/plain; charset=utf-8", std::nullopt, true);
    return;
  }
  call.window = *label;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string args_text = query_param(uri, "args");
  const bool raw_bytes = !args_text.empty();
  const BodyLimit limit = body_limit(call.command, raw_bytes);
  // Raw bytes arrive in the body, or ahead of the call as a memory file the query names.
  if (std::string handed = query_param(uri, "body"); raw_bytes && !handed.empty()) {
    auto bytes = large_bodies_.take(view, handed, limit.bytes, limit.refusal);
    if (!bytes) {
      finish(request, 400, bytes.error(), "text/plain; charset=utf-8", std::nullopt, true);
      return;
    }
    call.body = std::move(*bytes);
  } else {
    auto body = read_body(request, limit.bytes);
    if (!body) {
      finish(request, 400, limit.refusal, "text/plain; charset=utf-8", std::nullopt, true);
      return;
    }
    if (raw_bytes) {
      call.body = Bytes(body->begin(), body->end());
    } else {
      args_text = body->empty() ? "{}" : std::move(*body);
    }
  }
  // The arguments are parsed off the main thread (a workspace runs to tens of megabytes),
  // one call after the other in the order they came; the call is then dispatched from the
  // main thread as before.
  g_object_ref(request);
  readers_.spawn([this, request, call = std::move(call),
                  args_text = std::move(args_text)]() mutable {
    auto args = parse_json_text(args_text, &call.repeated_members);
    std::string().swap(args_text);
    std::optional<std::string> refusal;
    if (args) {
      call.args = std::move(*args);
    } else {
      refusal = "invalid args for command `" + call.command + "`: " + args.error();
    }
    post([this, request, call = std::move(call), refusal = std::move(refusal)]() mutable {
      if (refusal) {
        finish(request, 400, std::move(*refusal), "text/plain; charset=utf-8", std::nullopt, true);
      } else {
        dispatch_call(request, std::move(call));
      }
      g_object_unref(request);
    });
  });
}

// Hands a parsed call to the program and finishes the request with its answer.
void GtkShell::dispatch_call(WebKitURISchemeRequest* request, Call call) {
  g_object_ref(request);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Responder respond = [this, request, answered](Answer answer) {
    if (answered->exchange(true)) return;
    auto reply = [this, request, answer = std::move(answer)]() mutable {
      if (!answer) {
        finish(request, 400, std::move(answer.error()), "text/plain; charset=utf-8", std::nullopt,
               true);
      } else if (auto* bytes = std::get_if<Bytes>(&*answer)) {
        finish_answer(request,
                      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      "application/octet-stream");
      } else if (auto* sealed = std::get_if<SealedBytes>(&*answer)) {
        finish_answer(request, *sealed, "application/octet-stream");
      } else if (auto* text = std::get_if<JsonText>(&*answer)) {
        finish_answer(request, text->text, "application/json");
      } else {
        finish_answer(request, storage::encode_compact_json(std::get<Json>(*answer)),
                      "application/json");
      }
      g_object_unref(request);
    };
    // A synchronous command answers on the main thread at once; a worker hands its answer
    // to the main loop.
    if (on_main_thread()) {
      reply();
    } else {
      post(std::move(reply));
    }
  };
  std::string command = call.command;
  bool handled = callbacks_.command && callbacks_.command(std::move(call), respond);
  if (!handled) respond(fail(not_found_sentence(command)));
}

}  // namespace vellacor::shell
