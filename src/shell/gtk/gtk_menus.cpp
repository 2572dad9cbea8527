// The GTK shell's menu bar (in the main window) and its tray icon (an application
// indicator on the session bus).
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>

#include "config/identity.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace vellacor::shell {
namespace {

// Where the tray picture is written for the indicator, which takes a file.
std::filesystem::path picture_folder(const std::string& application_id) {
  // Only absolute paths count; an unset, empty or relative variable falls through to the next
  // choice. With no runtime folder and XDG_CACHE_HOME set to /c, the picture goes to /c/ followed
  // by the application id.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::filesystem::path(runtime) / application_id;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path base = cache && *cache == '/'
                                   ? std::filesystem::path(cache)
                                   : std::filesystem::path(g_get_home_dir()) / ".cache";
  return base / application_id;
}

}  // namespace

// Calls itself for the entries of a submenu. The widget is returned without an owner, and the menu
// it is appended to takes it over. Separators return early and are not registered, so they cannot
// be relabelled.
GtkWidget* GtkShell::build_menu_item(const MenuEntry& entry, GtkAccelGroup* accelerators) {
  if (entry.kind == MenuEntry::Kind::Separator) return gtk_separator_menu_item_new();
  // Plain labels: a label from the page never turns into a mnemonic.
  GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
  menu_items_.insert_or_assign(entry.id, item);
  if (entry.kind == MenuEntry::Kind::Submenu) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& child : entry.entries) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_menu_item(child, accelerators));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    return item;
  }
  // The tray menu passes no accelerator group, so its entries get no shortcuts.
  if (!entry.accelerator.empty() && accelerators) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(entry.accelerator.c_str(), &key, &modifiers);
    // The key stays 0 when the text cannot be parsed; the item then works without a shortcut.
    if (key) {
      gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
    }
  }
  // The handlers run long after `entry` is gone, so the widget carries its own copy of the id and
  // frees it when it is destroyed.
  auto* id = g_strdup(entry.id.c_str());
  g_object_set_data_full(G_OBJECT(item), "vellacor-item", id, g_free);
  // Standard items are carried out by the shell itself; the others hand their id to the program's
  // menu callback.
  if (entry.kind == MenuEntry::Kind::Standard) {
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                       static_cast<GtkShell*>(self)->run_standard_item(static_cast<const char*>(
                           g_object_get_data(G_OBJECT(widget), "vellacor-item")));
                     }),
                     this);
  } else {
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                       auto* shell = static_cast<GtkShell*>(self);
                       // Calling an empty `std::function` would throw, here through GTK's C code.
                       if (shell->callbacks_.menu) {
                         shell->callbacks_.menu(static_cast<const char*>(
                             g_object_get_data(G_OBJECT(widget), "vellacor-item")));
                       }
                     }),
                     this);
  }
  return item;
}

// The standard items act on the main window, which holds the menu bar.
void GtkShell::run_standard_item(const std::string& action) {
  Window* main = find_window("main");
  if (!main) return;
  GtkWindow* window = GTK_WINDOW(main->window);
  static const std::pair<const char*, const char*> kEditing[] = {
      {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
      {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
      {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  // Editing commands go to the web view, so they act on the page's own selection and focus. An
  // action that matches neither this table nor the names below does nothing.
  for (auto [name, command] : kEditing) {
    if (action == name) {
      webkit_web_view_execute_editing_command(main->view, command);
      return;
    }
  }
  if (action == "about") {
    std::string name(config::kProductName), version(config::kVersion);
    gtk_show_about_dialog(window, "program-name", name.c_str(), "version", version.c_str(), "logo",
                          program_icon(), nullptr);
  } else if (action == "hide") {
    gtk_widget_hide(main->window);
  } else if (action == "minimize") {
    gtk_window_iconify(window);
  } else if (action == "zoom") {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
  } else if (action == "close-window") {
    // This raises the window's delete event, whose handler in `create_window` reports
    // CloseRequested and stops GTK from destroying the window.
    gtk_window_close(window);
  }
}

Result<void> GtkShell::set_menu_bar(std::vector<MenuEntry> menus) {
  Window* main = find_window("main");
  if (!main) return fail("window not found");
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(main->window), accelerators);
  // The window holds its own reference by now, so the group remains valid for the items built
  // below.
  g_object_unref(accelerators);
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& menu : menus) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_menu_item(menu, accelerators));
  }
  // The web view was packed from the end of the same box and takes the spare space, which leaves
  // the bar its natural height at the top.
  gtk_box_pack_start(GTK_BOX(main->box), bar, FALSE, FALSE, 0);
  // Shows the bar and its items only, so a hidden main window stays hidden.
  gtk_widget_show_all(bar);
  // F10 would open the menu bar; the page keeps its keys, only the menu's own shortcuts
  // are the program's.
  g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", "", nullptr);
  return {};
}

