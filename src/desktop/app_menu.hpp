#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "shell/shell.hpp"

namespace vellacor {
struct App;
}

// The application's menu bar: the application menu (About, Settings…, Hide, Quit), Edit,
// Window and Help. Its labels start in English and the page relabels them in the user's
// language, together with the buttons of the alert and confirm panels.
namespace vellacor::desktop {

inline constexpr std::size_t kMaxMenuLabels = 40;
inline constexpr char kSupportPath[] = "/support";

// One entry of the relabel table: the key of the page's label map and the menu entry it
// names.
struct AppMenuEntry {
  std::string_view key;
  std::string_view item;
};
struct AppMenu {
  std::vector<AppMenuEntry> entries;
};

// Builds the menu bar, places `AppMenu` and answers the menus for the shell to install.
std::vector<shell::MenuEntry> build_menu(App& app);

// The menu callback: Settings…, Quit and Help; other identifiers are ignored.
void on_menu_item(App& app, std::string_view id);

// The command: at most 40 labels; each is cleaned (a blank one shows its key) and applied.
Result<void> set_menu_labels(App& app, const nlohmann::json& labels);

// Applies cleaned labels in the table's order, then the panel buttons when both `ok` and
// `cancel` are present. Stops at the first label the shell cannot apply.
Result<void> relabel(App& app, const std::map<std::string, std::string, std::less<>>& labels);

}  // namespace vellacor::desktop
