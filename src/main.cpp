#include "app/configuration.hpp"
#include "app/page_files.hpp"
#include "app/program.hpp"
#include "config/backend_config.hpp"
#include "config/identity.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main() {
  auto backend = vellacor::config::load_backend_config();
  auto configuration = vellacor::build_configuration(vellacor::config::embedded_assets(), backend);
  vellacor::Program program(configuration.windows, backend);
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier), program.callbacks(),
                                  vellacor::page_files(configuration));
  program.attach(shell);
  return shell.run();
}
