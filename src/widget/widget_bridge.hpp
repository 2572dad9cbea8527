#pragma once

#include <nlohmann/json.hpp>

#include "app/result.hpp"
#include "shell/shell.hpp"

namespace vellacor {
struct App;
}

namespace vellacor::widget {

bool is_enabled(App& app);
Result<void> set_enabled(App& app, bool enabled);
nlohmann::json read_summary(App& app);
Result<void> publish_summary(App& app, const nlohmann::json& state);
Result<void> handle_action(App& app, const nlohmann::json& action);
void load(App& app);
void restore(App& app);
void on_window_event(App& app, std::string_view label, shell::WindowEvent event);

}  // namespace vellacor::widget
