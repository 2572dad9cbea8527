#pragma once

#include <array>
#include <string_view>

// Where the deployed services live. The content security policies and the fetch bridge's
// scope are built from these names, so they always list the same hosts in the same order.
namespace vellacor::config {

// The hosted backend's project host.
inline constexpr std::string_view kBackendHost = "vellacor.supabase.co";

// The maker's API hosts, in failover order.
inline constexpr std::array<std::string_view, 3> kApiHosts = {
    "api.vellacor.app",
    "api2.vellacor.app",
    "api3.vellacor.app",
};

// The maker's web site, which publishes the notice and version files.
inline constexpr std::string_view kMakerSite = "vellacor.app";

// The development server that serves the pages while the front end is being worked on.
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:1420/";
inline constexpr std::string_view kDevServerSocket = "ws://127.0.0.1:1420";

}  // namespace vellacor::config
