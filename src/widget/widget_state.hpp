#pragma once

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "storage/access_lock.hpp"
#include "widget/guarded.hpp"

namespace vellacor::widget {

// Top-left corner of the widget window, in physical pixels.
struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Position&) const = default;
};

// The widget's settings, as kept in memory and in `desktop-widget.json`.
struct Settings {
  bool enabled = false;
  std::optional<Position> position;
};

// The widget's shared state, created once at start-up. Lock order: `operation`, then `file`,
// then `settings`; `settings` is never held while another lock is taken, and `summary` is
// never held together with any other.
struct WidgetState {
  Guarded<Settings> settings;
  // The last summary the main window published, if any since start.
  Guarded<std::optional<nlohmann::json>> summary;
  // Held for the whole of a switch on or off, so switches run one at a time.
  storage::AccessLock operation;
  // Held for the whole of a write of the settings file.
  storage::AccessLock file;
  // Moves of the widget window stored so far; the saver waits until it stops changing.
  std::atomic<std::uint64_t> moves{0};
  // Set while a saver thread is waiting to write the position.
  std::atomic<bool> saver_waiting{false};
};

}  // namespace vellacor::widget
