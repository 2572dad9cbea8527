/*
 * Answers a path with its asset, decompressed anew for each request, and attaches the page policy
 * only when the content type starts with text/html. No matching asset and a failed decompression
 * both answer nothing.
 */
#include "app/page_files.hpp"

namespace vellacor {

shell::PageFiles page_files(const Configuration& configuration) {
  return [&configuration](std::string_view path) -> std::optional<shell::ServedFile> {
    const auto* asset = config::find_asset(configuration.assets, path, "index.html");
    if (!asset) return std::nullopt;
    auto bytes = config::decompress(*asset);
    if (!bytes) return std::nullopt;
    std::string type(config::content_type(asset->key));
    std::optional<std::string> policy;
    if (type.starts_with("text/html")) policy = configuration.page_policy;
    return shell::ServedFile{std::move(*bytes), std::move(type), std::move(policy)};
  };
}

}  // namespace vellacor
