// The GTK shell's window operations, its own threads and the URL opener.
#include <gtk/gtk.h>

#include <cmath>
#include <thread>

#include "shell/gtk/gtk_shell.hpp"

namespace vellacor::shell {
namespace {

// GDK and GTK measure in application pixels while Bounds leaves here in device pixels, so position
// and size are both multiplied. With scale 2, a rectangle at 10, 20 of 400 by 300 becomes 20, 40
// and 800 by 600.
Bounds scaled(const GdkRectangle& rectangle, int scale) {
  return Bounds{rectangle.x * scale, rectangle.y * scale, rectangle.width * scale,
                rectangle.height * scale};
}

}  // namespace

// The thread is detached, so nothing can join it or learn when it ends. The body must own, or be
// outlived by, all it refers to, and an exception that leaves it ends the whole program.
void GtkShell::start_thread(std::function<void()> body) {
  std::thread(std::move(body)).detach();
}

// Blocks the calling thread for at least the period; on the thread that runs the GTK main loop it
// would freeze every window.
void GtkShell::sleep_for(std::chrono::milliseconds period) {
  std::this_thread::sleep_for(period);
}

Result<void> GtkShell::open_url(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  // The message belongs to the GError, so it is copied before the error is freed.
  std::string reason = error ? error->message : "the URL could not be opened";
  if (error) g_error_free(error);
  return fail(reason);
}

// Asks for the close as the window's own close button does, so a delete-event handler can still
// keep the window open. Success means the close was requested, not that the window is gone.
Result<void> GtkShell::close_window(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  gtk_window_close(GTK_WINDOW(window->window));
  return {};
}

Result<void> GtkShell::minimize_window(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  gtk_window_iconify(GTK_WINDOW(window->window));
  return {};
}

// Only a request to the window manager, which may refuse it or act later, so is_maximized can
// still give the old state right after this returns.
Result<void> GtkShell::set_maximized(std::string_view label, bool maximized) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  if (maximized) {
    gtk_window_maximize(GTK_WINDOW(window->window));
  } else {
    gtk_window_unmaximize(GTK_WINDOW(window->window));
  }
  return {};
}

Result<bool> GtkShell::is_maximized(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  return gtk_window_is_maximized(GTK_WINDOW(window->window)) != FALSE;
}

Result<void> GtkShell::set_window_size(std::string_view label, double width, double height) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  // Rounds to the nearest whole pixel and keeps at least 1, since GTK takes no smaller size: 379.5
  // becomes 380 and 0.3 becomes 1. The result is stored because set_window_buttons asks for it
  // again.
  window->asked_width = std::max(1, static_cast<int>(std::lround(width)));
  window->asked_height = std::max(1, static_cast<int>(std::lround(height)));
  gtk_window_resize(GTK_WINDOW(window->window), window->asked_width, window->asked_height);
  return {};
}

Result<void> GtkShell::set_window_min_size(std::string_view label, double width, double height) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(std::lround(width));
  limits.min_height = static_cast<int>(std::lround(height));
  // Of the geometry fields only those named by the hint flags are read, so the zeros left in the
  // others set no limit.
  gtk_window_set_geometry_hints(GTK_WINDOW(window->window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  return {};
}

Result<void> GtkShell::set_window_position(std::string_view label, int x, int y) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  // The position comes in device pixels and GTK moves in application pixels, the reverse of
  // scaled(). The division drops the fraction: x 301 at scale 2 moves to 150.
  int scale = gtk_widget_get_scale_factor(window->window);
  gtk_window_move(GTK_WINDOW(window->window), x / scale, y / scale);
  return {};
}

Result<void> GtkShell::set_always_on_top(std::string_view label, bool on_top) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  // Stored as well as applied, because the map-event handler in keep_state_when_shown reads it to
  // set the state again.
  window->on_top = on_top;
  gtk_window_set_keep_above(GTK_WINDOW(window->window), on_top);
  return {};
}

// Hands the pointer to the window manager, which moves the window while the button the
// page saw pressed stays down.
Result<void> GtkShell::start_dragging(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  // No GdkEvent comes with this call, so the pointer's present position is asked for, in the root
  // coordinates the drag needs.
  GdkDisplay* display = gtk_widget_get_display(window->window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // Button 1 is the primary one; the move lasts until it is released.
  gtk_window_begin_move_drag(GTK_WINDOW(window->window), 1, x, y, GDK_CURRENT_TIME);
  return {};
}

// The size is in device pixels, with the scale beside it so that a caller can get back to the
// units set_window_size takes: 800 by 600 at scale 2 gives 1600, 1200 and 2.0.
Result<InnerSize> GtkShell::inner_size(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window->window), &width, &height);
  int scale = gtk_widget_get_scale_factor(window->window);
  return InnerSize{width * scale, height * scale, static_cast<double>(scale)};
}

Result<Bounds> GtkShell::outer_bounds(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  int scale = gtk_widget_get_scale_factor(window->window);
  GdkWindow* native = gtk_widget_get_window(window->window);
  GdkRectangle frame{};
  // The GdkWindow exists only once the widget is realized. Its extents include the window
  // manager's frame; before that, GTK's own position and size stand in, without a frame.
  if (native) {
    gdk_window_get_frame_extents(native, &frame);
  } else {
    gtk_window_get_position(GTK_WINDOW(window->window), &frame.x, &frame.y);
    gtk_window_get_size(GTK_WINDOW(window->window), &frame.width, &frame.height);
  }
  return scaled(frame, scale);
}

// An unknown label is a failure, but a window with no GdkWindow or no monitor yet is a success
// holding nothing, so callers must check both.
Result<std::optional<Bounds>> GtkShell::work_area(std::string_view label) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  GdkWindow* native = gtk_widget_get_window(window->window);
  if (!native) return std::optional<Bounds>();
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gtk_widget_get_display(window->window), native);
  if (!monitor) return std::optional<Bounds>();
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // The monitor's own scale is used here, not the widget's, as the area belongs to the monitor.
  return std::optional<Bounds>(scaled(area, gdk_monitor_get_scale_factor(monitor)));
}

Result<void> GtkShell::set_window_buttons(std::string_view label, bool visible) {
  Window* window = find_window(label);
  if (!window) return fail("window not found");
  GdkWindow* native = gtk_widget_get_window(window->window);
  if (!native) return fail("the window is not on screen");
  // Without buttons the window manager is still told to allow moving and resizing, but not
  // minimizing, maximizing or closing.
  gdk_window_set_functions(
      native, visible ? GDK_FUNC_ALL : static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_RESIZE));
  // The menu bar goes with the buttons: a window without them is the small companion, which
  // shows the page alone, as a macOS window does whose menu is at the top of the screen. The
  // bar's own width kept the window wider than the size last set, so that size is asked for
  // again once the bar is gone.
  GList* children = gtk_container_get_children(GTK_CONTAINER(window->box));
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_MENU_BAR(child->data)) gtk_widget_set_visible(GTK_WIDGET(child->data), visible);
  }
  // Frees only the list's nodes; the widgets still belong to the box.
  g_list_free(children);
  if (!visible && window->asked_width > 0) {
    gtk_window_resize(GTK_WINDOW(window->window), window->asked_width, window->asked_height);
  }
  return {};
}

}  // namespace vellacor::shell
