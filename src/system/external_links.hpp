#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace vellacor {
struct App;
}

// Opens a permitted link in the default browser: no credentials, and either the maker's
// site over https on the standard port with any path, or the sign-in authorisation path on
// one of the configured backend origins (backend_config.hpp; the local backend's loopback
// http origin among them). The browser gets the URL exactly as it was checked, written out
// again by the parser.
namespace vellacor::system {

inline constexpr std::size_t kMaxExternalUrlBytes = 16 * 1024;
inline constexpr char kAuthorizePath[] = "/auth/v1/authorize";

// Answers the URL to hand to the browser, or "This external URL is not permitted.".
Result<std::string> check_external_url(std::string_view url,
                                       std::span<const std::string> backend_origins);

// Checks the URL and opens it; "The browser could not be opened." when the opener fails.
Result<void> open_external(App& app, std::string_view url);

}  // namespace vellacor::system
