/*
 * Builds the menu bar as a tree of entries, acts on the custom items the user chooses and puts new
 * labels on the bar. build_menu leaves the relabel table in app.state.app_menu, and relabel walks
 * that table to match the page's keys with menu items. set_menu_labels cleans the page's map first
 * and hands the result to relabel. Until build_menu has run, relabel passes over the menu and can
 * still set the panel buttons.
 */
#include "desktop/app_menu.hpp"

#include "app/app.hpp"
#include "config/deployment.hpp"
#include "config/identity.hpp"
#include "desktop/script_panels.hpp"
#include "system/external_links.hpp"
#include "system/quit_protocol.hpp"
#include "system/show_workspace.hpp"
#include "system/tray_label.hpp"

namespace vellacor::desktop {
namespace {

using shell::MenuEntry;
using Kind = MenuEntry::Kind;

// The ids given to custom entries here are the ones on_menu_item compares against, so an id
// changed in build_menu must change there too, and in kEntries.
MenuEntry custom(std::string id, std::string label, std::string accelerator = {}) {
  return MenuEntry{Kind::Custom, std::move(id), std::move(label), std::move(accelerator), {}};
}
MenuEntry standard(std::string id, std::string label) {
  return MenuEntry{Kind::Standard, std::move(id), std::move(label), {}, {}};
}
MenuEntry separator() {
  return MenuEntry{Kind::Separator, {}, {}, {}, {}};
}
MenuEntry submenu(std::string id, std::string label, std::vector<MenuEntry> entries) {
  return MenuEntry{Kind::Submenu, std::move(id), std::move(label), {}, std::move(entries)};
}

// The relabel table, in the order labels are applied. The platform has no Services, Hide
// Others or Show All items, so their keys name nothing here.
const AppMenuEntry kEntries[] = {
    {"about", "about"},
    {"settings", "app-settings"},
    {"hide", "hide"},
    {"quit", "app-quit"},
    {"edit", "menu-edit"},
    {"undo", "undo"},
    {"redo", "redo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"selectAll", "select-all"},
    {"window", "menu-window"},
    {"minimize", "minimize"},
    {"zoom", "zoom"},
    {"close", "close-window"},
    {"help", "menu-help"},
    {"helpItem", "app-help"},
};

}  // namespace

std::vector<MenuEntry> build_menu(App& app) {
  std::string product(config::kProductName);
  std::vector<MenuEntry> menus = {
      submenu("menu-app", product,
              {standard("about", "About " + product), separator(),
               custom("app-settings", "Settings\u2026", "<Control>comma"), separator(),
               standard("hide", "Hide " + product), separator(),
               custom("app-quit", "Quit " + product, "<Control>q")}),
      submenu("menu-edit", "Edit",
              {standard("undo", "Undo"), standard("redo", "Redo"), separator(),
               standard("cut", "Cut"), standard("copy", "Copy"), standard("paste", "Paste"),
               standard("select-all", "Select All")}),
      submenu("menu-window", "Window",
              {standard("minimize", "Minimize"), standard("zoom", "Zoom"), separator(),
               standard("close-window", "Close Window")}),
      submenu("menu-help", "Help", {custom("app-help", product + " Help")}),
  };
  // The table's views point at string literals, so they stay valid after this call. A second build
  // replaces the table. "menu-app" is not in it, so the application menu keeps the product name in
  // every language.
  app.state.app_menu.emplace(AppMenu{{std::begin(kEntries), std::end(kEntries)}});
  return menus;
}

void on_menu_item(App& app, std::string_view id) {
  if (id == "app-settings") {
    system::show_workspace(app);
    app.shell.emit("desktop-open-settings", nullptr);
  } else if (id == "app-quit") {
    system::request_quit(app);
  } else if (id == "app-help") {
    // A help page that cannot be opened is said, with its address for the user to open.
    auto url = "https://" + std::string(config::kMakerSite) + kSupportPath;
    if (auto opened = system::open_external(app, url); !opened) {
      run_alert(app, opened.error() + "\n\n" + url);
    }
  }
}

Result<void> set_menu_labels(App& app, const nlohmann::json& labels) {
  // Checked before any label is touched: 40 labels pass, while 41 are refused and leave the menu
  // and the buttons as they were.
  if (labels.size() > kMaxMenuLabels) return fail("Too many menu labels.");
  std::map<std::string, std::string, std::less<>> cleaned;
  for (const auto& [key, value] : labels.items()) {
    // The values must be JSON strings, since get<std::string> throws on another type. The key goes
    // along as the text to show for a blank label.
    cleaned.emplace(key, system::tray_label(value.get<std::string>(), key));
  }
  return relabel(app, cleaned);
}

Result<void> relabel(App& app, const std::map<std::string, std::string, std::less<>>& labels) {
  if (app.state.app_menu && !labels.empty()) {
    for (const auto& entry : app.state.app_menu->entries) {
      auto label = labels.find(entry.key);
      // A key the page left out keeps its item's present label. Keys the table does not know are
      // never looked up, so they do no harm.
      if (label == labels.end()) continue;
      if (auto changed = app.shell.set_menu_label(entry.item, label->second); !changed) {
        // Items earlier in the table keep their new labels, and the panel buttons below are not
        // reached.
        return changed;
      }
    }
  }
  auto ok = labels.find("ok");
  auto cancel = labels.find("cancel");
  // With just one of the two present the old pair stays, so a panel does not show its buttons in
  // two languages.
  if (ok != labels.end() && cancel != labels.end()) {
    app.state.dialog_buttons.set(ok->second, cancel->second);
  }
  return {};
}

}  // namespace vellacor::desktop
