#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace vellacor::platform {

// An absolute URL taken apart by libcurl's URL parser, which also normalises it (lower-case
// scheme, dot segments removed from the path).
struct Url {
  std::string scheme;
  bool has_credentials = false;  // a user name or a password is present
  std::string host;              // lower case
  std::optional<int> port;       // only when it differs from the scheme's default
  std::string path;
  std::optional<std::string> query;
  std::string text;  // the whole URL written out again from its parts
};

// Parses an absolute http or https URL; anything else is an error.
Result<Url> parse_url(std::string_view text);
// Resolves `reference` (absolute or relative, as in a Location header) against `base`.
Result<Url> resolve_url(std::string_view base, std::string_view reference);

}  // namespace vellacor::platform
