/*
 * Decides which links may leave the program and hands those to the shell. `open_external` takes
 * the backend origins from the app state and passes them with the text to `check_external_url`;
 * the opener runs only on the URL that check answers, and a refusal is returned unchanged.
 */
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

std::string origin_of(const platform::Url& url) {
  std::string origin = url.scheme + "://" + url.host;
  if (url.port) origin += ":" + std::to_string(*url.port);
  return origin;
}

}  // namespace

Result<std::string> check_external_url(std::string_view text,
                                       std::span<const std::string> backend_origins) {
  if (text.size() > kMaxExternalUrlBytes) return fail(kNotPermitted);
  auto url = platform::parse_url(text);
  if (!url || url->has_credentials) return fail(kNotPermitted);
  if (url->scheme == "https" && !url->port && is_site(url->host)) return url->text;
  // An origin matches only as exact text, with a port written only when `url->port` is set; the
  // path must equal `kAuthorizePath` entirely.
  bool sign_in = url->path == kAuthorizePath &&
                 std::ranges::find(backend_origins, origin_of(*url)) != backend_origins.end();
  if (sign_in) return url->text;
  return fail(kNotPermitted);
}

Result<void> open_external(App& app, std::string_view text) {
  auto url = check_external_url(text, app.state.backend.origins());
  if (!url) return fail(url.error());
  if (!app.shell.open_url(*url)) return fail("The browser could not be opened.");
  return {};
}

}  // namespace vellacor::system
