#include "app/configuration.hpp"
#include "app/page_files.hpp"
#include "app/program.hpp"
#include "config/identity.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main() {
  auto configuration = vellacor::build_configuration(vellacor::config::embedded_assets());
  vellacor::Program program(configuration.windows);
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier), program.callbacks(),
                                  vellacor::page_files(configuration));
  program.attach(shell);
  return shell.run();
}
