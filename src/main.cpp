/*
 * Puts the program together and runs it until the shell returns its exit code. The Program is made
 * first because the shell needs its callbacks, and the shell is then attached back to it before
 * the run begins. Being declared first, the Program is also destroyed after the shell.
 */
#include <cstdlib>
#include <string_view>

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
  // For desktop tests only: the web views record from WebKit's mock microphone and camera.
  if (const char* mock = std::getenv("VELLACOR_TEST_MOCK_CAPTURE_DEVICES");
      mock && std::string_view(mock) == "1") {
    shell.use_mock_capture_devices();
  }
  program.attach(shell);
  return shell.run();
}
