// The floor of start-up: a bare WebKitGTK window whose one-line page sends one request to
// a custom scheme. Prints the wall-clock time (ns since the epoch) when it arrives, then
// exits.
#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void on_request(WebKitURISchemeRequest* request, gpointer) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_strcmp0(path, "/ping") == 0) {
    std::printf("%lld\n", now.tv_sec * 1'000'000'000LL + now.tv_nsec);
    std::fflush(stdout);
    gtk_main_quit();
  }
  static const char page[] = "<script>fetch('/ping',{method:'POST',body:'{}'})</script>";
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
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
