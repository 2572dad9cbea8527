#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/program.hpp"
#include "config/window_definition.hpp"
#include "shell/headless/headless_shell.hpp"

namespace vellacor::testing {

// A fresh data folder for one test: XDG_DATA_HOME points into a new temporary folder for
// the test's lifetime, and the folder is removed afterwards.
class TempDataHome {
 public:
  TempDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellacor-test-XXXXXX");
    root_ = mkdtemp(pattern.data());
    const char* previous = std::getenv("XDG_DATA_HOME");
    if (previous) previous_ = previous;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  ~TempDataHome() {
    if (previous_) {
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDataHome(const TempDataHome&) = delete;
  TempDataHome& operator=(const TempDataHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_folder() const { return root_ / "com.vellacor.desktop"; }

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

// The whole program on the headless shell, set up as at start: commands sent with
// `shell.invoke("main", ...)` go through the real dispatcher and command bodies.
struct HeadlessProgram {
  HeadlessProgram() : program({config::main_window()}), shell(program.callbacks()) {
    program.attach(shell);
  }

  Program program;
  shell::HeadlessShell shell;
};

}  // namespace vellacor::testing
