#pragma once

#include <string_view>

#include "app/result.hpp"

namespace vellacor {
struct App;
}

// Opens a permitted link in the default browser: https only, no credentials, the standard
// port, and a host and path of the allow-list (the maker's site with any path; the API
// hosts and the backend's project host with the sign-in authorisation path only). The
// browser gets the URL exactly as it was checked, written out again by the parser.
namespace vellacor::system {

inline constexpr std::size_t kMaxExternalUrlBytes = 16 * 1024;
inline constexpr char kAuthorizePath[] = "/auth/v1/authorize";

// Answers the URL to hand to the browser, or "This external URL is not permitted.".
Result<std::string> check_external_url(std::string_view url);

// Checks the URL and opens it; "The browser could not be opened." when the opener fails.
Result<void> open_external(App& app, std::string_view url);

}  // namespace vellacor::system
