#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace vellacor::config {

// A list of allowed URL patterns, each written `scheme://host[:port]/path`, where `*` in
// the host or the path stands for any run of characters. A pattern without a query or
// fragment admits any; a pattern whose path is empty or "/" admits any path. A URL with a
// user name or password is never admitted.
class UrlScope {
 public:
  explicit UrlScope(std::span<const std::string> patterns);

  // Success, or "url not allowed on the configured scope: {url}".
  Result<void> check(std::string_view url) const;

 private:
  struct Pattern {
    std::string scheme;
    std::string host;
    std::optional<int> port;
    std::string path;
  };
  std::vector<Pattern> patterns_;
};

}  // namespace vellacor::config
