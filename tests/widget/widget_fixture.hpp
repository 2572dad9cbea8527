#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "support/headless_program.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor::widget {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline constexpr char kNotOnWindows[] = "The desktop widget is only available on Windows.";
inline constexpr char kWidgetUnavailable[] = "The desktop widget is unavailable.";

// Makes the lock's next holder fail while holding it, which marks the lock damaged.
template <class Lock>
void damage(Lock& lock) {
  try {
    auto hold = lock.take();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

// The whole program on the headless shell with a fresh data folder. `start` runs the
// setup step: the main window appears and the widget loads its settings.
class WidgetTest : public ::testing::Test {
 protected:
  void start() { ASSERT_TRUE(run_.shell.start().has_value()); }

  App& app() { return run_.program.app(); }
  WidgetState& state() { return app().state.widget_state; }
  shell::HeadlessShell& shell() { return run_.shell; }

  shell::Answer invoke(const std::string& command, Json args = Json::object(),
                       const std::string& window = "main") {
    return run_.shell.invoke(window, command, std::move(args));
  }

  fs::path settings_file() const { return home_.data_folder() / "desktop-widget.json"; }
  std::string settings_bytes() const {
    std::ifstream in(settings_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void store_settings(const std::string& bytes) const {
    fs::create_directories(home_.data_folder());
    std::ofstream(settings_file(), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::vector<shell::HeadlessShell::Event> events_named(const std::string& name) const {
    std::vector<shell::HeadlessShell::Event> found;
    for (auto& event : run_.shell.events()) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }
  // Pumps the main loop until `name` was sent `count` times (work started in the
  // background ends by posting its event); answers whether it was.
  bool await_event(const std::string& name, std::size_t count = 1) {
    return run_.shell.pump_until([&] { return events_named(name).size() >= count; },
                                 std::chrono::seconds(10));
  }

  void switch_on_in_memory() {
    auto settings = state().settings.take();
    ASSERT_TRUE(settings.has_value());
    (*settings)->enabled = true;
  }
  std::optional<Position> position() {
    auto settings = state().settings.take();
    EXPECT_TRUE(settings.has_value());
    return settings ? (*settings)->position : std::nullopt;
  }

  testing::TempDataHome home_;
  testing::HeadlessProgram run_;
};

inline bool is_value(const shell::Answer& answer, const Json& expected) {
  return answer.has_value() && std::get<Json>(*answer) == expected;
}

inline std::string rejection(const shell::Answer& answer) {
  return answer.has_value() ? "(answered " + std::get<Json>(*answer).dump() + ")" : answer.error();
}

}  // namespace vellacor::widget
