#include <cstdio>

#include "app/configuration.hpp"
#include "app/program.hpp"
#include "config/identity.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

// Serves the stored front end: a page with its content security policy, every other file
// as it is. Only the requested file is decompressed.
vellacor::shell::PageFiles page_files(const vellacor::Configuration& configuration) {
  return [&configuration](std::string_view path) -> std::optional<vellacor::shell::ServedFile> {
    const auto* asset = vellacor::config::find_asset(configuration.assets, path, "index.html");
    if (!asset) return std::nullopt;
    auto bytes = vellacor::config::decompress(*asset);
    if (!bytes) return std::nullopt;
    std::string type(vellacor::config::content_type(asset->key));
    std::optional<std::string> policy;
    if (type.starts_with("text/html")) policy = configuration.page_policy;
    return vellacor::shell::ServedFile{std::move(*bytes), std::move(type), std::move(policy)};
  };
}

}  // namespace

int main() {
  auto configuration = vellacor::build_configuration(vellacor::config::embedded_assets());
  vellacor::Program program(configuration.windows);
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier), program.callbacks(),
                                  page_files(configuration));
  program.attach(shell);
  return shell.run();
}
