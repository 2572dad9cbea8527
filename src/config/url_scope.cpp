/*
 * Parses URL patterns once, at construction, and then tests each URL against them in order until
 * one fits. Scheme and port must be equal, while host and path go through a wildcard match. The
 * query and fragment take no part in the comparison.
 */
#include "config/url_scope.hpp"

#include "platform/url.hpp"

namespace vellacor::config {
namespace {

// Whether `text` matches `pattern`, in which `*` matches any run of characters.
bool glob(std::string_view pattern, std::string_view text) {
  // `star` remembers the last `*` and `resume` where its run ends; on a mismatch the run grows by
  // one character and matching restarts behind the star. For "/a*c" and "/abcbc", the first "c"
  // matches too early, so the run grows to "bcb" and the last "c" completes the match.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int default_port(std::string_view scheme) {
  return scheme == "https" ? 443 : 80;
}

}  // namespace

UrlScope::UrlScope(std::span<const std::string> patterns) {
  for (const auto& text : patterns) {
    Pattern pattern;
    auto rest = std::string_view(text);
    auto scheme_end = rest.find("://");
    pattern.scheme = rest.substr(0, scheme_end);
    rest.remove_prefix(scheme_end + 3);
    auto authority = rest.substr(0, rest.find('/'));
    // A pattern with no slash after the host leaves this empty, which check() takes as any path.
    pattern.path = rest.substr(authority.size());
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      int port = std::stoi(std::string(authority.substr(colon + 1)));
      if (port != default_port(pattern.scheme)) pattern.port = port;
      authority = authority.substr(0, colon);
    }
    pattern.host = authority;
    patterns_.push_back(std::move(pattern));
  }
}

Result<void> UrlScope::check(std::string_view text) const {
  if (auto url = platform::parse_url(text); url && !url->has_credentials) {
    for (const auto& pattern : patterns_) {
      if (url->scheme != pattern.scheme || url->port != pattern.port) continue;
      if (!glob(pattern.host, url->host)) continue;
      if (pattern.path.empty() || pattern.path == "/" || glob(pattern.path, url->path)) return {};
    }
  }
  return fail("url not allowed on the configured scope: " + std::string(text));
}

}  // namespace vellacor::config
