#include "system/external_links.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "config/deployment.hpp"
#include "platform/url.hpp"

namespace vellacor::system {
namespace {

constexpr char kNotPermitted[] = "This external URL is not permitted.";

bool is_site(std::string_view host) {
  return host == config::kMakerSite || host == "www." + std::string(config::kMakerSite);
}

bool is_sign_in_host(std::string_view host) {
  return host == config::kBackendHost ||
         std::ranges::find(config::kApiHosts, host) != config::kApiHosts.end();
}

}  // namespace

Result<std::string> check_external_url(std::string_view text) {
  if (text.size() > kMaxExternalUrlBytes) return fail(kNotPermitted);
  auto url = platform::parse_url(text);
  if (!url || url->scheme != "https" || url->has_credentials || url->port) {
    return fail(kNotPermitted);
  }
  if (is_site(url->host) || (is_sign_in_host(url->host) && url->path == kAuthorizePath)) {
    return url->text;
  }
  return fail(kNotPermitted);
}

Result<void> open_external(App& app, std::string_view text) {
  auto url = check_external_url(text);
  if (!url) return fail(url.error());
  if (!app.shell.open_url(*url)) return fail("The browser could not be opened.");
  return {};
}

}  // namespace vellacor::system
