// The settings file `desktop-widget.json`: one compact object {"enabled", "x", "y"}.
#include <limits>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "storage/app_directory.hpp"
#include "storage/json_reader.hpp"
#include "storage/safe_file.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor::widget {
namespace {

using Json = nlohmann::json;

constexpr char kFileName[] = "desktop-widget.json";
constexpr std::uintmax_t kMaxFileBytes = 4096;
// A stored coordinate further out than this is not restored.
constexpr std::int32_t kMaxStoredCoordinate = 999'999;

// A coordinate member: absent when missing or null; unusable when not a 32-bit integer.
bool read_coordinate(const Json& object, const char* key, std::optional<std::int32_t>& out) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_number_integer()) return false;
  if (found->is_number_unsigned()) {
    auto value = found->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(value);
    return true;
  }
  auto value = found->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(value);
  return true;
}

bool within_reach(std::int32_t coordinate) {
  return coordinate >= -kMaxStoredCoordinate && coordinate <= kMaxStoredCoordinate;
}

// The position a settings file holds: nothing when the file is unusable (not one JSON
// object, a repeated key, a member of the wrong type or range) or when either coordinate is
// missing or out of reach. Its `enabled` member must be a boolean but is never used.
std::optional<Position> stored_position(const std::string& bytes) {
  std::vector<storage::MemberPath> repeated;
  auto read = storage::read_json(bytes, {.repeated_at = &repeated});
  if (!read || !read->is_object()) return std::nullopt;
  for (const auto& path : repeated) {
    if (path.size() == 1) return std::nullopt;  // a setting given twice
  }
  const Json& object = *read;
  if (auto enabled = object.find("enabled"); enabled != object.end() && !enabled->is_boolean()) {
    return std::nullopt;
  }
  std::optional<std::int32_t> x, y;
  if (!read_coordinate(object, "x", x) || !read_coordinate(object, "y", y)) return std::nullopt;
  if (!x || !y || !within_reach(*x) || !within_reach(*y)) return std::nullopt;
  return Position{*x, *y};
}

std::optional<Position> read_stored_position() {
  auto path = settings_path();
  if (!path) return std::nullopt;
  auto bytes = storage::read_limited(*path, kMaxFileBytes);
  if (!bytes || !*bytes) return std::nullopt;
  return stored_position(**bytes);
}

std::string settings_text(const Settings& settings) {
  nlohmann::ordered_json object;
  object["enabled"] = settings.enabled;
  object["x"] = settings.position ? nlohmann::ordered_json(settings.position->x) : nullptr;
  object["y"] = settings.position ? nlohmann::ordered_json(settings.position->y) : nullptr;
  return object.dump();
}

}  // namespace

Result<std::filesystem::path> settings_path() {
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  return *folder / kFileName;
}

void load(App& app) {
  auto position = read_stored_position();
  auto settings = app.state.widget_state.settings.take();
  if (!settings) return;
  (*settings)->position = position;
  // The widget cannot be shown here, so it starts switched off whatever the file says.
  (*settings)->enabled = false;
}

Result<void> persist(App& app) {
  auto& state = app.state.widget_state;
  auto writing = state.file.take();
  if (!writing) return fail(kUnavailable);
  Settings copy;
  {
    auto settings = state.settings.take();
    if (!settings) return fail(kUnavailable);
    copy = **settings;
  }
  auto text = settings_text(copy);
  auto path = settings_path();
  if (!path) return fail(path.error());
  return storage::atomic_write(*path, text);
}

}  // namespace vellacor::widget
