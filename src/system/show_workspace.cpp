#include "system/show_workspace.hpp"

#include "app/app.hpp"

namespace vellacor::system {

void show_workspace(App& app) {
  // Holds the shell itself, which outlives every caller: a caller on another thread may be
  // gone, with its copy of the handle, before the main loop runs this.
  auto show = [&shell = app.shell] {
    if (shell.has_window("main")) (void)shell.show_window("main");
  };
  if (app.shell.on_main_thread()) {
    show();
  } else {
    app.shell.post(show);
  }
}

}  // namespace vellacor::system
