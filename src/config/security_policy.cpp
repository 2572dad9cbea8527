#include "config/security_policy.hpp"

#include <algorithm>

#include "config/deployment.hpp"

namespace vellacor::config {

namespace {

std::string origin(std::string_view scheme, std::string_view host) {
  return std::string(scheme) + "://" + std::string(host);
}

std::vector<std::string> connect_sources(PolicyKind kind) {
  std::vector<std::string> sources{"'self'", std::string(kCommandChannelOrigin)};
  if (kind == PolicyKind::development) sources.emplace_back(kDevServerSocket);
  sources.push_back(origin("https", kBackendHost));
  sources.push_back(origin("wss", kBackendHost));
  for (auto host : kApiHosts) {
    sources.push_back(origin("https", host));
    sources.push_back(origin("wss", host));
  }
  return sources;
}

std::vector<std::string> image_sources() {
  std::vector<std::string> sources{"'self'", "data:", "blob:", origin("https", kBackendHost)};
  for (auto host : kApiHosts) sources.push_back(origin("https", host));
  return sources;
}

}  // namespace

Policy base_policy(PolicyKind kind) {
  std::vector<std::string> scripts{"'self'"};
  if (kind == PolicyKind::development) scripts.emplace_back("'unsafe-inline'");
  return {
      {"default-src", {"'self'"}},
      {"connect-src", connect_sources(kind)},
      {"img-src", image_sources()},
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
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const auto& source : directive.sources) header += " " + source;
  }
  return header;
}

std::string page_policy(PolicyKind kind, AssetTable assets) {
  auto policy = base_policy(kind);
  // A hash source makes browsers ignore 'unsafe-inline', which the development policy
  // relies on to run inline scripts; its pages come from the development server anyway.
  if (kind == PolicyKind::production) {
    auto& scripts = std::ranges::find(policy, "script-src", &Directive::name)->sources;
    for (const auto& asset : assets) {
      if (asset.script_hash.empty()) continue;
      std::string hash(asset.script_hash);
      if (std::ranges::find(scripts, hash) == scripts.end()) scripts.push_back(std::move(hash));
    }
  }
  return serialize(policy);
}

}  // namespace vellacor::config
