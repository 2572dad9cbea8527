#pragma once

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

namespace vellacor::widget {

// The widget's shared state: its settings and the last summary the main window published.
struct WidgetState {
  std::mutex lock;
  bool enabled = false;                   // guarded by `lock`
  std::optional<nlohmann::json> summary;  // guarded by `lock`
};

}  // namespace vellacor::widget
