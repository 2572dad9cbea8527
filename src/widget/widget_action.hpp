#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/result.hpp"

namespace vellacor::widget {

// What the widget window asks of the main window: `kind` is "new", "open", "hide" or
// "toggle"; `task_id` and `date` (a `YYYY-MM-DD` day key) name the entry concerned.
struct WidgetAction {
  std::string kind;
  std::optional<std::string> task_id;
  std::optional<std::string> date;
};

// Reads an action from a JSON object: `kind` a string; `taskId` and `date` a string, null or
// missing (null and missing both mean absent); other members are ignored. The error is the
// reason the value is not an action.
Result<WidgetAction> read_action(const nlohmann::json& object);

// The action as JSON, with all three members; absent ones are null.
nlohmann::json to_json(const WidgetAction& action);

// Whether the action keeps the rules of its kind: `new` and `hide` carry neither a task nor
// a date; `open` may carry either; `toggle` needs a task and may carry a date. A task id is
// 1 to 200 bytes with no control character; a date is shaped `DDDD-DD-DD`.
bool valid_action(const WidgetAction& action);

}  // namespace vellacor::widget
