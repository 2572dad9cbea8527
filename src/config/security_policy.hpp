#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"

namespace vellacor::config {

// The origin of the program's own pages and the one origin through which a page reaches
// the shell's command channel.
inline constexpr std::string_view kAppOrigin = "vellacor://localhost";
inline constexpr std::string_view kCommandChannelOrigin = "ipc://localhost";

// The production build serves the stored pages; the development build takes them from the
// development server.
enum class PolicyKind { production, development };

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

using Policy = std::vector<Directive>;

// The content security policy of a build, directives in the order they are sent. The page
// may connect to and show images from the configured backend origins (backend_config.hpp)
// and nothing wider.
Policy base_policy(PolicyKind kind, std::span<const std::string> backend_origins = {});

// The header form: "<name> <source> <source>; <name> ...".
std::string serialize(const Policy& policy);

// The Content-Security-Policy header of a stored page: the base policy with the hash of
// every stored script allowed in script-src. The pages carry no inline script or style, so
// nothing else is added.
std::string page_policy(PolicyKind kind, AssetTable assets,
                        std::span<const std::string> backend_origins = {});

}  // namespace vellacor::config
