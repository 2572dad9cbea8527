#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "support/headless_program.hpp"

namespace vellacor::testing {

using Json = nlohmann::json;

// The program on the headless shell, set up as at start (main window, menu bar, tray),
// with a fresh data folder.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run_.shell.start().has_value()); }

  App& app() { return run_.program.app(); }
  shell::HeadlessShell& shell() { return run_.shell; }

  shell::Answer invoke(const std::string& command, Json args = Json::object(),
                       const std::string& window = "main") {
    return run_.shell.invoke(window, command, std::move(args));
  }

  std::vector<shell::HeadlessShell::Event> events_named(const std::string& name) const {
    std::vector<shell::HeadlessShell::Event> found;
    for (auto& event : run_.shell.events()) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }

  bool main_visible() const { return run_.shell.window("main")->visible; }

 private:
  TempDataHome home_;
  HeadlessProgram run_;
};

}  // namespace vellacor::testing