Result<void> GtkShell::set_menu_label(std::string_view id, std::string_view label) {
  auto found = menu_items_.find(id);
  if (found == menu_items_.end()) return fail("menu item not found");
  // The temporary string supplies the terminating zero that a `string_view` does not guarantee;
  // GTK keeps its own copy of the text.
  gtk_menu_item_set_label(GTK_MENU_ITEM(found->second), std::string(label).c_str());
  return {};
}

Result<void> GtkShell::create_tray(TrayIcon icon) {
  if (tray_) return fail("the tray icon already exists");
  auto folder = picture_folder(application_id_);
  // The result is not checked here: a folder that could not be made surfaces as a failed save
  // below.
  g_mkdir_with_parents(folder.c_str(), 0700);
  auto picture_path = folder / "tray-icon.png";
  // The pixbuf borrows the pixels without copying them, so `icon` must outlive it. Rows are packed
  // at four bytes a pixel: a size of 32 means 128 bytes a row and 4,096 in all.
  GdkPixbuf* picture =
      gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.size, icon.size,
                               icon.size * 4, nullptr, nullptr);
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save(picture, picture_path.c_str(), "png", &error, nullptr);
  g_object_unref(picture);
  // Returning before `tray_` is set lets a later call try again.
  if (!saved) {
    std::string reason = error ? error->message : "the tray picture could not be written";
    if (error) g_error_free(error);
    return fail(reason);
  }

  GtkWidget* menu = gtk_menu_new();
  for (const auto& entry : icon.items) {
    GtkWidget* item = build_menu_item(entry, nullptr);
    // `build_menu_item` files each item under the menu bar's; moving it to `tray_items_` is what
    // lets `set_tray_item_label` find it.
    menu_items_.erase(entry.id);
    tray_items_.insert_or_assign(entry.id, item);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);

  tray_ = app_indicator_new(icon.id.c_str(), picture_path.c_str(),
                            APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(tray_, icon.title.c_str());
  app_indicator_set_menu(tray_, GTK_MENU(menu));
  // A new indicator starts out passive, which hides it, so it is activated only once its title and
  // menu are in place.
  app_indicator_set_status(tray_, APP_INDICATOR_STATUS_ACTIVE);
  tray_id_ = icon.id;
  return {};
}

bool GtkShell::has_tray(std::string_view id) const {
  // Without the test of `tray_`, an empty id would match before an icon exists.
  return tray_ && tray_id_ == id;
}

// Tray icons are shown by a StatusNotifierWatcher on the session bus; GNOME without an
// extension and plain window managers have none.
bool GtkShell::has_tray_host() const {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // Asks the bus itself whether the watcher's name has an owner, which does not start one. The
  // call blocks for at most 1,000 ms; a missing bus, an error and a timeout all count as no host.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

Result<void> GtkShell::set_tray_item_label(std::string_view id, std::string_view label) {
  auto found = tray_items_.find(id);
  if (found == tray_items_.end()) return fail("tray item not found");
  gtk_menu_item_set_label(GTK_MENU_ITEM(found->second), std::string(label).c_str());
  return {};
}

Result<void> GtkShell::set_tray_title(std::string_view id, std::string_view title) {
  // Also guards the call below, since `tray_` is null until `create_tray` has succeeded.
  if (!has_tray(id)) return fail("tray icon not found");
  app_indicator_set_title(tray_, std::string(title).c_str());
  return {};
}

}  // namespace vellacor::shell
