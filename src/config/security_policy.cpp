/*
 * Builds the Content-Security-Policy header in two stages: a list of named directives, then its
 * text form. The base policy combines fixed sources with those that depend on the build kind and
 * the backend origins; for a production page the script hashes from the asset table are added
 * before it is written out. Keeping the policy structured until the end lets the hashes be added
 * to one directive without editing text.
 */
#include "config/security_policy.hpp"

#include <algorithm>

#include "config/deployment.hpp"

namespace vellacor::config {

namespace {

// The web-socket origin beside an origin: wss for https, ws for loopback http.
std::string socket_origin(const std::string& origin) {
  return origin.starts_with("https:") ? "wss" + origin.substr(5) : "ws" + origin.substr(4);
}

std::vector<std::string> connect_sources(PolicyKind kind,
                                         std::span<const std::string> backend_origins) {
  std::vector<std::string> sources{"'self'", std::string(kCommandChannelOrigin)};
  if (kind == PolicyKind::development) sources.emplace_back(kDevServerSocket);
  for (const auto& origin : backend_origins) {
    sources.push_back(origin);
    // Each origin is listed twice because the http and web-socket forms are separate sources.
    sources.push_back(socket_origin(origin));
  }
  return sources;
}

std::vector<std::string> image_sources(std::span<const std::string> backend_origins) {
  std::vector<std::string> sources{"'self'", "data:", "blob:"};
  sources.insert(sources.end(), backend_origins.begin(), backend_origins.end());
  return sources;
}

}  // namespace

Policy base_policy(PolicyKind kind, std::span<const std::string> backend_origins) {
  std::vector<std::string> scripts{"'self'"};
  if (kind == PolicyKind::development) scripts.emplace_back("'unsafe-inline'");
  return {
      {"default-src", {"'self'"}},
      {"connect-src", connect_sources(kind, backend_origins)},
      {"img-src", image_sources(backend_origins)},
      {"media-src", {"'self'", "blob:", "data:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"script-src", std::move(scripts)},
      {"font-src", {"'self'"}},
      {"object-src", {"'none'"}},
      {"frame-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
  };
}

std::string serialize(const Policy& policy) {
  std::string header;
  for (const auto& directive : policy) {
    // The separator goes before each directive but the first, so the header doesn't end in one.
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const auto& source : directive.sources) header += " " + source;
  }
  return header;
}

std::string page_policy(PolicyKind kind, AssetTable assets,
                        std::span<const std::string> backend_origins) {
  auto policy = base_policy(kind, backend_origins);
  // A hash source makes browsers ignore 'unsafe-inline', which the development policy
  // relies on to run inline scripts; its pages come from the development server anyway.
  if (kind == PolicyKind::production) {
    // The result is used without a check because base_policy includes script-src for both kinds;
    // renaming or removing that directive would break this line.
    auto& scripts = std::ranges::find(policy, "script-src", &Directive::name)->sources;
    for (const auto& asset : assets) {
      if (asset.script_hash.empty()) continue;
      std::string hash(asset.script_hash);
      // Files with the same content share a hash, which is listed once to keep the header short.
      if (std::ranges::find(scripts, hash) == scripts.end()) scripts.push_back(std::move(hash));
    }
  }
  return serialize(policy);
}

}  // namespace vellacor::config
