#pragma once

#include <string_view>

// Where the maker's services live. The hosted backend is not among them: its origins are
// read at start (backend_config.hpp).
namespace vellacor::config {

// The maker's web site, which publishes the notice and version files.
inline constexpr std::string_view kMakerSite = "vellacor.app";

// The development server that serves the pages while the front end is being worked on.
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:1420/";
inline constexpr std::string_view kDevServerSocket = "ws://127.0.0.1:1420";

}  // namespace vellacor::config
