// The desktop program with a test page in place of the front end: the same program, shell
// and commands, serving the HTML file named on the command line as its only page.
#include <fstream>
#include <iterator>

#include "app/program.hpp"
#include "config/identity.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (page.empty()) return 2;
  vellacor::Program program({vellacor::config::main_window()});
  vellacor::shell::GtkShell shell(
      std::string(vellacor::config::kIdentifier), program.callbacks(),
      [page](std::string_view path) -> std::optional<vellacor::shell::ServedFile> {
        if (path != "/" && path != "/index.html") return std::nullopt;
        return vellacor::shell::ServedFile{page, "text/html; charset=utf-8", std::nullopt};
      });
  program.attach(shell);
  return shell.run();
}
