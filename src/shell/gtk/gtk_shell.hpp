#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/shell.hpp"
#include "shell/worker_pool.hpp"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace vellacor::shell {

// The shell on GTK 3 and WebKitGTK: one GtkApplication (a second launch reopens the first),
// windows with a web view that loads the pages from `vellacor://localhost/`, and the
// command channel `ipc://localhost/<command>` that pages reach with `fetch`.
class GtkShell final : public Shell {
 public:
  GtkShell(std::string application_id, Callbacks callbacks, PageFiles files);
  ~GtkShell() override;

  // Enters the event loop; answers the exit status.
  int run();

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

 private:
  struct Window {
    GtkWidget* window;
    WebKitWebView* view;
  };

  void activate();
  void serve_page(WebKitURISchemeRequest* request);
  void serve_command(WebKitURISchemeRequest* request);
  const std::string* label_of(WebKitWebView* view) const;

  std::string application_id_;
  Callbacks callbacks_;
  PageFiles files_;
  GtkApplication* application_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::map<std::string, Window, std::less<>> windows_;
  bool activated_ = false;
  int exit_status_ = 0;
  WorkerPool workers_{4};
};

}  // namespace vellacor::shell
