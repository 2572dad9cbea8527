/*
 * Converts widget actions between JSON and `WidgetAction` and judges them in two stages.
 * `read_action` checks only member types, so an unknown kind or an oddly shaped date still yields
 * an action; `valid_action` then applies the content rules. A caller needs both before acting on
 * JSON input.
 */
#include "widget/widget_action.hpp"

#include <cstddef>
#include <string_view>

namespace vellacor::widget {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxTaskIdBytes = 200;

// The outer result carries a type error and the inner optional absence, so an empty string counts
// as present and later fails `valid_task_id` or `valid_date`.
Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>{};
  if (!found->is_string()) {
    return fail(std::string("invalid type for field `") + key + "`: " + found->type_name() +
                ", expected a string or null");
  }
  return found->get<std::string>();
}

// Strings from the command channel are valid UTF-8, so the C1 controls U+0080..U+009F are
// exactly the two-byte sequences C2 80..C2 9F.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // C2 A0, a no-break space, is let through because A0 lies above 9F; a C2 at the very end has
    // no next byte to read.
    if (byte == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool valid_task_id(const std::string& id) {
  return !id.empty() && id.size() <= kMaxTaskIdBytes && !has_control_character(id);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool valid_date(const std::string& date) {
  // The length test comes first so that the fixed positions exist. Only the shape counts:
  // `2025-99-99` passes.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(date[i])) return false;
  }
  return true;
}

}  // namespace

Result<WidgetAction> read_action(const Json& object) {
  if (!object.is_object()) {
    return fail(std::string("invalid type: ") + object.type_name() + ", expected an object");
  }
  auto kind = object.find("kind");
  if (kind == object.end()) return fail("missing field `kind`");
  if (!kind->is_string()) {
    return fail(std::string("invalid type for field `kind`: ") + kind->type_name() +
                ", expected a string");
  }
  auto task_id = optional_text(object, "taskId");
  if (!task_id) return fail(task_id.error());
  auto date = optional_text(object, "date");
  if (!date) return fail(date.error());
  return WidgetAction{kind->get<std::string>(), std::move(*task_id), std::move(*date)};
}

Json to_json(const WidgetAction& action) {
  // Each inner pair begins with a string, so the library builds an object, not an array.
  return {{"kind", action.kind},
          {"taskId", action.task_id ? Json(*action.task_id) : Json(nullptr)},
          {"date", action.date ? Json(*action.date) : Json(nullptr)}};
}

bool valid_action(const WidgetAction& action) {
  // Present values are checked before the kind, so a malformed date fails even for `open`.
  if (action.task_id && !valid_task_id(*action.task_id)) return false;
  if (action.date && !valid_date(*action.date)) return false;
  if (action.kind == "new" || action.kind == "hide") return !action.task_id && !action.date;
  if (action.kind == "open") return true;
  if (action.kind == "toggle") return action.task_id.has_value();
  return false;
}

}  // namespace vellacor::widget
