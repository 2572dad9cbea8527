/*
 * Builds the tray icon, draws its picture and turns menu choices into calls. `place_tray_menu`
 * records the item identifiers in the app state and `set_tray_labels` consults that record, so a
 * call made before the menu is placed skips the items. The picture is computed pixel by pixel from
 * distances to its shapes.
 */
#include "system/tray.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "system/quit_protocol.hpp"
#include "system/show_workspace.hpp"
#include "system/tray_label.hpp"

namespace vellacor::system {
namespace {

bool has_item(const App& app, std::string_view id) {
  return app.state.tray_menu &&
         std::ranges::find(app.state.tray_menu->items, id) != app.state.tray_menu->items.end();
}

// Coverage of a one-pixel-wide soft edge at distance `d` from a shape's border.
double coverage(double d) {
  // Half a pixel or more inside (`d` = -0.5) gives 1, the border itself 0.5, and half a pixel
  // outside 0.
  return std::clamp(0.5 - d, 0.0, 1.0);
}

// Distance from (x, y) to the segment from (ax, ay) to (bx, by).
double to_segment(double x, double y, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  // `t` is how far along the segment the nearest point lies, clamped so that points past an end
  // measure to that end. The end points must differ, because the squared length is the divisor.
  double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

}  // namespace

std::vector<shell::MenuEntry> tray_items() {
  using Kind = shell::MenuEntry::Kind;
  return {
      {Kind::Custom, "show", "\u958b\u555f Vellacor / Open", {}, {}},
      {Kind::Custom, "quit", "\u7d50\u675f / Quit", {}, {}},
  };
}

void place_tray_menu(App& app, const std::vector<shell::MenuEntry>& items) {
  TrayMenu menu;
  for (const auto& item : items) menu.items.push_back(item.id);
  app.state.tray_menu.emplace(std::move(menu));
}

Result<void> build_tray_icon(App& app, std::vector<shell::MenuEntry> items) {
  return app.shell.create_tray(shell::TrayIcon{
      .id = kTrayId,
      .title = "Vellacor \u00b7 \u63d0\u9192\u6301\u7e8c\u904b\u4f5c / Reminders active",
      .size = kTrayIconSize,
      .rgba = tray_picture(),
      .items = std::move(items),
  });
}

// A white ring with a check mark inside it, outlined in near-black: the white reads on a
// dark panel, the outline on a light one.
shell::Bytes tray_picture() {
  constexpr double kOutline = 1.5;
  constexpr std::uint8_t kDark = 0x1c;
  shell::Bytes picture(kTrayIconSize * kTrayIconSize * 4, 0);
  const double centre = kTrayIconSize / 2.0;
  for (int row = 0; row < kTrayIconSize; ++row) {
    for (int column = 0; column < kTrayIconSize; ++column) {
      double x = column + 0.5, y = row + 0.5;
      // Negative inside the stroke: the ring covers radii 12.5 to 15.5 around the centre, and the
      // outline widens that to 11 to 17.
      double ring = std::abs(std::hypot(x - centre, y - centre) - 14.0) - 1.5;
      double tick = std::min(to_segment(x, y, 11.0, 18.5, 15.5, 23.0),
                             to_segment(x, y, 15.5, 23.0, 25.0, 13.0)) -
                    1.75;
      double mark = std::max(coverage(ring), coverage(tick));
      double alpha = std::max(coverage(ring - kOutline), coverage(tick - kOutline));
      // Skipping leaves the pixel transparent and keeps zero out of the division below.
      if (alpha <= 0) continue;
      // The mark over its outline, as straight (not premultiplied) colour.
      double white = mark / alpha;
      auto* pixel = &picture[(row * kTrayIconSize + column) * 4];
      // `alpha` is never below `mark`, so `white` stays within 0 to 1 and the level within 28 to
      // 255; `mark` 0.5 over `alpha` 1 gives 141.5, rounded to 142.
      auto level = static_cast<std::uint8_t>(std::lround(kDark + white * (255 - kDark)));
      pixel[0] = pixel[1] = pixel[2] = level;
      pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return picture;
}

void on_tray_item(App& app, std::string_view id) {
  if (id == "show") {
    show_workspace(app);
  } else if (id == "quit") {
    request_quit(app);
  }
}

Result<void> set_tray_labels(App& app, std::string_view open, std::string_view quit,
                             std::string_view tooltip) {
  // The first failure ends the call, so labels set before it stay and later ones are not tried.
  if (has_item(app, "show")) {
    if (auto done = app.shell.set_tray_item_label("show", tray_label(open, "Open Vellacor"));
        !done) {
      return done;
    }
  }
  if (has_item(app, "quit")) {
    if (auto done = app.shell.set_tray_item_label("quit", tray_label(quit, "Quit")); !done) {
      return done;
    }
  }
  if (app.shell.has_tray(kTrayId)) {
    return app.shell.set_tray_title(kTrayId, tray_label(tooltip, "Vellacor"));
  }
  return {};
}

}  // namespace vellacor::system
