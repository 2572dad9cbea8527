#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/request_limits.hpp"
#include "shell/gtk/large_answers.hpp"
#include "shell/gtk/large_bodies.hpp"
#include "shell/shell.hpp"
#include "shell/worker_pool.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _AppIndicator AppIndicator;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _GdkPixbuf GdkPixbuf;

namespace vellacor::shell {

// The program's icon, drawn once and kept for the life of the process.
GdkPixbuf* program_icon();

// The shell on GTK 3 and WebKitGTK: one GtkApplication (a second launch reopens the first),
// windows with a web view that loads the pages from `vellacor://localhost/`, and the
// command channel `ipc://localhost/<command>` that pages reach with `fetch`.
class GtkShell final : public Shell {
 public:
  GtkShell(std::string application_id, Callbacks callbacks, PageFiles files);
  ~GtkShell() override;

  // Enters the event loop. When the loop ends, the process ends with the exit status:
  // this does not return.
  [[noreturn]] int run();

  void post(std::function<void()> task) override;
  void spawn(std::function<void()> task) override;
  bool on_main_thread() const override;
  void exit(int status) override;
  Result<void> create_window(const config::WindowDefinition& definition) override;
  bool has_window(std::string_view label) const override;
  Result<void> show_window(std::string_view label) override;
  Result<void> hide_window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload, std::string_view label = {}) override;
  Result<void> notify(const std::string& title, const std::string& body) override;
  void start_thread(std::function<void()> body) override;
  void sleep_for(std::chrono::milliseconds period) override;
  Result<void> set_menu_bar(std::vector<MenuEntry> menus) override;
  Result<void> set_menu_label(std::string_view id, std::string_view label) override;
  Result<void> create_tray(TrayIcon icon) override;
  bool has_tray(std::string_view id) const override;
  bool has_tray_host() const override;
  Result<void> set_tray_item_label(std::string_view id, std::string_view label) override;
  Result<void> set_tray_title(std::string_view id, std::string_view title) override;
  bool run_panel(const std::string& message, const std::vector<std::string>& buttons) override;
  std::optional<std::string> choose_save_path(const std::string& proposed) override;
  Result<void> set_web_view_handlers(std::string_view label, WebViewHandlers handlers) override;
  Result<void> open_url(const std::string& url) override;
  Result<void> close_window(std::string_view label) override;
  Result<void> minimize_window(std::string_view label) override;
  Result<void> set_maximized(std::string_view label, bool maximized) override;
  Result<bool> is_maximized(std::string_view label) override;
  Result<void> set_window_size(std::string_view label, double width, double height) override;
  Result<void> set_window_min_size(std::string_view label, double width, double height) override;
  Result<void> set_window_position(std::string_view label, int x, int y) override;
  Result<void> set_always_on_top(std::string_view label, bool on_top) override;
  Result<void> start_dragging(std::string_view label) override;
  Result<InnerSize> inner_size(std::string_view label) override;
  Result<Bounds> outer_bounds(std::string_view label) override;
  Result<std::optional<Bounds>> work_area(std::string_view label) override;
  Result<void> set_window_buttons(std::string_view label, bool visible) override;

  // For desktop tests: web views created from now on record from WebKit's mock capture
  // devices instead of real ones.
  void use_mock_capture_devices() { mock_capture_devices_ = true; }

 private:
  struct Window {
    GtkWidget* window;
    WebKitWebView* view;
    GtkWidget* box;  // the menu bar, when the window has one, above the web view
    WebViewHandlers handlers;
    bool on_top = false;                    // set again whenever the window is shown
    int asked_width = 0, asked_height = 0;  // the size last set, asked for again without the bar
  };

  void activate();
  void serve_page(WebKitURISchemeRequest* request);
  void serve_command(WebKitURISchemeRequest* request);
  const std::string* label_of(WebKitWebView* view) const;
  Window* find_window(std::string_view label);
  GtkWidget* build_menu_item(const MenuEntry& entry, GtkAccelGroup* accelerators);
  void run_standard_item(const std::string& action);
  void on_download_started(WebKitDownload* download);
  void watch_web_view(WebKitWebView* view);
  void watch_media(WebKitWebView* view);
  // The stand-in behind a transparent page, which the page's appearance script keeps light
  // or dark by posting "light" or "dark" to the shell's own route on the command channel.
  static constexpr const char* kAppearanceRoute = "__appearance";
  void paint_stand_in(WebKitWebView* view, WebKitUserContentManager* content);
  static void show_appearance(WebKitWebView* view, bool dark);
  void keep_state_when_shown(GtkWidget* window);
  void dispatch_call(WebKitURISchemeRequest* request, Call call);
  void finish_answer(WebKitURISchemeRequest* request, std::string_view bytes, const char* type);
  void finish_answer(WebKitURISchemeRequest* request, const SealedBytes& bytes, const char* type);

  std::string application_id_;
  Callbacks callbacks_;
  PageFiles files_;
  GtkApplication* application_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, Window, std::less<>> windows_;
  // Menu-bar and tray items by identifier, and the tray icon.
  std::map<std::string, GtkWidget*, std::less<>> menu_items_;
  std::map<std::string, GtkWidget*, std::less<>> tray_items_;
  std::string tray_id_;
  AppIndicator* tray_ = nullptr;
  bool activated_ = false;
  bool mock_capture_devices_ = false;
  int exit_status_ = 0;
  LargeAnswers large_answers_;
  LargeBodies large_bodies_{largest_raw_body()};
  WorkerPool workers_{4};
  WorkerPool readers_{1};  // reads and parses the commands' arguments, in order
};

}  // namespace vellacor::shell
