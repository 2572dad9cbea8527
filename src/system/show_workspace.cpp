#include "system/show_workspace.hpp"

#include "app/app.hpp"

namespace vellacor::system {

void show_workspace(App& app) {
  auto show = [&app] {
    if (app.shell.has_window("main")) (void)app.shell.show_window("main");
  };
  if (app.shell.on_main_thread()) {
    show();
  } else {
    app.shell.post(show);
  }
}

}  // namespace vellacor::system
