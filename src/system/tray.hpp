#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "shell/shell.hpp"

namespace vellacor {
struct App;
}

// The tray icon, which stays for the whole life of the program, and its menu: Open and
// Quit, relabelled by the page in the user's language. The title stands in for the tooltip.
namespace vellacor::system {

inline constexpr char kTrayId[] = "vellacor-tray";
inline constexpr int kTrayIconSize = 36;

// The tray menu's items, by identifier, once the menu is built.
struct TrayMenu {
  std::vector<std::string> items;
};

// The tray's two items, `show` and `quit`, with their first labels.
std::vector<shell::MenuEntry> tray_items();
// Places `TrayMenu` holding `items`.
void place_tray_menu(App& app, const std::vector<shell::MenuEntry>& items);
// Builds and shows the tray icon with the placed menu's items.
Result<void> build_tray_icon(App& app, std::vector<shell::MenuEntry> items);
// The icon's picture: 36 × 36 RGBA, a white mark outlined in near-black, so that it reads
// on light and dark panels alike.
shell::Bytes tray_picture();

// The menu callback: `show` shows the main window, `quit` starts the quit protocol.
void on_tray_item(App& app, std::string_view id);

// Relabels the two items and the title. (The page also sends a label for a widget item,
// which this tray menu does not have.)
Result<void> set_tray_labels(App& app, std::string_view open, std::string_view quit,
                             std::string_view tooltip);

}  // namespace vellacor::system
