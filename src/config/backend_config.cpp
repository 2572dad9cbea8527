/*
 * Turns the environment or a JSON file into a checked backend configuration. The raw strings come
 * from one source only, the environment first; the main URL and key must then pass, or the result
 * is an empty configuration. The list of further origins is treated more gently, each refused
 * entry being dropped with a message. Every origin kept has gone through the same normalisation,
 * so later comparisons can be plain string equality.
 */
#include "config/backend_config.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/url.hpp"

namespace vellacor::config {
namespace {

constexpr std::size_t kMaxFileBytes = 64 * 1024;

bool is_loopback(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

std::string trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

struct RawValues {
  std::string url;
  std::string anon_key;
  std::string china_url;
  std::string source;
};

std::optional<RawValues> from_environment(const Environment& environment) {
  auto url = environment("VELLACOR_BACKEND_URL");
  // An empty URL counts as unset, so the file is tried next. Once the URL is set, the file isn't
  // read, even to fill in a missing key.
  if (!url || url->empty()) return std::nullopt;
  return RawValues{*url, environment("VELLACOR_BACKEND_ANON_KEY").value_or(""),
                   environment("VELLACOR_BACKEND_CHINA_URL").value_or(""), "the environment"};
}

std::optional<RawValues> from_file(const std::filesystem::path& file, std::ostream& errors) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  // One byte over the limit, so that a file of exactly 65536 bytes still reaches its end during
  // the read while a larger one shows itself as too long.
  std::string text(kMaxFileBytes + 1, '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(stream.gcount()));
  // With exceptions turned off, bad JSON gives a discarded value, which isn't an object and so
  // fails the next test.
  auto document = nlohmann::json::parse(text, nullptr, false);
  // A file that couldn't be opened also ends up here, since a failed read doesn't set the
  // end-of-file flag.
  if (!stream.eof() || text.size() > kMaxFileBytes || !document.is_object()) {
    errors << "vellacor: " << file.string() << " is not a JSON object; no backend is configured\n";
    // The empty `source` tells read_backend_config that the problem has been reported, so it stops
    // without a second message.
    return RawValues{};
  }
  auto member = [&](const char* name) {
    // A member that is absent or not a string reads as empty, and the later checks decide what
    // that means.
    auto found = document.find(name);
    return found != document.end() && found->is_string() ? found->get<std::string>() : "";
  };
  return RawValues{member("url"), member("anonKey"), member("chinaUrl"), file.string()};
}

}  // namespace

std::optional<std::string> backend_origin(std::string_view text) {
  auto value = trimmed(text);
  while (!value.empty() && value.back() == '/') value.pop_back();
  auto scheme_end = value.find("://");
  if (scheme_end == std::string::npos || value.find('/', scheme_end + 3) != std::string::npos) {
    return std::nullopt;
  }
  auto url = platform::parse_url(value);
  if (!url || url->has_credentials || url->query || (url->path != "/" && !url->path.empty())) {
    return std::nullopt;
  }
  // Tests the text itself, so even a bare "?" or "#" with nothing after it is refused.
  if (value.find_first_of("?#") != std::string::npos) return std::nullopt;
  bool secure = url->scheme == "https";
  bool local = url->scheme == "http" && url->port && is_loopback(url->host);
  if (!secure && !local) return std::nullopt;
  std::string origin = url->scheme + "://" + url->host;
  if (url->port) origin += ":" + std::to_string(*url->port);
  return origin;
}

std::vector<std::string> BackendConfig::origins() const {
  std::vector<std::string> all;
  if (!url.empty()) all.push_back(url);
  for (const auto& origin : china_urls) {
    // The main URL may also be in the list; it keeps its place at the front and isn't added again.
    if (std::ranges::find(all, origin) == all.end()) all.push_back(origin);
  }
  return all;
}

nlohmann::json BackendConfig::page_value() const {
  if (url.empty()) return nullptr;
  std::string china;
  for (const auto& origin : china_urls) china += (china.empty() ? "" : ",") + origin;
  return {{"url", url}, {"anonKey", anon_key}, {"chinaUrl", china}};
}

BackendConfig read_backend_config(const Environment& environment,
                                  const std::filesystem::path& config_folder,
                                  std::ostream& errors) {
  auto raw = from_environment(environment);
  if (!raw && !config_folder.empty()) raw = from_file(config_folder / "backend.json", errors);
  // No source at all and an already reported file both end in an empty configuration, without a
  // further message.
  if (!raw || raw->source.empty()) return {};
  auto url = backend_origin(raw->url);
  if (!url) {
    errors << "vellacor: the backend URL from " << raw->source
           << " is not an https origin or a loopback http origin with a port; no backend is "
              "configured\n";
    return {};
  }
  auto key = trimmed(raw->anon_key);
  if (key.empty()) {
    errors << "vellacor: the backend from " << raw->source
           << " has no public client key; no backend is configured\n";
    return {};
  }
  BackendConfig config{*url, key, {}};
  std::stringstream list(raw->china_url);
  for (std::string piece; std::getline(list, piece, ',');) {
    // Empty pieces, as from "a,,b" or a trailing comma, are skipped silently rather than reported
    // as refused.
    if (trimmed(piece).empty()) continue;
    auto origin = backend_origin(piece);
    if (!origin) {
      errors << "vellacor: left out the mainland-China backend origin \"" << trimmed(piece)
             << "\" from " << raw->source << "\n";
    } else if (std::ranges::find(config.china_urls, *origin) == config.china_urls.end()) {
      config.china_urls.push_back(*origin);
    }
  }
  return config;
}

BackendConfig load_backend_config() {
  auto environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  std::filesystem::path folder;
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead, so the folder doesn't depend
  // on the working directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    // With no folder known, the empty path makes the reader skip the file and use the environment
    // alone.
    return read_backend_config(environment, {}, std::cerr);
  }
  return read_backend_config(environment, folder / "vellacor", std::cerr);
}

}  // namespace vellacor::config
