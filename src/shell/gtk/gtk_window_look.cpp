// How the GTK shell's windows look and keep their state: the program's icon, the opaque
// colour painted behind a transparent page (light or dark as the page's theme is), and the
// keep-on-top state the window manager forgets when a window is hidden.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>

#include "shell/gtk/gtk_shell.hpp"

namespace vellacor::shell {
namespace {

// The stand-ins for the sidebar material that the page's translucent shell is drawn over,
// painted as the web view's own background (a web view painted without compositing does not
// blend a transparent page over the widgets behind it).
constexpr GdkRGBA kLightStandIn{0xec / 255.0, 0xeb / 255.0, 0xe6 / 255.0, 1};
constexpr GdkRGBA kDarkStandIn{0x1c / 255.0, 0x1c / 255.0, 0x1f / 255.0, 1};
constexpr double kIconFill[] = {0x0d / 255.0, 0x94 / 255.0, 0x88 / 255.0};

// Tells the shell whenever the page turns light or dark: its `data-theme` when set to light
// or dark, the system's appearance otherwise. The report goes over the command channel to the
// shell's own route (the %s below), so the program's process needs no script engine of its own.
constexpr const char* kAppearanceScript = R"js((() => {
  const root = document.documentElement;
  const system = matchMedia("(prefers-color-scheme: dark)");
  let last;
  const report = () => {
    const theme = root.getAttribute("data-theme");
    const dark = theme === "dark" || (theme !== "light" && system.matches);
    if (dark === last) return;
    last = dark;
    fetch("ipc://localhost/%s", { method: "POST", body: dark ? "dark" : "light" }).catch(() => {});
  };
  new MutationObserver(report).observe(root, { attributes: true, attributeFilter: ["data-theme"] });
  system.addEventListener("change", report);
  report();
})();)js";

// The desktop's own preference, until the page tells its theme.
bool desktop_prefers_dark() {
  gboolean prefer_dark = FALSE;
  char* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme, nullptr);
  const char* forced = g_getenv("GTK_THEME");
  bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark")) ||
              (forced && g_str_has_suffix(forced, ":dark"));
  g_free(theme);
  return dark;
}

void rounded_square(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

// The program's icon: the tray's ring and check mark in white on a teal rounded square.
GdkPixbuf* program_icon() {
  static GdkPixbuf* icon = [] {
    constexpr int kSize = 256;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    rounded_square(cr, kSize, 56);
    cairo_set_source_rgb(cr, kIconFill[0], kIconFill[1], kIconFill[2]);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 16);
    cairo_arc(cr, kSize / 2.0, kSize / 2.0, 86, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 20);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 84, 134);
    cairo_line_to(cr, 114, 164);
    cairo_line_to(cr, 174, 98);
    cairo_stroke(cr);
    cairo_destroy(cr);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
    cairo_surface_destroy(surface);
    return pixbuf;
  }();
  return icon;
}

void GtkShell::paint_stand_in(WebKitWebView* view, WebKitUserContentManager* content) {
  show_appearance(view, desktop_prefers_dark());
  char* source = g_strdup_printf(kAppearanceScript, kAppearanceRoute);
  WebKitUserScript* script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  g_free(source);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void GtkShell::show_appearance(WebKitWebView* view, bool dark) {
  webkit_web_view_set_background_color(view, dark ? &kDarkStandIn : &kLightStandIn);
}

// A window manager drops a hidden window's keep-on-top state, so it is set again each time
// the window is mapped.
void GtkShell::keep_state_when_shown(GtkWidget* window) {
  g_signal_connect(
      window, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
        auto* label =
            static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "vellacor-label"));
        if (Window* found = static_cast<GtkShell*>(self)->find_window(label)) {
          gtk_window_set_keep_above(GTK_WINDOW(widget), found->on_top);
        }
        return FALSE;
      }),
      this);
}

}  // namespace vellacor::shell
