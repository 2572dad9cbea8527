// The floor of start-up: a bare WebKitGTK window whose one-line page sends one request to
// a custom scheme. Prints the wall-clock time (ns since the epoch) when it arrives, then
// exits.
//   bare-webview         the request is sent as soon as the page's script runs
//   bare-webview paint   the page is a static list; the request is sent once it is painted,
//                        and the resident memory of the window's processes (KiB) follows
#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "bench/process_memory.hpp"

namespace {

bool paint = false;

void on_request(WebKitURISchemeRequest* request, gpointer) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_strcmp0(path, "/ping") == 0) {
    std::printf("%lld\n", now.tv_sec * 1'000'000'000LL + now.tv_nsec);
    if (paint) std::printf("%ld\n", vellacor::bench::resident_kib_with_children());
    std::fflush(stdout);
    gtk_main_quit();
  }
  static const char first_script[] = "<script>fetch('/ping',{method:'POST',body:'{}'})</script>";
  // The same moment as the program's figure: one frame after the list is in the document.
  static const char painted_list[] =
      "<!doctype html><meta charset=utf-8><title>Today</title><h1>Today</h1><ul>"
      "<li>Water the plants<li>Call the bank<li>Write the report</ul>"
      "<script>requestAnimationFrame(()=>fetch('/ping',{method:'POST',body:'{}'}))</script>";
  const char* page = paint ? painted_list : first_script;
  const auto size = static_cast<gssize>(std::strlen(page));
  GInputStream* stream = g_memory_input_stream_new_from_data(page, size, nullptr);
  webkit_uri_scheme_request_finish(request, stream, size, "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  paint = argc > 1 && std::strcmp(argv[1], "paint") == 0;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bare");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
