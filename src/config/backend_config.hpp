#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The hosted backend this installation talks to. It is read at start, never compiled in:
// from the environment (VELLACOR_BACKEND_URL, VELLACOR_BACKEND_ANON_KEY,
// VELLACOR_BACKEND_CHINA_URL), else from backend.json ({"url", "anonKey", "chinaUrl"}) in
// the program's configuration folder. The page's content security policy, the fetch
// bridge's scope and the sign-in links are built from its origins, and nothing wider.
namespace vellacor::config {

struct BackendConfig {
  std::string url;  // an origin, empty when no backend is configured
  std::string anon_key;
  std::vector<std::string> china_urls;  // origins, in order of preference

  // The configured origins, `url` first, each once.
  std::vector<std::string> origins() const;
  // The form the page receives: {"url", "anonKey", "chinaUrl"} (the list comma-separated),
  // or null when no backend is configured.
  nlohmann::json page_value() const;
};

// An origin the program may talk to, written out again (lower-case scheme and host, no
// trailing slash): https with any port, or http on a loopback host (127.0.0.1, [::1],
// localhost) with its port, which is how the local backend is reached. No path, query,
// user or password. Anything else answers nothing.
std::optional<std::string> backend_origin(std::string_view text);

// Looks up an environment variable; nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// Reads the configuration from the environment, else from `config_folder`/backend.json.
// A value that is refused is named in a line on `errors` and the result is no configuration;
// a mainland-China origin that is refused is left out of the list.
BackendConfig read_backend_config(const Environment& environment,
                                  const std::filesystem::path& config_folder, std::ostream& errors);

// The process's own: its environment and $XDG_CONFIG_HOME/vellacor (~/.config/vellacor).
BackendConfig load_backend_config();

}  // namespace vellacor::config
